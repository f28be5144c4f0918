#pragma once
// The scale frame parser: cuts fixed-length frames after a start character out of the characters
// that arrive in pieces, and reads from each frame the weight and whether it is stable. Three
// layouts: a generic fixed-position frame, the same with a weighing sequence number, and the
// bracketed answers of a polled livestock indicator. Never throws; a frame that does not count
// leaves the previous reading and StringProcessada false (or, where the layout says so, repeats it).
#include <cstdint>
#include <string>

class TBalanca {
 public:
  TBalanca() = default;

  // Appends str to the receive buffer and returns the next complete frame, or "".
  std::string geraStringLeitura(const std::string& str);
  // Parses one frame and updates Peso, PesoEstavel and StringProcessada.
  void processarString(const std::string& stringBalanca);

  long double Peso() const { return FPeso; }
  bool PesoEstavel() const { return FPesoEstavel; }
  bool StringProcessada() const { return FStringProcessada; }
  void SetStringProcessada(bool v) { FStringProcessada = v; }

  int16_t PosicaoCaracterEstabilizacao = 0;
  std::string CaracterPesoEstavel;
  int16_t PosicaoInicioPeso = 0;
  int16_t TamanhoPeso = 0;
  int16_t CasasDecimaisPeso = 0;
  int16_t UtilizaEstabilizacaoBalanca = 0;
  int16_t QuantidadeVerificacoesPeso = 0;
  bool UtilizaProtocoloPrt1 = false;
  int16_t ProtocoloCapturaPeso = 0;
  int CaracterInicioString = 0;
  int16_t TamanhoBuffer = 0;
  int16_t FormaEnvioPeso = 0;
  int16_t PosicaoInicioIndicadorPesagem = 0;
  int16_t TamanhoIndicadorPesagem = 0;

  // The receive buffer never holds more than this after a frame attempt.
  static constexpr size_t kLimiteBuffer = 200;
  size_t TamanhoStringSerial() const { return FStringSerial.size(); }

 private:
  void ManterLeituraAnterior();
  bool IndicadorPlausivel(const std::string& frame) const;
  long double LerPeso(const std::string& frame) const;
  long double LerSequencia(const std::string& frame);
  bool LerIndicador(const std::string& frame, long double& peso);
  void DefinirEstabilidade(const std::string& frame);
  void ConfirmarIndicador();

  long double FPesoAnterior = 0;
  long double FPesoAnteriorChecagem = 0;
  long double FPeso = 0;
  bool FPesoEstavel = false;
  bool FStringProcessada = false;
  bool FPesoEstavelAnterior = false;
  std::string FStringSerial;
  int QuantidadeVezesPesoVerificado = 0;
  int QuantidadeChecagemPeso = 0;
  long double vSeqPesagemAnterior = 0;
};
