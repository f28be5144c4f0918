// Frames per second through the scale parser: characters arrive in pieces as a serial port hands
// them over (up to 50 at a time), are cut into frames and each frame is parsed.
#include <benchmark/benchmark.h>

#include <string>

#include "peripherals/U_RotinaBalanca.h"

namespace {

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

void Medir(benchmark::State& state, TBalanca modelo, const std::string& fluxo) {
  int64_t frames = 0;
  for (auto _ : state) {
    TBalanca b = modelo;
    for (size_t p = 0; p < fluxo.size(); p += kPedaco) {
      for (std::string f = b.geraStringLeitura(fluxo.substr(p, kPedaco)); !f.empty(); f = b.geraStringLeitura({})) {
        b.processarString(f);
        benchmark::DoNotOptimize(b.Peso());
        ++frames;
      }
    }
  }
  state.SetItemsProcessed(frames);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_GenericFrames(benchmark::State& state) {
  TBalanca b;
  b.CaracterInicioString = 2;
  b.TamanhoBuffer = 13;
  b.PosicaoInicioPeso = 2;
  b.TamanhoPeso = 7;
  b.CasasDecimaisPeso = 1;
  b.PosicaoCaracterEstabilizacao = 1;
  b.CaracterPesoEstavel = "E";
  b.UtilizaEstabilizacaoBalanca = 1;
  Medir(state, b, FluxoGenerico(1000));
}
BENCHMARK(BM_GenericFrames);

void BM_IndicatorFrames(benchmark::State& state) {
  TBalanca b;
  b.CaracterInicioString = '[';
  b.TamanhoBuffer = 10;
  b.ProtocoloCapturaPeso = 2;
  b.UtilizaEstabilizacaoBalanca = 1;
  Medir(state, b, FluxoIndicador(1000));
}
BENCHMARK(BM_IndicatorFrames);

}  // namespace

BENCHMARK_MAIN();
