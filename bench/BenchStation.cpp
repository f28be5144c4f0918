/*
 * Sets up a weighing station in process and feeds it scale frames so that benchmarks can time it.
 * The constructor seeds the scale parameters over a direct connection, opens the station's own
 * connection (through the latency proxy when a delay is set) and starts a controller reading from
 * a replay link. Pesa and Arma play frames into that link, and the controller's reactions come
 * back through visao and dialogos, which Falha reads to judge a recording. Falha needs the
 * confirmation count taken before the weighing. RefazFila deletes this terminal's recordings so
 * the same halves can be weighed again.
 */
#include "BenchStation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/db/Query.h"

namespace benchbase {

double Segundos(Clock::time_point desde, Clock::time_point ate) { return std::chrono::duration<double>(ate - desde).count(); }

// Sorts a copy, so ms keeps its run order. The index is p percent of the count, cut to an integer
// and held to the last element: with 10 samples p50 takes index 5, p99 gives 9.9 and takes index
// 9, and p100 gives 10, held to 9. Without samples the result is 0.
double Amostras::Percentil(double p) const {
  if (ms.empty()) return 0;
  std::vector<double> v = ms;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p / 100 * static_cast<double>(v.size())))];
}

void Amostras::Conta(benchmark::State& state, const std::string& nome) const {
  state.counters[nome + "_p50_ms"] = Percentil(50);
  state.counters[nome + "_p99_ms"] = Percentil(99);
}

void BenchView::ShowStatus(const std::string& t, bool) {
  status = t;
  // Matched on the exact text: any other status leaves confirmedAt at its previous time.
  if (t == "Peso Confirmado!") confirmedAt = Clock::now();
}

void BenchView::ShowQueue(const db::DataSet& q) { queueRows = q.RecordCount(); }

BenchStation::BenchStation(const std::string& terminal, int empresa) : estacao_(terminal) {
  const char* conninfo = std::getenv("PA_BENCH_CONNINFO");
  if (!conninfo) throw std::runtime_error("PA_BENCH_CONNINFO is not set (bench/run.sh sets it)");
  setenv("ClientName", terminal.c_str(), 1);
  ui::SetCurrent(&dialogos);
  direta.OpenConnInfo(conninfo);
  SemeiaEstacao(empresa);
  std::string daEstacao = conninfo;
  // Unset, zero or non-numeric text (atoi gives 0) leaves the station on the direct conninfo.
  if (const char* us = std::getenv("PA_BENCH_LATENCY_US"); us && std::atoi(us) > 0) {
    proxy = std::make_unique<LatencyProxy>(SocketPathOf(conninfo), std::chrono::microseconds(std::atoi(us)));
    daEstacao = ThroughProxy(conninfo, *proxy);
  }
  dm.Database().SetParams({{"dbname", daEstacao}, {"DEFAULT COMPANY", std::to_string(empresa)}});
  dm.Database().Open();
  // The controller owns the link. balanca only borrows it, and is replaced if the factory runs
  // again.
  estacao = std::make_unique<station::StationController>(visao, dm.Database(), [this](const auto&, const auto&) {
    auto link = std::make_unique<peripherals::ReplayScaleLink>();
    balanca = link.get();
    return link;
  });
  estacao->Open();
  estacao->Show();
  estacao->StartReading();
  // A message or dialog during start-up counts as a failure even if reading began.
  if (!estacao->IsReading() || !visao.told.empty() || !dialogos.shown.empty())
    throw std::runtime_error("the station did not start: " + UltimoDito());
}

BenchStation::~BenchStation() {
  // Destroyed while dialogos is still the current dialog target.
  estacao.reset();
  ui::SetCurrent(nullptr);
}

void BenchStation::Pesa(double kg, bool estavel) {
  char buf[32];
  // Scaling by 10 turns the decimal into a digit: a stable 123.4 kg goes out as E0001234 after the
  // STX.
  std::snprintf(buf, sizeof buf, "\x02%c%07.0f kg\r\n", estavel ? 'E' : 'O', kg * 10);
  balanca->Play(buf);
}

