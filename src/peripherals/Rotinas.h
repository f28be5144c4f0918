#pragma once
// Peripheral routines of the workstation: its peripheral parameters (station row, scale item and
// scale model merged into one record), the serial-settings file, and opening, closing and probing
// the scale's serial port or network socket.
#include <QObject>
#include <cstdint>
#include <string>

#include "platform/db/Value.h"

namespace serial {
class SerialPort;
class ClientSocket;
}  // namespace serial

enum TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum TControleFluxo { cfNenhum, cfHardware, cfSoftware };

struct TParametrizacaoPeriferico {
  bool Parametrizado = false;
  bool ArmazenaBuffer = false;
  std::string Balanca;
  std::string TipoRotinaBalanca;
  std::string PortaComunicacao;
  int TempoEspera = 0;
  std::string CaracterEstab;
  std::string CaracterOsc;
  std::string MascaraStringPeso;
  int UtilizaEstabilizacaoBalanca = 1;
  int UtilizaEstabilizacaoBalancao = 1;
  int TamanhoBuffer = 0;
  int TamanhoString = 0;
  int NumeroDecimais = 0;
  int CaracterInicio = 0;
  int CaracterFim = 0;
  int PosicoesInicioPeso = 0;
  int PosicoesInicioEstab = 0;
  int QuantidadeVerificacaoPeso = 0;
  double VariacaoVerificacaoPeso = 0;
  int BitsSegundos = 0;
  int BitsDados = 0;
  double BitsParada = 0;
  TParidadePeriferico Paridade = ppNenhum;
  TControleFluxo ControleFluxo = cfNenhum;
  int IntervaloPeso = 0;
  std::string PortaComunicacaoLeitor;
  std::string TipoLeitor;
  std::string StringInicioLeitor;
  std::string StringFimLeitor;
  int BitsSegundosLeitor = 0;
  int BitsDadosLeitor = 0;
  double BitsParadaLeitor = 0;
  TParidadePeriferico ParidadeLeitor = ppNenhum;
  TControleFluxo ControleFluxoLeitor = cfNenhum;
  int EnviarFeedBackLeitorSerial = 0;
  int FormaEnvioPeso = 0;
  int PosicaoInicioIndicadorPesagem = 0;
  int TamanhoIndicadorPesagem = 0;
  int AtivaLeitor2 = 0;
  std::string PortaComunicacaoLeitor2;
  std::string TipoLeitor2;
  std::string StringInicioLeitor2;
  std::string StringFimLeitor2;
  int BitsSegundosLeitor2 = 0;
  int BitsDadosLeitor2 = 0;
  double BitsParadaLeitor2 = 0;
  TParidadePeriferico ParidadeLeitor2 = ppNenhum;
  TControleFluxo ControleFluxoLeitor2 = cfNenhum;
  int EnviarFeedBackLeitorSerial2 = 0;
  std::string PortaComunicacaoLeitorPH;
  std::string TipoLeitorPH;
  int BitsSegundosLeitorPH = 0;
  int BitsDadosLeitorPH = 0;
  double BitsParadaLeitorPH = 0;
  TParidadePeriferico ParidadeLeitorPH = ppNenhum;
  TControleFluxo ControleFluxoLeitorPH = cfNenhum;
  int TerminalPossuiLeitorPH = 0;
  std::string StringInicioLeitorPH;
  std::string StringFimLeitorPH;
  int TamanhoMedicaoPH = 0;
  int PosicaoInicioMedicaoPH = 0;
  int NumeroDecimaisMedicaoPH = 0;
  bool UsaSpoolImpressaoEtiqueta = false;
  int TerminalSemPortaSerial = 0;
  int utilizaRFID = 0;
  bool EquipClasConfirmacaoAuto = false;
  std::string EquipClasCarcIniStr;
  std::string EquipClasCarcFimStr;
  std::string EquipClasPortaComunicacao;
  int EquipClasBitsSegundos = 0;
  int EquipClasBitsDados = 0;
  double EquipClasBitsParada = 0;
  TParidadePeriferico EquipClasParidade = ppNenhum;
  TControleFluxo EquipClasControleFluxo = cfNenhum;
  int16_t PosicaoInicialToucinho = 0;
  int16_t TamanhoToucinho = 0;
  int16_t PosicaoInicialLombo = 0;
  int16_t TamanhoLombo = 0;
  int16_t PosicaoCarneMagra = 0;
  int16_t TamanhoCarneMagra = 0;
  int16_t ComandoLeituraPrix = 0;
  int16_t protocoloBalancaPrix = 0;
  int16_t trocarProdBalancaZerada = 0;
  int16_t protocoloCapturaPeso = 0;
  std::string portaImpressora1;
  std::string portaImpressora2;
  std::string balancaComunicacao;
  std::string balancaIP;
  int16_t balancaIpPorta = 0;  // a TCP port above 32767 wraps here; the socket reads it back unsigned
  int16_t terminalDIF = 0;
  int16_t detectar_porta_serial = 0;
  db::Value id_parametro_balanca_item = 0;
  db::Value id_parametro_balanca = 0;
};

// Parameters of a station: ItemBalanca 0 takes the default scale item, any other value that item.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int CodigoEmpresa, const std::string& NomeEstacao, int ItemBalanca);
TParametrizacaoPeriferico CarregarParametrizacaoEstacao(int CodigoEmpresa, const std::string& NomeEstacao);

// Parity and flow-control words of the parameter rows ("Nenhum", "Par", "Ímpar", ...).
TParidadePeriferico ParidadePorNome(const std::string& texto);
TControleFluxo ControleFluxoPorNome(const std::string& texto);

// The digits '0'..'9' of the text, in order.
std::string SomenteNumeros(const std::string& Texto);

// The module's work folder, created when absent; ends with "/".
std::string PastaTrabalhoTemporaria();

// Serial settings from the record, by the component's value tables; values outside them keep the setting.
void ConfigurarPortaSerial(serial::SerialPort& Porta, const TParametrizacaoPeriferico& Parametros);

// Device routines. Dispositivo is a serial::SerialPort or a serial::ClientSocket.
void GravarConfiguracaoPorta(QObject* Porta, const std::string& Pasta, const std::string& Arquivo);
bool PortaSerialExiste(const std::string& Porta);
void FecharPortaPeriferico(QObject* Dispositivo);
bool AbrirPortaPeriferico(QObject* Dispositivo, const TParametrizacaoPeriferico& Parametros);
bool AguardarConexaoBalanca(serial::ClientSocket& Socket);
