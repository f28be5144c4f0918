// The traceability backlog after a long outage of the service: PA_BENCH_DRAIN_MESSAGES (2000)
// pending weights of one company, delivered by the station's sender to the service simulator
// behind a loopback proxy that adds PA_BENCH_DRAIN_RTT_MS (50) to every round trip, as the WAN
// link to the service does. Reports how long the backlog takes to drain, messages a second,
// requests, logins and new connections a message, and how often the station was told the backlog
// while it fell; fails when a weight reaches the service twice, not at all, or out of order.
// PA_BENCH_CONNINFO: the database (bench/run.sh loads it).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EcoTraceSim.h"
#include "LatencyProxy.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "traceability/TraceabilityOutbox.h"
#include "traceability/TraceabilitySender.h"
#include "traceability/WeightMessage.h"

namespace {

using Clock = std::chrono::steady_clock;

const ecotracesim::Credenciais kCredentials{"12345678000195", "balanca@frigorifico.com.br", "senha-da-bancada"};
constexpr int kCompany = 1;
const char* const kWeightPath = "/Ecotrace/AtualizaPeso";

int Environment(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

int64_t Count(db::Connection& c, const std::string& sql) { return db::Query(c, sql).One().Get<int64_t>("n"); }

// The company's ECOTRACE integration pointing at `url`, and nothing else named so.
void Register(db::Connection& c, const std::string& url) {
  db::Transaction tx(c);
  c.ExecuteSimple(
      "DELETE FROM orvex_mat.integracao_recurso WHERE id_integracao_api IN"
      " (SELECT id_integracao_api FROM orvex_mat.integracao_api WHERE upper(nome) = 'ECOTRACE');"
      "DELETE FROM orvex_mat.integracao_api WHERE upper(nome) = 'ECOTRACE'");
  db::Query(c, "UPDATE orvex_fis.empresa SET cgc = '12.345.678/0001-95' WHERE codigo_empresa = :empresa")
      .Bind("empresa", kCompany)
      .ExecSQL();
  db::Query(c, "INSERT INTO orvex_mat.integracao_api VALUES (950, 'ECOTRACE', :u, :s, :url)")
      .Bind("u", kCredentials.email)
      .Bind("s", kCredentials.password)
      .Bind("url", url)
      .ExecSQL();
  int id = 9500;
  for (const char* name : {"AtualizaPeso", "AtualizaPesoResgate", "CancelaPeso"})
    db::Query(c, "INSERT INTO orvex_mat.integracao_recurso VALUES (:id, 950, :nome, :ep)")
        .Bind("id", id++)
        .Bind("nome", name)
        .Bind("ep", url + "/Ecotrace/" + name)
        .ExecSQL();
  tx.Commit();
}

// `n` pending weights of the company, as a four-hour outage at two lines leaves them; returns the
// bodies the service must receive, in order.
std::vector<std::string> Seed(db::Connection& c, int n) {
  const db::Date day = db::Query(c, "SELECT current_date AS dia").One().Get<db::Date>("dia");
  std::vector<std::string> bodies;
  db::Transaction tx(c);
  db::Query(c, "DELETE FROM orvex_mat.integracao_saida WHERE empresa = :empresa").Bind("empresa", kCompany).ExecSQL();
  c.ExecuteSimple("DELETE FROM orvex_mat.integracao_log");
  traceability::TraceabilityOutbox outbox(c, kCompany);
  for (int i = 0; i < n; ++i) {
    const traceability::WeightMessage m{"9001-" + std::to_string(1 + i / 400), 1 + i % 2, 1 + i / 2, day, 120.0 + (i % 97) * 1.25};
    outbox.Add(traceability::OutboxOperation::Weight, m, db::Value(), i % 4 < 2 ? "LINHA01" : "LINHA02");
    bodies.push_back(traceability::WeightUpdateJson(m));
  }
  tx.Commit();
  return bodies;
}

void BM_Drain(benchmark::State& state) {
  const char* conninfo = std::getenv("PA_BENCH_CONNINFO");
  if (!conninfo) return state.SkipWithError("PA_BENCH_CONNINFO is not set (bench/run.sh sets it)");
  const int messages = Environment("PA_BENCH_DRAIN_MESSAGES", 2000);
  const auto rtt = std::chrono::milliseconds(Environment("PA_BENCH_DRAIN_RTT_MS", 50));
  const auto limit = std::chrono::minutes(15);

  db::Connection direct{"bench"};
  direct.OpenConnInfo(conninfo);
  ecotracesim::EcoTraceSim service{kCredentials};
  const int servicePort = service.Start();
  benchbase::LatencyProxy wan(benchbase::LatencyProxy::LoopbackPort{servicePort}, rtt);
  Register(direct, "http://127.0.0.1:" + std::to_string(wan.Port()));

  std::mutex mutex;
  std::vector<std::string> taken;  // weights the service answered 200, in the order it answered
  service.SetAnswered([&](const ecotracesim::Recebido& r, int status, const std::string&) {
    if (status != 200 || r.path != kWeightPath) return;
    std::lock_guard lock(mutex);
    taken.push_back(r.body);
  });

  double seconds = 0;
  size_t requests = 0, logins = 0, connections = 0;
  int updates = 0;
  for (auto _ : state) {
    const std::vector<std::string> expected = Seed(direct, messages);
    {
      std::lock_guard lock(mutex);
      taken.clear();
    }
    service.ClearReceived();
    const size_t connectionsBefore = service.Connections();
    traceability::TraceabilitySender sender({{"dbname", conninfo}, {"DEFAULT COMPANY", std::to_string(kCompany)}}, kCompany);
    std::atomic<int> told{0};
    // What the station's window would be told: the pending count while the backlog falls.
    QObject::connect(
        &sender, &traceability::TraceabilitySender::BacklogChanged, &sender, [&](const traceability::OutboxBacklog&) { ++told; },
        Qt::DirectConnection);
    const auto start = Clock::now();
    sender.Start();
    while (sender.Delivered() < static_cast<uint64_t>(messages) && Clock::now() - start < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sender.Stop();
    state.SetIterationTime(seconds);

    for (const auto& r : service.Received()) logins += r.path == "/Ecotrace/Autenticacao" ? 1 : 0;
    requests = service.ReceivedCount();
    connections = service.Connections() - connectionsBefore;
    updates = told;
    const int64_t sent = Count(direct, "SELECT count(*) AS n FROM orvex_mat.integracao_saida WHERE situacao = 'ENVIADO'");
    std::lock_guard lock(mutex);
    if (sent != messages || taken != expected)
      return state.SkipWithError(("not every weight once and in order: " + std::to_string(sent) + " of " + std::to_string(messages) +
                                  " marked sent, " + std::to_string(taken.size()) + " taken by the service")
                                     .c_str());
  }
  state.counters["messages"] = messages;
  state.counters["rtt_ms"] = static_cast<double>(rtt.count());
  state.counters["drain_s"] = seconds;
  state.counters["msgs_per_s"] = messages / seconds;
  state.counters["ms_per_msg"] = seconds * 1000 / messages;
  state.counters["requests_per_msg"] = static_cast<double>(requests) / messages;
  state.counters["logins"] = static_cast<double>(logins);
  state.counters["connections"] = static_cast<double>(connections);
  state.counters["backlog_told"] = updates;
}
BENCHMARK(BM_Drain)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