void BenchStation::Arma() {
  for (int i = 0; i < 20 && !estacao->IsArmed(); ++i) Pesa(0.0, true);
  if (!estacao->IsArmed()) throw std::runtime_error("the station did not arm on an empty scale");
}

void BenchStation::RefazFila() {
  // carcaca_pesagem goes last because this update and the next delete find their rows through its
  // nome_terminal.
  db::Query(direta, R"(
UPDATE orvex_pec.registro_abate SET data_pesagem_banda_a = NULL, data_pesagem_banda_b = NULL, id_carcaca_pesagem = NULL
 WHERE id_carcaca_pesagem IN (SELECT id_carcaca_pesagem FROM orvex_pec.carcaca_pesagem WHERE nome_terminal = :estacao))")
      .Bind("estacao", estacao_)
      .ExecSQL();
  db::Query(direta, R"(
DELETE FROM orvex_pec.carcaca_pesagem_log_balanca
 WHERE id_carcaca_pesagem IN (SELECT id_carcaca_pesagem FROM orvex_pec.carcaca_pesagem WHERE nome_terminal = :estacao))")
      .Bind("estacao", estacao_)
      .ExecSQL();
  db::Query(direta, "DELETE FROM orvex_pec.carcaca_pesagem WHERE nome_terminal = :estacao").Bind("estacao", estacao_).ExecSQL();
  estacao->RefreshQueue();
}

std::string BenchStation::Falha(int confirmacoesAntes) const {
  if (visao.confirmations == confirmacoesAntes + 1 && visao.told.empty() && dialogos.shown.empty()) return {};
  return UltimoDito();
}

std::string BenchStation::UltimoDito() const {
  // A message wins over a dialog, and a dialog over the status line.
  if (!visao.told.empty()) return visao.told.back();
  return dialogos.shown.empty() ? visao.status : dialogos.shown.back().text;
}

void BenchStation::SemeiaEstacao(int empresa) {
  // One scale row per workstation, its key taken from the company's code.
  db::Query(direta, R"(
INSERT INTO orvex_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (9001, 'Genérica', 'G') ON CONFLICT DO NOTHING)")
      .ExecSQL();
  // Items go before their parent row. The key depends on the company alone (company 1 gives 9001),
  // so seeding another terminal of that company replaces the previous one.
  db::Query(direta, "DELETE FROM orvex_pcp.parametro_balanca_item WHERE id_parametro_balanca = :id").Bind("id", 9000 + empresa).ExecSQL();
  db::Query(direta, "DELETE FROM orvex_pcp.parametro_balanca WHERE id_parametro_balanca = :id").Bind("id", 9000 + empresa).ExecSQL();
  db::Query(direta, R"(
INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, id_balanca, porta, terminal_dif,
    numero_decimais, intervalo_peso, sleep, tamanho_string, inicio_string, posicoes_peso, posicoes_estab, caracter_estab,
    utiliza_estabilizacao_balanca)
  VALUES (:id, :empresa, :estacao, 9001, 'COM9', 0, 1, 1, 0, 7, 2, 2, 1, 'E', 1))")
      .Bind("id", 9000 + empresa)
      .Bind("empresa", empresa)
      .Bind("estacao", estacao_)
      .ExecSQL();
  db::Query(direta, R"(
INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao, comunicacao,
    tamanho_buffer, numero_decimais, intervalo_peso, sleep, tamanho_string, inicio_string, posicoes_peso, posicoes_estab,
    caracter_estab, utiliza_estabilizacao_balanca)
  VALUES (:id, :id, 9001, 1, 'S', 13, 1, 1, 0, 7, 2, 2, 1, 'E', 1))")
      .Bind("id", 9000 + empresa)
      .ExecSQL();
}

}  // namespace benchbase
