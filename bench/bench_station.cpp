// The weighing station's hot path on a year of history (bench/run.sh loads it): a stable scale
// text to the committed recording, the queue + header + summaries refresh, a live weight text,
// and each statement of the cycle on its own, with the round trips of "Data_Base" as counters.
// PA_BENCH_CONNINFO: the loaded database. PA_BENCH_PLANS=FILE: also writes EXPLAIN (ANALYZE,
// BUFFERS) of the cycle's statements, heaviest first, and checks that none scans a big table.
// PA_BENCH_LATENCY_US=N: the station reaches the database through a loopback proxy that adds N µs
// to every round trip (a plant network), the plans and the seeding still directly.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchStation.h"
#include "StationPlans.h"
#include "platform/db/Query.h"

namespace {

using benchbase::Amostras;
using benchbase::BenchStation;
using benchbase::Clock;
using benchbase::Segundos;

BenchStation* bancada = nullptr;

// With an argument > 0, only the first `animais` animals of the station's queue stay classified
// while the benchmark runs (a line where classification is just ahead of the scale); 0 keeps the
// whole day's queue of the generated day.
class FilaCurta {
 public:
  FilaCurta(BenchStation& b, int64_t animais) : b_(b), ativa_(animais > 0) {
    if (!ativa_) return;
    b_.Direta().ExecuteSimple(
        "CREATE TEMP TABLE IF NOT EXISTS pa_bench_retidos (id bigint, classificado integer, classificado_banda_b integer);"
        "INSERT INTO pa_bench_retidos SELECT id_registro_abate, classificado, classificado_banda_b FROM orvex_pec.registro_abate"
        " WHERE data_abate = CURRENT_DATE AND codigo_empresa = 1 AND classificado = 1"
        " AND (data_pesagem_banda_a IS NULL OR data_pesagem_banda_b IS NULL)"
        " ORDER BY data_classificacao, sequencia_abate OFFSET " +
        std::to_string(animais) +
        ";"
        "UPDATE orvex_pec.registro_abate SET classificado = 0, classificado_banda_b = 0"
        " WHERE id_registro_abate IN (SELECT id FROM pa_bench_retidos)");
    b_.Vacuum();
    b_.estacao->RefreshQueue();
  }
  ~FilaCurta() {
    if (!ativa_) return;
    b_.Direta().ExecuteSimple(
        "UPDATE orvex_pec.registro_abate r SET classificado = t.classificado, classificado_banda_b = t.classificado_banda_b"
        " FROM pa_bench_retidos t WHERE r.id_registro_abate = t.id;"
        "DELETE FROM pa_bench_retidos");
    b_.Vacuum();
    b_.estacao->RefreshQueue();
  }

