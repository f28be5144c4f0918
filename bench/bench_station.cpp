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

#include "LatencyProxy.h"
#include "StationPlans.h"
#include "peripherals/ReplayScaleLink.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "session/SharedSession.h"
#include "station/StationController.h"
#include "station/StationView.h"

namespace {

constexpr const char* kEstacao = "BENCH01";

using Clock = std::chrono::steady_clock;
double Segundos(Clock::time_point desde, Clock::time_point ate = Clock::now()) {
  return std::chrono::duration<double>(ate - desde).count();
}

// Times of single runs, for the percentiles a median hides.
struct Amostras {
  std::vector<double> ms;
  void Junta(double segundos) { ms.push_back(segundos * 1000); }
  double Percentil(double p) const {
    if (ms.empty()) return 0;
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p / 100 * static_cast<double>(v.size())))];
  }
  void Conta(benchmark::State& state, const std::string& nome) const {
    state.counters[nome + "_p50_ms"] = Percentil(50);
    state.counters[nome + "_p99_ms"] = Percentil(99);
  }
};

// The window's side, reduced to the last status text (to tell a failed recording), the queue
// shown, and the moment the operator is told the weight is confirmed (right after the commit).
struct BenchView : station::StationView {
  std::string status;
  int queueRows = 0;
  Clock::time_point confirmedAt;
  void ShowStatus(const std::string& t, bool) override {
    status = t;
    if (t == "Peso Confirmado!") confirmedAt = Clock::now();
  }
  void Tell(const std::string& t, ui::Icon) override { status = t; }
  void Ask(const std::string&, std::function<void(bool)> answer) override { answer(false); }
  void Sound(bool) override {}
  void ShowBacklog(const std::string&, bool) override {}
  void ShowKept(const std::string&, const std::vector<station::HalfKey>&) override {}
  void ShowWeight(const std::string&, const std::string&) override {}
  void ShowWeightColour(station::WeightColour) override {}
  void ShowReading(bool) override {}
  void ShowQueue(const db::DataSet& q) override { queueRows = q.RecordCount(); }
  void ShowWeighed(const db::DataSet&) override {}
  void ShowLotHeader(const db::DataSet&) override {}
  void ShowSummary(const station::LotSummary&) override {}
  void ShowPanels(const station::SummaryPanels&) override {}
  void ShowHighlight(bool) override {}
  void SuspendWeighedGrid(bool) override {}
  void PaintNow() override {}
  void Close() override {}
};

// The station of workstation BENCH01 (company 1, generic scale frames played through a replay
// scale link), opened and reading.
class Bancada {
 public:
  Bancada() {
    const char* conninfo = std::getenv("PA_BENCH_CONNINFO");
    if (!conninfo) throw std::runtime_error("PA_BENCH_CONNINFO is not set (bench/run.sh sets it)");
    setenv("ClientName", kEstacao, 1);
    ui::SetCurrent(&dialogos);
    direta.OpenConnInfo(conninfo);
    SemeiaEstacao();
    if (const char* us = std::getenv("PA_BENCH_LATENCY_US"); us && std::atoi(us) > 0) {
      proxy = std::make_unique<benchbase::LatencyProxy>(benchbase::SocketPathOf(conninfo), std::chrono::microseconds(std::atoi(us)));
      dm.Database().OpenConnInfo(benchbase::ThroughProxy(conninfo, *proxy));
    } else {
      dm.Database().OpenConnInfo(conninfo);
    }
    estacao = std::make_unique<station::StationController>(visao, dm.Database(), [this](const auto&, const auto&) {
      auto link = std::make_unique<peripherals::ReplayScaleLink>();
      balanca = link.get();
      return link;
    });
    estacao->Open();
    estacao->Show();
    estacao->StartReading();
    if (!estacao->IsReading() || !dialogos.shown.empty())
      throw std::runtime_error("the station did not start: " + (dialogos.shown.empty() ? visao.status : dialogos.shown.back().text));
  }

  ~Bancada() {
    estacao.reset();
    ui::SetCurrent(nullptr);
  }

  db::Connection& Conexao() { return dm.Database(); }
  // Seeding, trimming and plans: not through the proxy.
  db::Connection& Direta() { return direta; }

