// A station that opens at once: the real host (pesagem-host, modeless, offscreen) started against
// the loaded database, the demo workstation's scale a scale-sim on loopback TCP playing a swinging
// carcass; the host presses "Iniciar Pesagem" as soon as it can (PESAGEM_REPORT_START) and says
// when the window and then the first weight from the scale are painted. Timed from the host's
// start to each of those lines; p50 / p95 over the starts.
// PA_BENCH_CONNINFO: the loaded database. PA_BENCH_STARTS: host starts (20).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "BenchStation.h"

namespace {

using benchbase::Amostras;
using benchbase::Clock;
using benchbase::Segundos;

QString Built(const char* relative) { return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../" + relative); }

// Waits for a line starting with `prefix` on the process's channel; the rest of the line.
QString WaitForLine(QProcess& p, const QString& prefix, int timeoutMs = 20000) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < until) {
    while (p.canReadLine()) {
      const QString line = QString::fromUtf8(p.readLine()).trimmed();
      if (line.startsWith(prefix)) return line.mid(prefix.size());
    }
    if (p.state() == QProcess::NotRunning) break;
    p.waitForReadyRead(100);
  }
  throw std::runtime_error("no line \"" + prefix.toStdString() + "\" from " + p.program().toStdString());
}

// The demo workstation BALANCA01 with its scale on `port`.
void SeedWorkstation(const std::string& conninfo, quint16 port) {
  QProcess psql;
  psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  psql.start("psql",
             {QString::fromStdString(conninfo), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-v", "porta_balanca=" + QString::number(port), "-v",
              "impressora=127.0.0.1:9", "-v", "url_ecotrace=http://127.0.0.1:9", "-f", PA_SOURCE_DIR "/db/demo/estacao_demo.sql"});
  psql.waitForFinished(-1);
  if (psql.exitCode() != 0) throw std::runtime_error("db/demo/estacao_demo.sql failed");
}

void BM_AberturaDaEstacao(benchmark::State& state) {
  const std::string conninfo = std::getenv("PA_BENCH_CONNINFO");
  QProcess balanca;
  balanca.start(Built("tools/scale-sim/scale-sim"), {"--tcp", "0", "--script", "~150.0x200"});
  const QString escuta = WaitForLine(balanca, "scale-sim: listening on ");
  SeedWorkstation(conninfo, static_cast<quint16>(escuta.section(':', -1).toUInt()));
  QTemporaryDir estado;  // the station's journal, away from the user's own
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("PESAGEM_REPORT_START", "1");
  env.insert("ClientName", "BALANCA01");
  env.insert("XDG_STATE_HOME", estado.path());
  env.insert("PESAGEM_ABATE_JOURNAL_FOLDER", estado.path() + "/terminal");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  Amostras janela, peso;
  for (auto _ : state) {
    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    const auto inicio = Clock::now();
    host.start(Built("host/pesagem-host"), {"--db", QString::fromStdString(conninfo), "--modeless"});
    WaitForLine(host, "pesagem-host: window shown");
    janela.Junta(Segundos(inicio));
    WaitForLine(host, "pesagem-host: live weight shown");
    peso.Junta(Segundos(inicio));
    state.SetIterationTime(Segundos(inicio));
    host.terminate();
    host.waitForFinished(-1);
  }
  balanca.kill();
  balanca.waitForFinished(-1);
  state.counters["window_p50_ms"] = janela.Percentil(50);
  state.counters["window_p95_ms"] = janela.Percentil(95);
  state.counters["live_weight_p50_ms"] = peso.Percentil(50);
  state.counters["live_weight_p95_ms"] = peso.Percentil(95);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (!std::getenv("PA_BENCH_CONNINFO")) {
    std::fprintf(stderr, "bench_startup: PA_BENCH_CONNINFO is not set (bench/run.sh sets it)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* starts = std::getenv("PA_BENCH_STARTS");
  benchmark::RegisterBenchmark("BM_AberturaDaEstacao", BM_AberturaDaEstacao)
      ->Iterations(starts && std::atoi(starts) > 0 ? std::atoi(starts) : 20)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "bench_startup: %s\n", ex.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
