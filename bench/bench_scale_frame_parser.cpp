// Frames per second through the scale parser: characters arrive in pieces as a serial port hands
// them over (up to 50 at a time), are cut into frames and each frame is parsed.
#include <benchmark/benchmark.h>

#include <string>

#include "peripherals/ScaleFrameParser.h"

namespace {

using peripherals::ScaleFrameLayout;
using peripherals::ScaleFrameParser;

constexpr size_t kPedaco = 50;  // what the station reads per receive event

// A carcass swinging and settling: unstable frames, then the same weight repeated.
std::string FluxoGenerico(int frames) {
  std::string s;
  for (int i = 0; i < frames; ++i) {
    const bool estavel = i % 20 >= 8;
    const int peso = estavel ? 1205 : 1190 + i % 7;
    char f[32];
    std::snprintf(f, sizeof f, "\x02%c%07d kg\r\n", estavel ? 'E' : 'O', peso);
    s += f;
  }
  return s;
}

std::string FluxoIndicador(int frames) {
  std::string s;
  for (int i = 0; i < frames; ++i) s += i % 20 >= 8 ? "[00120.5]\r\n" : "[U0119.7]\r\n";
  return s;
}

void Medir(benchmark::State& state, const ScaleFrameLayout& layout, const std::string& fluxo) {
  int64_t frames = 0;
  for (auto _ : state) {
    ScaleFrameParser b(layout);
    for (size_t p = 0; p < fluxo.size(); p += kPedaco) {
      for (std::string f = b.NextFrame(fluxo.substr(p, kPedaco)); !f.empty(); f = b.NextFrame({})) {
        b.Parse(f);
        benchmark::DoNotOptimize(b.Weight());
        ++frames;
      }
    }
  }
  state.SetItemsProcessed(frames);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_GenericFrames(benchmark::State& state) {
  ScaleFrameLayout l;
  l.startCharacter = 2;
  l.frameLength = 13;
  l.weightPosition = 2;
  l.weightLength = 7;
  l.decimals = 1;
  l.stabilityPosition = 1;
  l.stableCharacter = "E";
  l.useScaleStability = 1;
  Medir(state, l, FluxoGenerico(1000));
}
BENCHMARK(BM_GenericFrames);

void BM_IndicatorFrames(benchmark::State& state) {
  ScaleFrameLayout l;
  l.startCharacter = '[';
  l.frameLength = 10;
  l.captureProtocol = 2;
  l.useScaleStability = 1;
  Medir(state, l, FluxoIndicador(1000));
}
BENCHMARK(BM_IndicatorFrames);

}  // namespace

BENCHMARK_MAIN();
