// libFuzzer target of the scale frame parser: random settings, then random pieces fed through
// NextFrame, every frame (and the raw piece) through Parse. The receive buffer
// must stay within its cap and nothing may crash or trip the sanitizers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "peripherals/ScaleFrameParser.h"

namespace {

using peripherals::ScaleFrameLayout;
using peripherals::ScaleFrameParser;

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

ScaleFrameLayout Configurar(Entrada& e) {
  ScaleFrameLayout l;
  l.stabilityPosition = e.Pequeno();
  l.stableCharacter = std::string(e.Byte() % 3, static_cast<char>(e.Byte()));
  l.weightPosition = e.Pequeno();
  l.weightLength = e.Pequeno();
  l.decimals = e.Pequeno();
  l.useScaleStability = e.Byte() % 4;
  l.stabilityChecks = e.Byte() % 5;
  l.forceStable = e.Byte() % 8 == 0;
  l.captureProtocol = e.Byte() % 3;
  l.startCharacter = (e.Byte() & 1) ? e.Byte() : e.Curto();
  l.frameLength = e.Pequeno();
  l.sendMode = e.Byte() % 3;
  l.sequencePosition = e.Pequeno();
  return l;
}

size_t Limite(const ScaleFrameLayout& l) {
  const long n = l.frameLength == 0 ? ScaleFrameLayout::kDefaultFrameLength : l.frameLength;
  return n - 1 > static_cast<long>(ScaleFrameParser::kMaxPending) ? static_cast<size_t>(n - 1) : ScaleFrameParser::kMaxPending;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Entrada e(data, size);
  const ScaleFrameLayout l = Configurar(e);
  ScaleFrameParser b(l);
  while (!e.Vazia()) {
    const std::string pedaco = e.Pedaco();
    const std::string frame = b.NextFrame(pedaco);
    if (b.Pending() > Limite(l)) std::abort();
    if (!frame.empty() && l.frameLength > 0 && frame.size() != static_cast<size_t>(l.frameLength)) std::abort();
    b.Parse(frame.empty() ? pedaco : frame);
    // Whatever the frame, the weight the station may read stays a finite number.
    if (!std::isfinite(b.Weight())) std::abort();
  }
  return 0;
}
