#pragma once
// TEMPORARY adapter until the peripherals reshaping lands (replaced by it).
#include <cstdint>
#include <string>

#include "peripherals/Rotinas.h"
#include "peripherals/U_RotinaBalanca.h"
#include "platform/db/Connection.h"
#include "platform/serial/SerialSettings.h"

namespace peripherals {

struct ScaleFrameLayout {
  int startCharacter = 0, frameLength = 0, weightPosition = 0, weightLength = 0, decimals = 0, stabilityPosition = 0;
  std::string stableCharacter;
  int useScaleStability = 1, stabilityChecks = 0, captureProtocol = 0, sendMode = 0, sequencePosition = 0, sequenceLength = 0;
};

class ScaleFrameParser {
 public:
  explicit ScaleFrameParser(const ScaleFrameLayout& l = {}) {
    b_.PosicaoCaracterEstabilizacao = static_cast<int16_t>(l.stabilityPosition);
    b_.CaracterPesoEstavel = l.stableCharacter;
    b_.PosicaoInicioPeso = static_cast<int16_t>(l.weightPosition);
    b_.TamanhoPeso = static_cast<int16_t>(l.weightLength);
    b_.CasasDecimaisPeso = static_cast<int16_t>(l.decimals);
    b_.UtilizaEstabilizacaoBalanca = static_cast<int16_t>(l.useScaleStability);
    b_.QuantidadeVerificacoesPeso = static_cast<int16_t>(l.stabilityChecks);
    b_.ProtocoloCapturaPeso = static_cast<int16_t>(l.captureProtocol);
    b_.CaracterInicioString = l.startCharacter;
    b_.TamanhoBuffer = static_cast<int16_t>(l.frameLength);
    b_.FormaEnvioPeso = static_cast<int16_t>(l.sendMode);
    b_.PosicaoInicioIndicadorPesagem = static_cast<int16_t>(l.sequencePosition);
    b_.TamanhoIndicadorPesagem = static_cast<int16_t>(l.sequenceLength);
  }
  std::string NextFrame(const std::string& c) { return b_.geraStringLeitura(c); }
  void Parse(const std::string& f) { b_.processarString(f); }
  long double Weight() const { return b_.Peso(); }
  bool IsStable() const { return b_.PesoEstavel(); }
  bool Parsed() const { return b_.StringProcessada(); }

 private:
  TBalanca b_;
};

struct PeripheralParameters {
  bool configured = false;
  std::string scaleRoutine, communication;
  std::string host;
  uint16_t tcpPort = 0;
  int waitMs = 0, weighingInterval = 0;
  ScaleFrameLayout frame;
  bool difTerminal = false;
  std::string labelPrinter1, labelPrinter2;
  TParametrizacaoPeriferico old;
};

inline constexpr int kMaxWaitMs = 10000;
inline int BoundedWaitMs(int w) { return w < 0 ? 0 : w > kMaxWaitMs ? kMaxWaitMs : w; }

inline PeripheralParameters LoadStationParameters(db::Connection&, int company, const std::string& station) {
  const TParametrizacaoPeriferico p = CarregarParametrizacaoEstacao(company, station);
  PeripheralParameters r;
  r.old = p;
  r.configured = p.Parametrizado;
  r.scaleRoutine = p.TipoRotinaBalanca;
  r.communication = p.balancaComunicacao;
  r.host = p.balancaIP;
  r.tcpPort = static_cast<uint16_t>(p.balancaIpPorta);
  r.waitMs = p.TempoEspera;
  r.weighingInterval = p.IntervaloPeso;
  r.frame = {p.CaracterInicio, p.TamanhoBuffer, p.PosicoesInicioPeso, p.TamanhoString, p.NumeroDecimais, p.PosicoesInicioEstab,
             p.CaracterEstab, p.UtilizaEstabilizacaoBalanca, p.QuantidadeVerificacaoPeso, p.protocoloCapturaPeso, p.FormaEnvioPeso,
             p.PosicaoInicioIndicadorPesagem, p.TamanhoIndicadorPesagem};
  r.difTerminal = p.terminalDIF == 1;
  r.labelPrinter1 = p.portaImpressora1;
  r.labelPrinter2 = p.portaImpressora2;
  return r;
}

}  // namespace peripherals
