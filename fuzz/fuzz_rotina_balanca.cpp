// libFuzzer target of the scale frame parser: random settings, then random pieces fed through
// geraStringLeitura, every frame (and the raw piece) through processarString. The receive buffer
// must stay within its cap and nothing may crash or trip the sanitizers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "peripherals/U_RotinaBalanca.h"

namespace {

class Entrada {
 public:
  Entrada(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool Vazia() const { return n_ == 0; }
  uint8_t Byte() {
    if (n_ == 0) return 0;
    --n_;
    return *d_++;
  }
  int16_t Curto() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }
  // Small values hit the interesting positions more often than the whole 16-bit range.
  int16_t Pequeno() {
    const uint8_t b = Byte();
    return (b & 0x80) ? Curto() : static_cast<int16_t>((b & 0x3f) - 4);
  }
  std::string Pedaco() {
    const size_t n = Byte() % 48;
    std::string s;
    for (size_t i = 0; i < n && n_ > 0; ++i) s += static_cast<char>(Byte());
    return s;
  }

 private:
  const uint8_t* d_;
  size_t n_;
};

void Configurar(TBalanca& b, Entrada& e) {
  b.PosicaoCaracterEstabilizacao = e.Pequeno();
  b.CaracterPesoEstavel = std::string(e.Byte() % 3, static_cast<char>(e.Byte()));
  b.PosicaoInicioPeso = e.Pequeno();
  b.TamanhoPeso = e.Pequeno();
  b.CasasDecimaisPeso = e.Pequeno();
  b.UtilizaEstabilizacaoBalanca = static_cast<int16_t>(e.Byte() % 4);
  b.QuantidadeVerificacoesPeso = static_cast<int16_t>(e.Byte() % 5);
  b.UtilizaProtocoloPrt1 = e.Byte() % 8 == 0;
  b.ProtocoloCapturaPeso = static_cast<int16_t>(e.Byte() % 3);
  b.CaracterInicioString = (e.Byte() & 1) ? e.Byte() : e.Curto();
  b.TamanhoBuffer = e.Pequeno();
  b.FormaEnvioPeso = static_cast<int16_t>(e.Byte() % 3);
  b.PosicaoInicioIndicadorPesagem = e.Pequeno();
}

size_t Limite(const TBalanca& b) {
  const long n = b.TamanhoBuffer == 0 ? 25 : b.TamanhoBuffer;
  return n - 1 > static_cast<long>(TBalanca::kLimiteBuffer) ? static_cast<size_t>(n - 1) : TBalanca::kLimiteBuffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Entrada e(data, size);
  TBalanca b;
  Configurar(b, e);
  while (!e.Vazia()) {
    const std::string pedaco = e.Pedaco();
    const std::string frame = b.geraStringLeitura(pedaco);
    if (b.TamanhoStringSerial() > Limite(b)) std::abort();
    if (!frame.empty() && b.TamanhoBuffer > 0 && frame.size() != static_cast<size_t>(b.TamanhoBuffer)) std::abort();
    b.processarString(frame.empty() ? pedaco : frame);
    // Whatever the frame, the weight the station may read stays a finite number.
    if (!std::isfinite(b.Peso())) std::abort();
  }
  return 0;
}