 private:
  BenchStation& b_;
  bool ativa_;
};

double PorIteracao(uint64_t total, const benchmark::State& state) {
  return state.iterations() ? static_cast<double>(total) / static_cast<double>(state.iterations()) : 0.0;
}

// (a) An empty-scale text arms the station (not timed); the stable weight that follows records
// the first half of the queue, and the time runs until the recording is committed and the grids
// are reopened, as on the line. 200 recordings, for a p99 worth the name.
void BM_Gravacao(benchmark::State& state) {
  auto& b = *bancada;
  auto& c = b.Conexao();
  FilaCurta fila(b, state.range(0));
  uint64_t viagens = 0, viagensVazia = 0;
  Amostras total, confirmedAt;
  for (auto _ : state) {
    if (b.visao.queueRows == 0) b.RefazFila();
    const auto antesVazia = c.RoundTrips();
    b.Arma();
    viagensVazia += c.RoundTrips() - antesVazia;
    const int confirmacoes = b.visao.confirmations;
    const auto antes = c.RoundTrips();
    const auto inicio = Clock::now();
    b.Pesa(253.0, true);
    state.SetIterationTime(Segundos(inicio));
    total.Junta(Segundos(inicio));
    confirmedAt.Junta(Segundos(inicio, b.visao.confirmedAt));
    viagens += c.RoundTrips() - antes;
    if (const std::string falha = b.Falha(confirmacoes); !falha.empty()) {
      state.SkipWithError(("not recorded: " + falha).c_str());
      return;
    }
  }
  state.counters["round_trips"] = PorIteracao(viagens, state);
  state.counters["empty_text_round_trips"] = PorIteracao(viagensVazia, state);
  total.Conta(state, "recording");
  confirmedAt.Conta(state, "confirmed");
  state.counters["queue_halves"] = b.visao.queueRows;
}
BENCHMARK(BM_Gravacao)->ArgName("queue_animals")->Arg(0)->Arg(25)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

// (b) The refresh: the queue with the header and lot summaries of its first lot, and the open lots.
void BM_AtualizaProximaCarcaca(benchmark::State& state) {
  auto& e = *bancada->estacao;
  auto& c = bancada->Conexao();
  FilaCurta fila(*bancada, state.range(0));
  const auto antes = c.RoundTrips();
  Amostras vezes;
  for (auto _ : state) {
    const auto inicio = Clock::now();
    e.RefreshQueue();
    vezes.Junta(Segundos(inicio));
  }
  state.counters["round_trips"] = PorIteracao(c.RoundTrips() - antes, state);
  state.counters["queue_halves"] = bancada->visao.queueRows;
  vezes.Conta(state, "refresh");
}
BENCHMARK(BM_AtualizaProximaCarcaca)->ArgName("queue_animals")->Arg(0)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(200);

// (b) The refresh timer's tick after a recording: the refresh above, then the queue, its
// summaries and the weighed grid reopened.
void BM_TimerAposGravacao(benchmark::State& state) {
  auto& b = *bancada;
  auto& c = b.Conexao();
  FilaCurta fila(b, state.range(0));
  uint64_t viagens = 0;
  Amostras vezes;
  for (auto _ : state) {
    state.PauseTiming();
    if (b.visao.queueRows == 0) b.RefazFila();
    b.Arma();
    b.Pesa(253.0, true);
    const auto antes = c.RoundTrips();
    state.ResumeTiming();
    const auto inicio = Clock::now();
    b.estacao->RefreshQueue();
    vezes.Junta(Segundos(inicio));
    viagens += c.RoundTrips() - antes;
  }
  state.counters["round_trips"] = PorIteracao(viagens, state);
  vezes.Conta(state, "tick");
}
BENCHMARK(BM_TimerAposGravacao)->ArgName("queue_animals")->Arg(0)->Arg(25)->Unit(benchmark::kMillisecond);

// (c) Live weight texts that record nothing: a moving carcass, and a recorded one still hanging.
void BM_TextoAoVivo(benchmark::State& state) {
  auto& b = *bancada;
  auto& c = b.Conexao();
  const bool estavel = state.range(0) == 1;
  // Stopping disarms the station: a stable text is then the last carcass still hanging.
  b.estacao->StopReading();
  b.estacao->StartReading();
  const auto antes = c.RoundTrips();
  int64_t n = 0;
  for (auto _ : state) b.Pesa(estavel ? 253.0 : 180.0 + static_cast<double>(n++ % 50), estavel);
  state.counters["round_trips"] = PorIteracao(c.RoundTrips() - antes, state);
  state.SetLabel(estavel ? "stable, already recorded" : "moving");
}
BENCHMARK(BM_TextoAoVivo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each read statement of the cycle, with the parameters the station gives it on this day.
std::map<std::string, double> msPorInstrucao;

void BM_Instrucao(benchmark::State& state, const benchbase::Statement& s) {
  db::Query q(bancada->Conexao(), s.sql);
  for (const auto& n : q.ParamNames()) q.Bind(n, s.Value(n));
  const auto inicio = Clock::now();
  for (auto _ : state) q.Open();
  msPorInstrucao[s.name] = Segundos(inicio) * 1000 / static_cast<double>(state.iterations());
  state.counters["rows"] = q.RecordCount();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    BenchStation b;
    bancada = &b;
    const std::vector<benchbase::Statement> instrucoes = benchbase::CycleStatements(b.Conexao(), 1);
    for (const auto& i : instrucoes)
      if (i.read) benchmark::RegisterBenchmark(("BM_Instrucao/" + i.name).c_str(), BM_Instrucao, i)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    if (const char* planos = std::getenv("PA_BENCH_PLANS"); planos && *planos)
      benchbase::WritePlans(b.Conexao(), instrucoes, msPorInstrucao, planos);
    bancada = nullptr;
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "bench_station: %s\n", ex.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
