/*
 * Builds one flat record of peripheral parameters from a single database row, then uses it to
 * configure, open and close the scale's serial port or network socket. The query text is assembled
 * from column lists, and the row is copied into the record in three steps through a small typed
 * reader. Opening a device first closes it, and closing a connected serial port writes its
 * settings to a file in the work folder, which opening reads back when no parameter row was found.
 * A socket only starts connecting on opening, so its caller has to wait for the connection in a
 * separate call.
 */
#include "peripherals/Rotinas.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <exception>
#include <initializer_list>

#include "platform/Log.h"
#include "platform/db/Query.h"
#include "platform/files/WorkFolder.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/Dialogs.h"

namespace {

// Written when a connected serial port is closed and read when one is opened without a parameter
// row, so both sides have to use the same name.
const char* const kArquivoPorta = "PORT.INI";

// Scale settings an item may override over the station's own.
constexpr std::initializer_list<const char*> kItemSobreEstacao{"ARMAZENA_BUFFER",
                                                               "BITS_DADOS",
                                                               "BITS_PARADA",
                                                               "BITS_SEGUNDOS",
                                                               "CARACTER_ESTAB",
                                                               "CARACTER_ZERADA",
                                                               "CASAS_DECIMAIS_ARREDONDA_PESO",
                                                               "CONTROLE_FLUXO",
                                                               "FIM_STRING",
                                                               "INICIO_STRING",
                                                               "INTERVALO_PESO",
                                                               "MASCARA_STRING_PESO",
                                                               "NUMERO_DECIMAIS",
                                                               "PARIDADE",
                                                               "PORTA",
                                                               "POSICOES_ESTAB",
                                                               "POSICOES_PESO",
                                                               "QUANTIDADE_VERIFICACAO_PESO",
                                                               "SLEEP",
                                                               "TAMANHO_STRING",
                                                               "UTILIZA_ESTABILIZACAO_BALANCA",
                                                               "VARIACAO_VERIFICACAO_PESO"};

// Sequence-number settings an item may override over its scale model's.
constexpr std::initializer_list<const char*> kItemSobreModelo{"FORMA_ENVIO_PESO", "POSICAO_INICIO_SEQ_PESAGEM", "TAMANHO_SEQ_PESAGEM"};

// Taken from the scale item with no fallback, so these columns are null when the station has no
// item row. A name belongs in only one of the four lists, or the result would carry the column
// twice.
constexpr std::initializer_list<const char*> kSomenteItem{"COMANDO_LEITURA_BALANCA",
                                                          "PROTOCOLO_CAPTURA_PESO",
                                                          "COMUNICACAO",
                                                          "ID_PARAMETRO_BALANCA_ITEM",
                                                          "detectar_porta_serial",
                                                          "IP",
                                                          "IP_PORTA"};

// Taken from the station row alone; an item cannot override them, and they are filled even when
// the station has no scale item.
constexpr std::initializer_list<const char*> kSomenteEstacao{"UTILIZA_ESTABILIZACAO_BALANCAO",
                                                             "PORTA_LEITOR",
                                                             "TIPO_LEITOR",
                                                             "STRING_INICIO_LEITOR",
                                                             "STRING_FIM_LEITOR",
                                                             "BITS_SEGUNDOS_LEITOR",
                                                             "BITS_DADOS_LEITOR",
                                                             "BITS_PARADA_LEITOR",
                                                             "PARIDADE_LEITOR",
                                                             "CONTROLE_FLUXO_LEITOR",
                                                             "ENVIAR_FEEDBACK_LEITOR_SERIAL",
                                                             "ATIVA_LEITOR_2",
                                                             "PORTA_LEITOR_2",
                                                             "TIPO_LEITOR_2",
                                                             "STRING_INICIO_LEITOR_2",
                                                             "STRING_FIM_LEITOR_2",
                                                             "BITS_SEGUNDOS_LEITOR_2",
                                                             "BITS_DADOS_LEITOR_2",
                                                             "BITS_PARADA_LEITOR_2",
                                                             "PARIDADE_LEITOR_2",
                                                             "CONTROLE_FLUXO_LEITOR_2",
                                                             "ENV_FEEDBACK_LEITOR_SERIAL_2",
                                                             "TAMANHO_STRING_LEITOR_2",
                                                             "PORTA_LEITOR_PH",
                                                             "TIPO_LEITOR_PH",
                                                             "BITS_SEGUNDOS_LEITOR_PH",
                                                             "BITS_DADOS_LEITOR_PH",
                                                             "BITS_PARADA_LEITOR_PH",
                                                             "PARIDADE_LEITOR_PH",
                                                             "CONTROLE_FLUXO_LEITOR_PH",
                                                             "UTILIZA_LEITOR_PH",
                                                             "STRING_INICIO_LEITOR_PH",
                                                             "STRING_FIM_LEITOR_PH",
                                                             "TAMANHO_MEDICAO_PH",
                                                             "POSICAO_INICIO_MEDICAO_PH",
                                                             "NUMERO_DECIMAIS_MEDICAO_PH",
                                                             "TAMANHO_STRING_LEITOR_PH",
                                                             "USA_SPOOL_IMPRESSAO_ETIQUETA",
                                                             "TERMINAL_SEM_PORTA_SERIAL",
                                                             "UTILIZA_RFID",
                                                             "EQUIP_CLAS_UTILIZA",
                                                             "EQUIP_CLAS_CONFIRMACAO_AUTO",
                                                             "EQUIP_CLAS_CARC_INI_STR",
                                                             "EQUIP_CLAS_CARC_FIM_STR",
                                                             "EQUIP_CLAS_PORTA",
                                                             "EQUIP_CLAS_BITS_SEGUNDOS",
                                                             "EQUIP_CLAS_BITS_DADOS",
                                                             "EQUIP_CLAS_BITS_PARADA",
                                                             "EQUIP_CLAS_PARIDADE",
                                                             "EQUIP_CLAS_CONTROLE_FLUXO",
                                                             "EQUIP_CLAS_INICIO_TOUCINHO",
                                                             "EQUIP_CLAS_TAMANHO_TOUCINHO",
                                                             "EQUIP_CLAS_INICIO_LOMBO",
                                                             "EQUIP_CLAS_TAMANHO_LOMBO",
                                                             "EQUIP_CLAS_INICIO_PCM",
                                                             "EQUIP_CLAS_TAMANHO_PCM",
                                                             "TROCAR_PROD_BALANCA_ZERADA",
                                                             "PORTA_IMPRESSORA_1",
                                                             "PORTA_IMPRESSORA_2",
                                                             "TERMINAL_DIF",
                                                             "ID_PARAMETRO_BALANCA"};

// Expands the pattern once per column, replacing every '#' by the column name: "COALESCE(PBI.#,
// P.#) #" with PORTA becomes "COALESCE(PBI.PORTA, P.PORTA) PORTA". Each entry begins with a comma,
// so the result can only follow a column already in the select list.
std::string ListaColunas(std::initializer_list<const char*> colunas, const std::string& formato) {
  std::string s;
  for (const char* c : colunas) {
    std::string item = formato;
    // The search restarts at the beginning after each replacement, so the loop ends only because
    // no column name contains '#'.
    for (size_t p; (p = item.find('#')) != std::string::npos;) item.replace(p, 1, c);
    s += ",\n       " + item;
  }
  return s;
}

// Puts the statement together from the column lists, so adding a column means extending a list
// here and reading it in one of the Preencher functions. The joins are outer ones: a station
// without items still yields a row, with the item and model columns null. That row survives only
// the default form, where COALESCE(PBI.PADRAO, 1) turns the null into 1; the form for a given item
// drops it. A station whose items all have PADRAO 0 gives no row in the default form.
std::string TextoConsultaParametros(bool itemInformado) {
  std::string sql =
      "SELECT /*ROTINASBALANCA*/\n       COALESCE(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,\n"
      "       COALESCE(B.ROTINA, 'G') ROTINA,\n       COALESCE(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER";
  sql += ListaColunas(kItemSobreEstacao, "COALESCE(PBI.#, P.#) #");
  // The fallback here is the scale model B, not the station row P as in the list before.
  sql += ListaColunas(kItemSobreModelo, "COALESCE(PBI.#, B.#) #");
  sql += ListaColunas(kSomenteItem, "PBI.#");
  sql += ListaColunas(kSomenteEstacao, "P.#");
  sql +=
      "\n  FROM ORVEX_PCP.PARAMETRO_BALANCA P"
      "\n  LEFT JOIN ORVEX_PCP.PARAMETRO_BALANCA_ITEM PBI ON P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA"
      "\n  LEFT JOIN ORVEX_PCP.BALANCA B ON PBI.ID_BALANCA = B.ID_BALANCA"
      "\n WHERE P.ESTACAO = :NOME_ESTACAO"
      "\n   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA";
  // The tautology keeps :ITEM_BALANCA in both forms of the statement.
  sql += itemInformado ? "\n   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA"
                       : "\n   AND COALESCE(PBI.PADRAO, 1) = 1\n   AND CAST(:ITEM_BALANCA AS integer) = CAST(:ITEM_BALANCA AS integer)";
  return sql;
}

// Goes through QString because the text is UTF-8: a bytewise toupper would leave the two-byte "í"
// of "Ímpar" alone, and the comparison with "ÍMPAR" would fail.
std::string Maiusculas(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }

// Readers of the result row, named after what the record keeps of each column.
struct Linha {
  // Only a reference, so the query has to stay open and outlive the reader.
  const db::DataSet& q;
  std::string Texto(const char* c) const { return q.FieldByName(c).AsString(); }
  std::string Maiusculo(const char* c) const { return Maiusculas(Texto(c)); }
  // Cuts by QString character rather than by byte, so an accented letter is kept whole; an empty
  // text stays empty.
  std::string PrimeiroCaracter(const char* c) const { return QString::fromStdString(Texto(c)).left(1).toStdString(); }
  int Inteiro(const char* c) const { return static_cast<int>(q.FieldByName(c).AsInteger()); }
  // Narrows to 16 bits, so it suits only columns whose values stay within -32768 to 32767 or whose
  // reader converts them back to unsigned.
  int16_t Curto(const char* c) const { return static_cast<int16_t>(q.FieldByName(c).AsInteger()); }
  double Real(const char* c) const { return q.FieldByName(c).AsFloat(); }
  // Only exactly 1 counts as true; 0, 2 or -1 give false.
  bool Um(const char* c) const { return q.FieldByName(c).AsInteger() == 1; }
  TParidadePeriferico Paridade(const char* c) const { return ParidadePorNome(Texto(c)); }
  TControleFluxo Fluxo(const char* c) const { return ControleFluxoPorNome(Texto(c)); }
};

// Copies the scale's share of the row. Every column named here has to be in the query's select
// list. Port, model and routine names are upper-cased so that later comparisons need not care
// about case, while masks and addresses stay as written.
void PreencherBalanca(const Linha& l, TParametrizacaoPeriferico& r) {
  r.ArmazenaBuffer = l.Um("ARMAZENA_BUFFER");
  r.Balanca = l.Maiusculo("NOME_MODELO_BALANCA");
  r.TipoRotinaBalanca = l.Maiusculo("ROTINA");
  r.PortaComunicacao = l.Maiusculo("PORTA");
  r.TempoEspera = l.Inteiro("SLEEP");
  r.CaracterEstab = l.PrimeiroCaracter("CARACTER_ESTAB");
  // The field and the column differ in name: the record's CaracterOsc is filled from
  // CARACTER_ZERADA.
  r.CaracterOsc = l.PrimeiroCaracter("CARACTER_ZERADA");
  r.MascaraStringPeso = l.Texto("MASCARA_STRING_PESO");
  r.UtilizaEstabilizacaoBalanca = l.Inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
  r.UtilizaEstabilizacaoBalancao = l.Inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
  r.TamanhoBuffer = l.Inteiro("TAMANHO_BUFFER");
  r.TamanhoString = l.Inteiro("TAMANHO_STRING");
  r.NumeroDecimais = l.Inteiro("NUMERO_DECIMAIS");
  r.CaracterInicio = l.Inteiro("INICIO_STRING");
  r.CaracterFim = l.Inteiro("FIM_STRING");
  r.PosicoesInicioPeso = l.Inteiro("POSICOES_PESO");
  r.PosicoesInicioEstab = l.Inteiro("POSICOES_ESTAB");
  r.QuantidadeVerificacaoPeso = l.Inteiro("QUANTIDADE_VERIFICACAO_PESO");
  r.VariacaoVerificacaoPeso = l.Inteiro("VARIACAO_VERIFICACAO_PESO");
  r.BitsSegundos = l.Inteiro("BITS_SEGUNDOS");
  r.BitsDados = l.Inteiro("BITS_DADOS");
  // Read as a real number because one and a half stop bits is a valid setting that an integer read
  // would lose.
  r.BitsParada = l.Real("BITS_PARADA");
  r.Paridade = l.Paridade("PARIDADE");
  r.ControleFluxo = l.Fluxo("CONTROLE_FLUXO");
  r.IntervaloPeso = l.Inteiro("INTERVALO_PESO");
  r.FormaEnvioPeso = l.Inteiro("FORMA_ENVIO_PESO");
  r.PosicaoInicioIndicadorPesagem = l.Inteiro("POSICAO_INICIO_SEQ_PESAGEM");
  r.TamanhoIndicadorPesagem = l.Inteiro("TAMANHO_SEQ_PESAGEM");
  r.ComandoLeituraPrix = l.Curto("COMANDO_LEITURA_BALANCA");
  r.protocoloBalancaPrix = l.Curto("PROTOCOLO_CAPTURA_PESO");
  r.trocarProdBalancaZerada = l.Curto("TROCAR_PROD_BALANCA_ZERADA");
  // The same column also fills protocoloBalancaPrix above, so the two fields hold equal values
  // after loading.
  r.protocoloCapturaPeso = l.Curto("PROTOCOLO_CAPTURA_PESO");
  r.balancaComunicacao = l.Texto("COMUNICACAO");
  r.balancaIP = l.Texto("IP");
  r.balancaIpPorta = l.Curto("IP_PORTA");
  r.detectar_porta_serial = l.Curto("detectar_porta_serial");
}

// Fills three parallel groups of fields: the first reader, the second reader (suffix 2) and the PH
// reader. Their start and end strings are kept exactly as stored, since changing the case could
// stop them matching what a device sends.
void PreencherLeitores(const Linha& l, TParametrizacaoPeriferico& r) {
  r.PortaComunicacaoLeitor = l.Maiusculo("PORTA_LEITOR");
  r.TipoLeitor = l.Texto("TIPO_LEITOR");
  r.StringInicioLeitor = l.Texto("STRING_INICIO_LEITOR");
  r.StringFimLeitor = l.Texto("STRING_FIM_LEITOR");
  r.BitsSegundosLeitor = l.Inteiro("BITS_SEGUNDOS_LEITOR");
  r.BitsDadosLeitor = l.Inteiro("BITS_DADOS_LEITOR");
  r.BitsParadaLeitor = l.Real("BITS_PARADA_LEITOR");
  r.ParidadeLeitor = l.Paridade("PARIDADE_LEITOR");
  r.ControleFluxoLeitor = l.Fluxo("CONTROLE_FLUXO_LEITOR");
  r.EnviarFeedBackLeitorSerial = l.Inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
  r.AtivaLeitor2 = l.Inteiro("ATIVA_LEITOR_2");
  r.PortaComunicacaoLeitor2 = l.Maiusculo("PORTA_LEITOR_2");
  r.TipoLeitor2 = l.Texto("TIPO_LEITOR_2");
  r.StringInicioLeitor2 = l.Texto("STRING_INICIO_LEITOR_2");
  r.StringFimLeitor2 = l.Texto("STRING_FIM_LEITOR_2");
  r.BitsSegundosLeitor2 = l.Inteiro("BITS_SEGUNDOS_LEITOR_2");
  r.BitsDadosLeitor2 = l.Inteiro("BITS_DADOS_LEITOR_2");
  r.BitsParadaLeitor2 = l.Real("BITS_PARADA_LEITOR_2");
  r.ParidadeLeitor2 = l.Paridade("PARIDADE_LEITOR_2");
  r.ControleFluxoLeitor2 = l.Fluxo("CONTROLE_FLUXO_LEITOR_2");
  r.EnviarFeedBackLeitorSerial2 = l.Inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");
  r.PortaComunicacaoLeitorPH = l.Maiusculo("PORTA_LEITOR_PH");
  r.TipoLeitorPH = l.Texto("TIPO_LEITOR_PH");
  r.BitsSegundosLeitorPH = l.Inteiro("BITS_SEGUNDOS_LEITOR_PH");
  r.BitsDadosLeitorPH = l.Inteiro("BITS_DADOS_LEITOR_PH");
  r.BitsParadaLeitorPH = l.Real("BITS_PARADA_LEITOR_PH");
  r.ParidadeLeitorPH = l.Paridade("PARIDADE_LEITOR_PH");
  r.ControleFluxoLeitorPH = l.Fluxo("CONTROLE_FLUXO_LEITOR_PH");
  r.TerminalPossuiLeitorPH = l.Inteiro("UTILIZA_LEITOR_PH");
  r.StringInicioLeitorPH = l.Texto("STRING_INICIO_LEITOR_PH");
  r.StringFimLeitorPH = l.Texto("STRING_FIM_LEITOR_PH");
  r.TamanhoMedicaoPH = l.Inteiro("TAMANHO_MEDICAO_PH");
  r.PosicaoInicioMedicaoPH = l.Inteiro("POSICAO_INICIO_MEDICAO_PH");
  r.NumeroDecimaisMedicaoPH = l.Inteiro("NUMERO_DECIMAIS_MEDICAO_PH");
}

// Copies the station-wide settings, the classification equipment's fields and the two row keys.
void PreencherEstacao(const Linha& l, TParametrizacaoPeriferico& r) {
  r.UsaSpoolImpressaoEtiqueta = l.Um("USA_SPOOL_IMPRESSAO_ETIQUETA");
  r.TerminalSemPortaSerial = l.Inteiro("TERMINAL_SEM_PORTA_SERIAL");
  r.utilizaRFID = l.Inteiro("UTILIZA_RFID");
  r.EquipClasConfirmacaoAuto = l.Um("EQUIP_CLAS_CONFIRMACAO_AUTO");
  r.EquipClasCarcIniStr = l.Texto("EQUIP_CLAS_CARC_INI_STR");
  r.EquipClasCarcFimStr = l.Texto("EQUIP_CLAS_CARC_FIM_STR");
  r.EquipClasPortaComunicacao = l.Maiusculo("EQUIP_CLAS_PORTA");
  r.EquipClasBitsSegundos = l.Inteiro("EQUIP_CLAS_BITS_SEGUNDOS");
  r.EquipClasBitsDados = l.Inteiro("EQUIP_CLAS_BITS_DADOS");
  r.EquipClasBitsParada = l.Inteiro("EQUIP_CLAS_BITS_PARADA");
  r.EquipClasParidade = l.Paridade("EQUIP_CLAS_PARIDADE");
  r.EquipClasControleFluxo = l.Fluxo("EQUIP_CLAS_CONTROLE_FLUXO");
  r.PosicaoInicialToucinho = l.Curto("EQUIP_CLAS_INICIO_TOUCINHO");
  r.TamanhoToucinho = l.Curto("EQUIP_CLAS_TAMANHO_TOUCINHO");
  r.PosicaoInicialLombo = l.Curto("EQUIP_CLAS_INICIO_LOMBO");
  r.TamanhoLombo = l.Curto("EQUIP_CLAS_TAMANHO_LOMBO");
  r.PosicaoCarneMagra = l.Curto("EQUIP_CLAS_INICIO_PCM");
  r.TamanhoCarneMagra = l.Curto("EQUIP_CLAS_TAMANHO_PCM");
  // Printer names keep their case, unlike the serial port names.
  r.portaImpressora1 = l.Texto("PORTA_IMPRESSORA_1");
  r.portaImpressora2 = l.Texto("PORTA_IMPRESSORA_2");
  r.terminalDIF = l.Curto("TERMINAL_DIF");
  // The keys are read as real numbers rather than through Inteiro, which would cut them to 32
  // bits; a double holds whole numbers exactly up to 2^53. This one comes from the item row, the
  // next from the station row.
  r.id_parametro_balanca_item = l.Real("ID_PARAMETRO_BALANCA_ITEM");
  r.id_parametro_balanca = l.Real("ID_PARAMETRO_BALANCA");
}

const char* const kCaptionAdvertencia = ".:: Advertência ::.";

void Advertencia(const std::string& texto) { ui::Current().Message(texto, ui::Icon::Warning, ui::Buttons::Ok, kCaptionAdvertencia); }

// Shared by the serial and the network path; the latter passes "host:port" as the port.
std::string MensagemPortaIndisponivel(const std::string& porta) {
  return "Porta de Comunicação parametrizada \"" + porta + "\" não existe ou está indisponível.";
}

// Returns true only when the port was really opened. The caller must have closed this port
// beforehand, because the probe below opens the device exclusively and would fail on the program's
// own hold.
bool AbrirPortaSerial(serial::SerialPort& porta, const TParametrizacaoPeriferico& p, const std::string& pasta) {
  if (p.Parametrizado) {
    porta.SetPort(p.PortaComunicacao);
    ConfigurarPortaSerial(porta, p);
  } else {
    porta.LoadSettings(QString::fromStdString(pasta + kArquivoPorta));
  }
  // Checked after the settings are applied, so the component is configured even when there is no
  // port name to open.
  if (p.PortaComunicacao.empty()) return false;
  try {
    // The probe has closed the device again by the time it returns, which leaves it free for Open.
    // Another program can still take it in between; Open's exception then lands in the handler
    // below.
    if (PortaSerialExiste(p.PortaComunicacao)) {
      porta.Open();
      porta.ClearBuffers();
      return true;
    }
    // A port that fails the probe is reported to the user, whereas an exception while opening goes
    // only to the log; both end in false.
    Advertencia(MensagemPortaIndisponivel(p.PortaComunicacao));
  } catch (const std::exception& e) {
    qCWarning(lcScale) << "opening the serial port failed:" << e.what();
  }
  return false;
}

// Points the socket at the record's address and starts the connection. It returns nothing because
// success is not known yet at this point.
void AbrirSocket(serial::ClientSocket& socket, const TParametrizacaoPeriferico& p) {
  socket.Disconnect();
  socket.Close();
  QThread::msleep(250);  // lets the previous connection go before the new one starts
  socket.SetHost(p.balancaIP);
  // The cast undoes the 16-bit wrap of the record: port 40000 is held there as -25536 and becomes
  // 40000 again.
  socket.SetPort(static_cast<uint16_t>(p.balancaIpPorta));
  try {
    socket.Open();
  } catch (const std::exception& e) {
    // Takes the port number from the socket, as the record's own field would show a negative
    // number for ports above 32767.
    Advertencia("Não foi possível abrir a porta de comunicação \"" + p.balancaIP + ":" + std::to_string(socket.Port()) + "\n" + e.what());
  }
}

}  // namespace

