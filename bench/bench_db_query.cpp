// Round trip of a prepared, parameterised select through db::Query.
// Needs a running cluster: PA_BENCH_CONNINFO (default: the ./run cluster of this user).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/db/Query.h"

namespace {

// A set variable wins, even an empty one. The fallback gives `host` a directory path, which libpq
// takes as the folder of a Unix socket.
std::string ConnInfo() {
  if (const char* c = std::getenv("PA_BENCH_CONNINFO")) return c;
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base = state ? state : std::string(std::getenv("HOME")) + "/.local/state";
  return "host=" + base + "/pesagem-abate/pgcluster/socket dbname=orvex";
}

void BM_PreparedSelectRoundTrip(benchmark::State& state) {
  db::Connection conn("Data_Base");
  conn.OpenConnInfo(ConnInfo());
  db::Query q(conn, "select :id::integer + 1 as n, 'Pesagem' as nome from dual where :id >= 0");
  int64_t i = 0;
  // Read after connecting, so the trips that open the session stay out of the count.
  const auto before = conn.RoundTrips();
  for (auto _ : state) {
    // Ids count up from 0, so `:id >= 0` holds and a row comes back: id 0 gives n = 1.
    q.Bind("id", i++).Open();
    benchmark::DoNotOptimize(q.FieldByName("n").AsInteger());
  }
  // An average: 1001 trips over 1000 iterations would show 1.001.
  state.counters["round_trips_per_call"] =
      benchmark::Counter(static_cast<double>(conn.RoundTrips() - before) / static_cast<double>(state.iterations()));
  state.SetLabel("unix socket, prepared once");
}
BENCHMARK(BM_PreparedSelectRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