  // One generic frame (STX, 'E' stable / 'O' moving, 7 digits with one decimal, " kg\r\n").
  void Pesa(double kg, bool estavel) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x02%c%07.0f kg\r\n", estavel ? 'E' : 'O', kg * 10);
    balanca->Play(buf);
  }

  // Empty-scale texts until the station is armed: a serial scale's first texts after a recording
  // are skipped (they may still be the half just recorded).
  void Arma() {
    for (int i = 0; i < 20 && !estacao->IsArmed(); ++i) Pesa(0.0, true);
    if (!estacao->IsArmed()) throw std::runtime_error("the station did not arm on an empty scale");
  }

  // Gives back to the queue every half this workstation recorded.
  void RefazFila() {
    direta.ExecuteSimple(R"(
UPDATE orvex_pec.registro_abate SET data_pesagem_banda_a = NULL, data_pesagem_banda_b = NULL, id_carcaca_pesagem = NULL
 WHERE id_carcaca_pesagem IN (SELECT id_carcaca_pesagem FROM orvex_pec.carcaca_pesagem WHERE nome_terminal = 'BENCH01');
DELETE FROM orvex_pec.carcaca_pesagem_log_balanca
 WHERE id_carcaca_pesagem IN (SELECT id_carcaca_pesagem FROM orvex_pec.carcaca_pesagem WHERE nome_terminal = 'BENCH01');
DELETE FROM orvex_pec.carcaca_pesagem WHERE nome_terminal = 'BENCH01';)");
    estacao->RefreshQueue();
  }

  // The trimming above rewrites hundreds of rows; the dead versions would weigh on the queue's
  // index scan until autovacuum passes, which a plant's server does between such changes.
  void Vacuum() { direta.ExecuteSimple("VACUUM (ANALYZE) orvex_pec.registro_abate"); }

  db::Connection direta{"bench"};
  std::unique_ptr<benchbase::LatencyProxy> proxy;
  session::SharedSession dm;
  ui::RecordingDialogs dialogos;
  BenchView visao;
  std::unique_ptr<station::StationController> estacao;
  peripherals::ReplayScaleLink* balanca = nullptr;

 private:
  void SemeiaEstacao() {
    direta.ExecuteSimple(R"(
INSERT INTO orvex_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (9001, 'Genérica', 'G') ON CONFLICT DO NOTHING;
DELETE FROM orvex_pcp.parametro_balanca_item WHERE id_parametro_balanca = 9001;
DELETE FROM orvex_pcp.parametro_balanca WHERE id_parametro_balanca = 9001;
INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, id_balanca, porta, terminal_dif,
    numero_decimais, intervalo_peso, sleep, tamanho_string, inicio_string, posicoes_peso, posicoes_estab, caracter_estab,
    utiliza_estabilizacao_balanca)
  VALUES (9001, 1, 'BENCH01', 9001, 'COM9', 0, 1, 1, 0, 7, 2, 2, 1, 'E', 1);
INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao, comunicacao,
    tamanho_buffer, numero_decimais, intervalo_peso, sleep, tamanho_string, inicio_string, posicoes_peso, posicoes_estab,
    caracter_estab, utiliza_estabilizacao_balanca)
  VALUES (9001, 9001, 9001, 1, 'S', 13, 1, 1, 0, 7, 2, 2, 1, 'E', 1);)");
  }
};

Bancada* bancada = nullptr;

// With an argument > 0, only the first `animais` animals of the station's queue stay classified
// while the benchmark runs (a line where classification is just ahead of the scale); 0 keeps the
// whole day's queue of the generated day.
class FilaCurta {
 public:
  FilaCurta(Bancada& b, int64_t animais) : b_(b), ativa_(animais > 0) {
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
  Bancada& b_;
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
    const int beeps = b.dialogos.beeps;
    const auto antes = c.RoundTrips();
    const auto inicio = Clock::now();
    b.Pesa(253.0, true);
    state.SetIterationTime(Segundos(inicio));
    total.Junta(Segundos(inicio));
    confirmedAt.Junta(Segundos(inicio, b.visao.confirmedAt));
    viagens += c.RoundTrips() - antes;
    if (b.dialogos.beeps != beeps + 1 || !b.dialogos.shown.empty()) {
      state.SkipWithError(("not recorded: " + (b.dialogos.shown.empty() ? b.visao.status : b.dialogos.shown.back().text)).c_str());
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
    Bancada b;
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