// Runs the query and fills the record. Nothing is caught here, so database errors reach the caller
// and are not mistaken for a station without parameters.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int CodigoEmpresa, const std::string& NomeEstacao, int ItemBalanca) {
  TParametrizacaoPeriferico r;
  // Item 0 selects the default form of the statement, so 0 cannot be used as the key of a real
  // item.
  db::Query q("Data_Base", TextoConsultaParametros(ItemBalanca != 0));
  q.Bind("NOME_ESTACAO", NomeEstacao).Bind("CODIGO_EMPRESA", CodigoEmpresa).Bind("ITEM_BALANCA", ItemBalanca);
  q.Open();
  // The untouched record tells the caller that nothing was found: Parametrizado is false and the
  // fields hold their declared defaults, among them 1 for both stabilisation settings.
  if (q.IsEmpty()) return r;
  // Without an order, several matching rows (two default items) give the first the server returns.
  q.First();
  const Linha l{q};
  r.Parametrizado = true;
  PreencherBalanca(l, r);
  PreencherLeitores(l, r);
  PreencherEstacao(l, r);
  return r;
}

// Same lookup with item 0, so the default scale item's values are merged in here too.
TParametrizacaoPeriferico CarregarParametrizacaoEstacao(int CodigoEmpresa, const std::string& NomeEstacao) {
  return CarregarParametrizacaoPeriferico(CodigoEmpresa, NomeEstacao, 0);
}

