// Many stations, one server: 1, 4 and 16 weighing stations recording at once, each its own
// process and workstation with a queue of its own (company 100 + k, bench/stations_seed.sql),
// each at five times line pace (a half every second), against the server bench/run.sh loads
// with years of history. Per station count: p50 / p99 of stable text → committed and of the whole
// recording over every station's recordings, the recordings an operator was told had failed, and
// the server's CPU (every process of the cluster, those that ended included) per recording.
// PA_BENCH_CONNINFO: the loaded database (the cluster's owner, to find its processes).
// PA_BENCH_RECORDINGS: recordings per station (120); PA_BENCH_PACE_MS: between them (1000).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchStation.h"
#include "platform/db/Query.h"

namespace {

using benchbase::Amostras;
using benchbase::BenchStation;
using benchbase::Clock;
using benchbase::Segundos;

int Ambiente(const char* nome, int padrao) {
  const char* v = std::getenv(nome);
  return v && std::atoi(v) > 0 ? std::atoi(v) : padrao;
}

// Lets the station's timers run (the queue's refresh) until `ate`, as the line's pace leaves it.
void EsperaAte(Clock::time_point ate) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ate - Clock::now()).count();
  if (ms <= 0) return;
  QEventLoop espera;
  QTimer::singleShot(static_cast<int>(ms), &espera, &QEventLoop::quit);
  espera.exec();
}

// One station (child process): its recordings as "committed_ms whole_ms" lines on standard
// output, a failed one as "falha <what the operator was told>".
int Estacao(int k, int estacoes) {
  char nome[16];
  std::snprintf(nome, sizeof nome, "ESTACAO%02d", k);
  BenchStation b(nome, 100 + k);
  const int gravacoes = Ambiente("PA_BENCH_RECORDINGS", 120);
  const auto ritmo = std::chrono::milliseconds(Ambiente("PA_BENCH_PACE_MS", 1000));
  // Stations of a plant are not in step: each starts its own share of the pace later.
  auto proxima = Clock::now() + ritmo * (k - 1) / estacoes;
  for (int i = 0; i < gravacoes; ++i) {
    EsperaAte(proxima);
    proxima += ritmo;
    b.Arma();
    const int confirmacoes = b.visao.confirmations;
    const auto inicio = Clock::now();
    b.Pesa(253.0, true);
    const auto fim = Clock::now();
    if (const std::string falha = b.Falha(confirmacoes); !falha.empty()) {
      std::printf("falha %s\n", falha.c_str());
      b.visao.told.clear();
      b.dialogos.shown.clear();
      if (!b.estacao->IsReading()) b.estacao->StartReading();
      continue;
    }
    std::printf("%.3f %.3f\n", Segundos(inicio, b.visao.confirmedAt) * 1000, Segundos(inicio, fim) * 1000);
  }
  std::fflush(stdout);
  return 0;
}

// CPU seconds the server has used so far: the postmaster with the children it has reaped, and
// the children still running.
double CpuDoServidor(db::Connection& c) {
  db::Query q(c, "SELECT setting FROM pg_settings WHERE name = 'data_directory'");
  q.Open();
  std::ifstream pidFile(q.FieldByName("setting").AsString() + "/postmaster.pid");
  long postmaster = 0;
  pidFile >> postmaster;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  QProcess ps;
  ps.start("ps", {"-e", "-o", "pid=,ppid="});
  ps.waitForFinished(-1);
  std::istringstream linhas(ps.readAllStandardOutput().toStdString());
  long pid = 0, ppid = 0;
  while (linhas >> pid >> ppid) {
    if (pid != postmaster && ppid != postmaster) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string texto((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto fecha = texto.rfind(')');
    if (fecha == std::string::npos) continue;
    std::istringstream campos(texto.substr(fecha + 2));
    std::vector<std::string> f((std::istream_iterator<std::string>(campos)), std::istream_iterator<std::string>());
    // Fields 14-17 of stat (utime, stime, cutime, cstime) are 11-14 after the name.
    if (f.size() < 15) continue;
    total += std::stod(f[11]) + std::stod(f[12]);
    if (pid == postmaster) total += std::stod(f[13]) + std::stod(f[14]);
  }
  return total / tick;
}

void BM_Estacoes(benchmark::State& state) {
  const int estacoes = static_cast<int>(state.range(0));
  db::Connection direta("bench");
  direta.OpenConnInfo(std::getenv("PA_BENCH_CONNINFO"));
  Amostras confirmedAt, total;
  int falhas = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double cpuAntes = CpuDoServidor(direta);
    const auto inicio = Clock::now();
    QTemporaryDir estado;  // the stations' journals, away from the user's own
    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int k = 1; k <= estacoes; ++k) {
      auto p = std::make_unique<QProcess>();
      auto env = QProcessEnvironment::systemEnvironment();
      env.insert("PA_BENCH_STATION", QString::number(k));
      env.insert("PA_BENCH_STATIONS", QString::number(estacoes));
      env.insert("XDG_STATE_HOME", estado.path());
      env.insert("PESAGEM_ABATE_JOURNAL_FOLDER", estado.path() + "/terminal");
      p->setProcessEnvironment(env);
      p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      p->start(QCoreApplication::applicationFilePath(), {});
      filhos.push_back(std::move(p));
    }
    for (auto& p : filhos) {
      p->waitForFinished(-1);
      std::istringstream linhas(p->readAllStandardOutput().toStdString());
      for (std::string linha; std::getline(linhas, linha);) {
        double c = 0, t = 0;
        if (std::sscanf(linha.c_str(), "%lf %lf", &c, &t) == 2) {
          confirmedAt.ms.push_back(c);
          total.ms.push_back(t);
        } else if (linha.rfind("falha ", 0) == 0) {
          ++falhas;
          std::fprintf(stderr, "station told the operator: %s\n", linha.c_str() + 6);
        }
      }
      if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) state.SkipWithError("a station did not finish");
    }
    state.SetIterationTime(Segundos(inicio));
    cpu = CpuDoServidor(direta) - cpuAntes;
  }
  confirmedAt.Conta(state, "confirmed");
  total.Conta(state, "recording");
  state.counters["recordings"] = static_cast<double>(total.ms.size());
  state.counters["failures"] = falhas;
  state.counters["server_cpu_ms_per_recording"] = total.ms.empty() ? 0 : cpu * 1000 / static_cast<double>(total.ms.size());
}
BENCHMARK(BM_Estacoes)->ArgName("stations")->Arg(1)->Arg(4)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  try {
    if (const char* k = std::getenv("PA_BENCH_STATION")) return Estacao(std::atoi(k), Ambiente("PA_BENCH_STATIONS", 1));
    if (!std::getenv("PA_BENCH_CONNINFO")) throw std::runtime_error("PA_BENCH_CONNINFO is not set (bench/run.sh sets it)");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "bench_stations: %s\n", ex.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
