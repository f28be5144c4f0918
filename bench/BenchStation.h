#pragma once
// A weighing station driven as the line drives it, for the benchmarks: the controller of one
// workstation, its scale a replay link the bench plays generic frames into, its window reduced to
// what the bench looks at.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "LatencyProxy.h"
#include "peripherals/ReplayScaleLink.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "session/SharedSession.h"
#include "station/StationController.h"
#include "station/StationView.h"

namespace benchbase {

using Clock = std::chrono::steady_clock;
double Segundos(Clock::time_point desde, Clock::time_point ate = Clock::now());

// Times of single runs, for the percentiles a median hides.
struct Amostras {
  std::vector<double> ms;
  void Junta(double segundos) { ms.push_back(segundos * 1000); }
  double Percentil(double p) const;
  void Conta(benchmark::State& state, const std::string& nome) const;
};

// The window's side, reduced to the last status text and the messages told (to tell a failed
// recording), the confirmation sounds, the queue shown, and the moment the operator is told the
// weight is confirmed (right after the commit).
struct BenchView : station::StationView {
  std::string status;
  std::vector<std::string> told;
  int confirmations = 0;
  int queueRows = 0;
  Clock::time_point confirmedAt;
  void ShowStatus(const std::string& t, bool) override;
  void Tell(const std::string& t, ui::Icon) override { told.push_back(t); }
  void Ask(const std::string&, std::function<void(bool)> answer) override { answer(false); }
  // A pause of the harness between runs is a gap in the scale's texts: the operator names the half
  // on the scale, which is the queue's next.
  void Choose(const std::string&, const std::vector<std::string>&, std::function<void(std::optional<size_t>)> answer) override {
    answer(0);
  }
  void Sound(bool error) override { confirmations += error ? 0 : 1; }
  void ShowBacklog(const std::string&, bool) override {}
  void ShowKept(const std::string&, const std::vector<station::HalfKey>&) override {}
  void ShowWeight(const std::string&, const std::string&) override {}
  void ShowWeightColour(station::WeightColour) override {}
  void ShowReading(bool) override {}
  void ShowQueue(const db::DataSet& q) override;
  void ShowWeighed(const db::DataSet&) override {}
  void ShowLotHeader(const db::DataSet&, const std::string&) override {}
  void ShowSummary(const station::LotSummary&) override {}
  void ShowPanels(const station::SummaryPanels&) override {}
  void ShowHighlight(bool) override {}
  void SuspendWeighedGrid(bool) override {}
  void PaintNow() override {}
  void Close() override {}
};

// The station of workstation `terminal` of `empresa` (generic scale frames played through a replay
// scale link), opened and reading. PA_BENCH_CONNINFO names the loaded database;
// PA_BENCH_LATENCY_US=N puts a loopback proxy adding N µs to every round trip between the station
// and the server (the seeding still goes directly).
class BenchStation {
 public:
  explicit BenchStation(const std::string& terminal = "BENCH01", int empresa = 1);
  ~BenchStation();

  db::Connection& Conexao() { return dm.Database(); }
  // Seeding, trimming and plans: not through the proxy.
  db::Connection& Direta() { return direta; }

  // One generic frame (STX, 'E' stable / 'O' moving, 7 digits with one decimal, " kg\r\n").
  void Pesa(double kg, bool estavel);
  // Empty-scale texts until the station is armed: a serial scale's first texts after a recording
  // are skipped (they may still be the half just recorded).
  void Arma();
  // Gives back to the queue every half this workstation recorded.
  void RefazFila();
  // The trimming above rewrites hundreds of rows; the dead versions would weigh on the queue's
  // index scan until autovacuum passes, which a plant's server does between such changes.
  void Vacuum() { direta.ExecuteSimple("VACUUM (ANALYZE) orvex_pec.registro_abate"); }
  // The text of what went wrong with the last recording, empty when it was recorded (one
  // confirmation sound more than `confirmacoesAntes` and no message to the operator).
  std::string Falha(int confirmacoesAntes) const;

  db::Connection direta{"bench"};
  std::unique_ptr<LatencyProxy> proxy;
  session::SharedSession dm;
  ui::RecordingDialogs dialogos;
  BenchView visao;
  std::unique_ptr<station::StationController> estacao;
  peripherals::ReplayScaleLink* balanca = nullptr;

 private:
  void SemeiaEstacao(int empresa);
  // What the station last told the operator, in a message or on the status line.
  std::string UltimoDito() const;

  std::string estacao_;
};

}  // namespace benchbase