// Compares without regard to case. There is no error result: whatever is not one of the four
// words, an empty text included, yields ppEspaco.
TParidadePeriferico ParidadePorNome(const std::string& texto) {
  const std::string t = Maiusculas(texto);
  if (t == "NENHUM") return ppNenhum;
  if (t == "PAR") return ppPar;
  if (t == "ÍMPAR") return ppImpar;
  if (t == "MARCA") return ppMarca;
  return ppEspaco;
}

// Unknown or empty words mean no flow control, unlike the parity lookup, whose fallback is space
// parity.
TControleFluxo ControleFluxoPorNome(const std::string& texto) {
  const std::string t = Maiusculas(texto);
  if (t == "HARDWARE") return cfHardware;
  if (t == "SOFTWARE") return cfSoftware;
  return cfNenhum;
}

// Signs and decimal separators are dropped along with the letters, so "-1,50 kg" gives "150"; a
// text without digits gives an empty string.
std::string SomenteNumeros(const std::string& Texto) {
  std::string r;
  for (char c : Texto)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

// The user's private work folder: a shared temporary folder would let another user plant the
// settings file or a link in its place. Raises files::WorkFolderError when it cannot be made.
std::string PastaTrabalhoTemporaria() { return files::WorkFolder().string() + "/"; }

// Transfers the main scale port's settings from the record to the component; the port name is set
// separately by the caller.
void ConfigurarPortaSerial(serial::SerialPort& Porta, const TParametrizacaoPeriferico& Parametros) {
  // A missing rate, read as 0, or an odd one is skipped here, as are data bits outside 5 to 8 on
  // the next line; the component then keeps what it had.
  if (serial::IsStandardBaudRate(Parametros.BitsSegundos)) Porta.SetBaudRate(Parametros.BitsSegundos);
  if (Parametros.BitsDados >= 5 && Parametros.BitsDados <= 8) Porta.SetDataBits(Parametros.BitsDados);
  // Comparing doubles for equality is exact here, as 1 and 1.5 both have exact binary forms. Any
  // other number, 0 included, selects two stop bits.
  if (Parametros.BitsParada == 1)
    Porta.SetStopBits(serial::StopBits::One);
  else if (Parametros.BitsParada == 1.5)
    Porta.SetStopBits(serial::StopBits::OneAndHalf);
  else
    Porta.SetStopBits(serial::StopBits::Two);
  // Casts by number, so both pairs of enumerations must keep the same order: ppImpar, for
  // instance, is passed on as 2. Inserting or reordering a value on one side would silently select
  // another setting.
  Porta.SetParity(static_cast<serial::Parity>(Parametros.Paridade));
  Porta.SetFlowControl(static_cast<serial::FlowControl>(Parametros.ControleFluxo));
}

// Does nothing for a null pointer or an object that is not a serial port. Failures to create the
// work folder or store the file are not caught here.
void GravarConfiguracaoPorta(QObject* Porta, const std::string& Pasta, const std::string& Arquivo) {
  auto* porta = qobject_cast<serial::SerialPort*>(Porta);
  if (!porta) return;
  const bool semPasta = QString::fromStdString(Pasta).trimmed().isEmpty();
  // A folder given by the caller must end with a separator, because the file name is appended
  // directly: "/tmp" and "A.INI" would give "/tmpA.INI".
  const std::string pasta = semPasta ? PastaTrabalhoTemporaria() : Pasta;
  porta->StoreSettings(QString::fromStdString(pasta + Arquivo));
}

// Answers whether the port can be opened right now, not merely whether it exists: a missing
// device, one in use and one without access rights all give false.
bool PortaSerialExiste(const std::string& Porta) {
  if (Porta.empty()) return false;
  // QSerialPort opens exclusively (lock file and TIOCEXCL), so a port in use anywhere fails here.
  QSerialPort sonda;
  sonda.setPortName(QString::fromStdString(serial::DevicePath(Porta)));
  const bool existe = sonda.open(QIODevice::ReadWrite);
  // Releases the exclusive hold before returning, since the caller's next step is to open the same
  // device.
  sonda.close();
  return existe;
}

// Closes either kind of device and may be called at any time: a device already closed, a null
// pointer or an object of another type is left alone.
void FecharPortaPeriferico(QObject* Dispositivo) {
  if (auto* porta = qobject_cast<serial::SerialPort*>(Dispositivo)) {
    // Leaving early also keeps the settings file as it is, so a port that was never opened does
    // not overwrite it.
    if (!porta->Connected()) return;
    try {
      // The settings are stored while the port is still open. A failure is only logged, because an
      // exception leaving here would skip the closing below and keep the device occupied.
      GravarConfiguracaoPorta(porta, PastaTrabalhoTemporaria(), kArquivoPorta);
    } catch (const std::exception& e) {
      qCWarning(lcScale) << "could not store the serial settings:" << e.what();
    }
    porta->ClearBuffers();
    porta->Close();
  } else if (auto* socket = qobject_cast<serial::ClientSocket*>(Dispositivo)) {
    if (!socket->Active()) return;
    socket->Disconnect();
    socket->Close();
  }
}

// The result is meaningful for serial ports only. For a socket it is false even when the
// connection has been started, and AguardarConexaoBalanca gives the real answer.
bool AbrirPortaPeriferico(QObject* Dispositivo, const TParametrizacaoPeriferico& Parametros) {
  // Resolved before anything is closed, so if the work folder cannot be made the exception leaves
  // the device in its present state.
  const std::string pasta = PastaTrabalhoTemporaria();
  // Has to come before the opening: it frees the port for the exclusive probe and, with no
  // parameter row, refreshes the settings file that is then loaded.
  FecharPortaPeriferico(Dispositivo);
  if (auto* porta = qobject_cast<serial::SerialPort*>(Dispositivo)) return AbrirPortaSerial(*porta, Parametros, pasta);
  if (auto* socket = qobject_cast<serial::ClientSocket*>(Dispositivo)) {
    AbrirSocket(*socket, Parametros);
    return false;
  }
  // Reached for any other object type and for a null pointer, since qobject_cast gives null for
  // both.
  Advertencia("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!");
  return false;
}

// Waits for a connection started by AbrirPortaPeriferico and returns whether it stands. An active
// socket is answered at once. While waiting, the nested event loop also runs other pending events,
// so handlers in the caller's program can be entered before this returns.
bool AguardarConexaoBalanca(serial::ClientSocket& Socket) {
  // The connect completes through the event loop; 600 ms is the time a plant scale is given.
  if (!Socket.Active()) {
    QEventLoop espera;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &espera, &QEventLoop::quit);
    // Only the connection or the timer ends the wait; a refused connection is therefore reported
    // after the full time.
    QObject::connect(&Socket, &serial::ClientSocket::Connected, &espera, &QEventLoop::quit);
    limite.start(600);
    espera.exec();
  }
  // The loop ends the same way in both cases, so the socket's own state is asked instead of which
  // signal came.
  if (Socket.Active()) return true;
  Advertencia(MensagemPortaIndisponivel(Socket.Host() + ":" + std::to_string(Socket.Port())));
  return false;
}
