// pesagem-day: a slaughter day on the line, accelerated. The real station window (as the module's
// factory builds it, on the offscreen platform) records the halves a scale-sim plays over TCP,
// sends their weights to ecotrace-sim and prints their labels on printer-sink, on a private
// PostgreSQL cluster, while the rig breaks things on a schedule: the database restarted and its
// connections killed, the scale dropped, the service hanging and refusing, the printer gone.
//
//   pesagem-day [--scenario day] [--halves 800] [--speed 5] [--work DIR] [--json FILE] [--check]
//               [--operator]
//
// Scenarios: day (the whole schedule), db-restart, scale-drop, scale-drop-leaving, half-unseen,
// screen-stall, late-answer, service-hang, service-misbehaving, service-lossy, host-killed,
// closed-station, two-stations (one fault each, on a few halves). --check exits 1 when a figure that must
// be zero is not (recorded twice, missed, out of order, messages left pending, messages the operator had to answer). --operator restarts
// the reading the way an operator would when the station stopped it, and counts each restart (to measure a station that does not come back
// by itself).
#include <libpq-fe.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "DayReport.h"
#include "DayRig.h"
#include "StationProbe.h"
#include "module/Lifecycle.h"
#include "peripherals/ScaleLinks.h"
#include "platform/config/Settings.h"
#include "platform/ui/ExceptionHandler.h"
#include "session/SharedSession.h"
#include "ui/StationWindow.h"

namespace {

using namespace std::chrono_literals;
using day::DayRig;

constexpr int kRate = 20;            // scale frames a second
constexpr double kFirstGross = 120;  // each half weighs 0.1 kg more than the one before: a weight names its half

// A fault or an action of the rig, done in the gap after half `after` (0: before the first).
struct Event {
  int after = 0;
  std::string name;
  std::function<void()> action;
};

struct Plan {
  int halves = 0;
  double speed = 5;
  std::map<int, int> gapMs;    // a longer gap after half k, for a fault to happen in
  std::map<int, int> emptyMs;  // a shorter empty scale before half k, for a fault to cover
  std::vector<Event> events;
  bool secondStation = false;
  bool closeAndReopen = false;
  bool lateAnswers = false;  // the operator answers the new-half question after a whole half went by
};

// Per half an empty scale, the carcass swinging, then settled, for one period of the line (4.5
// to 7.2 s, divided by the speed), in scale frames.
struct HalfFrames {
  int empty = 0, swing = 0, settled = 0;
};
constexpr unsigned kFirstScaleSeed = 42;

std::vector<HalfFrames> Frames(const Plan& plan, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> period(4.5, 7.2);
  std::vector<HalfFrames> halves;
  for (int i = 1; i <= plan.halves; ++i) {
    const int frames = static_cast<int>(std::lround(period(random) / plan.speed * kRate));
    const int empty = std::max(3, frames * 35 / 100), swing = std::max(2, frames * 25 / 100);
    const auto shorter = plan.emptyMs.find(i);
    halves.push_back({shorter != plan.emptyMs.end() ? shorter->second * kRate / 1000 : empty, swing, std::max(3, frames - empty - swing)});
  }
  return halves;
}

// The scale's script.
std::string Script(const Plan& plan, double firstGross, double leadSeconds, unsigned seed) {
  std::string s = "0x" + std::to_string(static_cast<int>(leadSeconds * kRate) + 1);
  const std::vector<HalfFrames> frames = Frames(plan, seed);
  for (int i = 1; i <= plan.halves; ++i) {
    const auto [empty, swing, settled] = frames[i - 1];
    char weight[32];
    std::snprintf(weight, sizeof weight, "%.1f", firstGross + 0.1 * (i - 1));
    s += ",0x" + std::to_string(empty) + ",~" + weight + "x" + std::to_string(swing) + "," + weight + "x" + std::to_string(settled);
    if (auto g = plan.gapMs.find(i); g != plan.gapMs.end()) s += ",0x" + std::to_string(g->second * kRate / 1000);
  }
  return s + ",0x" + std::to_string(2 * kRate);
}

// The session rows the plant's host writes before handing its connection to the module.
PGconn* HostConnection(const std::string& conninfo) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
  PQclear(PQexec(c, "begin"));
  int order = 0;
  auto row = [&](const std::string& name, const std::string& value) {
    const std::string n = std::to_string(++order);
    const char* params[] = {name.c_str(), value.c_str(), n.c_str()};
    PQclear(PQexecParams(c, "insert into orvex.orvex_session(name, c_value, n_value) values ($1, $2, $3)", 3, nullptr, params, nullptr,
                         nullptr, 0));
  };
  PQconninfoOption* options = PQconninfo(c);
  for (PQconninfoOption* o = options; o && o->keyword; ++o)
    if (o->val && *o->val) row(std::string("*BDE*") + o->keyword, o->val);
  PQconninfoFree(options);
  row("LANGUAGE", "1");
  row("DEFAULT COMPANY", "1");
  return c;
}

class DayRun {
 public:
  DayRun(DayRig& rig, Plan plan, bool operatorMode) : rig_(rig), plan_(std::move(plan)), operator_(operatorMode) {}

  // Runs the plan; returns the figures.
  day::DayFigures Run(int deliveryBoundSeconds) {
    rig_.StartDatabase();
    rig_.StartSimulators(Script(plan_, kFirstGross, 0.5, kFirstScaleSeed), kRate,
                         [this](const std::string& line) { Announced(line, false); });
    rig_.Seed(plan_.halves + 4);
    if (plan_.secondStation) {
      Plan second = plan_;
      second.gapMs.clear();
      rig_.StartSecondLine(
          Script(second, SecondLineGross(), 0.5 + 1.0 / plan_.speed * 3, 7), kRate,
          [this](const std::string& line) { Announced(line, true); }, plan_.halves + 4, kSecondLineSequence);
    }
    ui::SetCurrent(&probe_);
    // Asked whether the weight on the scale is a new half, the operator looks: it is, unless that
    // weight is recorded already (the half just recorded still hangs).
    probe_.SetQuestionAnswer([this](const std::string& question) {
      if (plan_.lateAnswers) std::this_thread::sleep_for(WholeHalf());  // the operator was elsewhere
      const auto kg = question.find(" kg");
      const auto from = question.rfind(' ', kg - 1);
      if (kg == std::string::npos || from == std::string::npos) return ui::Answer::Yes;
      const std::string weight = question.substr(from + 1, kg - from - 1);
      try {
        const auto rows = rig_.Query("SELECT count(*) FROM orvex_pec.carcaca_pesagem WHERE peso1 = " + weight + " OR peso2 = " + weight);
        return rows[0][0] == "0" ? ui::Answer::Yes : ui::Answer::No;
      } catch (const std::exception&) {
        return ui::Answer::No;
      }
    });
    // Asked which half is on the scale, the operator reads the carcass's tag: here a weight names
    // its half (see the truth below).
    probe_.SetChooser([this](const std::string& question, const std::vector<std::string>& options) -> std::optional<size_t> {
      const auto kg = question.find(" kg");
      const auto from = question.rfind(' ', kg - 1);
      if (kg == std::string::npos || from == std::string::npos) return std::nullopt;
      const auto [sequencia, banda] = HalfOf(std::stod(question.substr(from + 1, kg - from - 1)));
      const std::string tag = "sequência " + std::to_string(sequencia) + " banda " + (banda == 1 ? "A" : "B");
      for (size_t i = 0; i < options.size(); ++i)
        if (options[i].rfind(tag, 0) == 0) return i;
      return std::nullopt;
    });
    module::SetStationFactory([this] {
      return new ui::StationWindow(module::OpenStationConnection(), [this](const auto& parameters, const auto& port) {
        return std::make_unique<day::TimedScaleLink>(peripherals::MakeScaleLink(parameters, port), probe_);
      });
    });
    module::Load();
    PGconn* host = HostConnection(rig_.ConnInfo());
    module::SyncDatabase(host);
    PQclear(PQexec(host, "commit"));
    // The error dialog the module shows for an escaping failure, read and closed at once.
    ui::SetExceptionHandler(
        [this](const std::exception_ptr& e) { probe_.Message(ui::ExceptionText(e), ui::Icon::Error, ui::Buttons::Ok, "Erro"); });
    stations_.push_back(OpenStation("BALANCA01", true));
    if (plan_.secondStation) stations_.push_back(OpenStation("BALANCA02", true));

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [this] { Watch(); });
    watch.start(50);
    std::thread driver([this, deliveryBoundSeconds] { Drive(deliveryBoundSeconds); });
    QApplication::exec();
    driver.join();
    const day::TrueWeight truth = [this](int sequencia, int banda) -> std::optional<std::string> {
      const bool second = sequencia > kSecondLineSequence;
      const int k = 2 * (sequencia - (second ? kSecondLineSequence : 0) - 1) + banda;
      return day::WeightKey((second ? SecondLineGross() : kFirstGross) + 0.1 * (k - 1) - day::kTara);
    };
    const double residentAtEnd = day::ResidentMegabytes();
    const auto tagOf = [this](double net) {
      const auto [sequencia, banda] = HalfOf(net);
      return std::to_string(sequencia) + (banda == 1 ? "A" : "B");
    };
    auto figures = day::Collect(rig_, Presented(), probe_, operatorRestarts_, truth, tagOf);
    figures.residentAtHalfMb = residentAtHalf_;
    figures.residentAtEndMb = residentAtEnd;
    module::Release();
    PQfinish(host);
    return figures;
  }

  const day::StationProbe& Probe() const { return probe_; }

 private:
  // Each scale weighs its line's queue: its k-th half is the line's k-th (animal (k+1)/2, A then
  // B) and weighs the line's first gross weight + 0.1 (k-1). Line 2's animals are numbered after
  // kSecondLineSequence and weigh from SecondLineGross() on.
  static constexpr int kSecondLineSequence = 1000;
  // Longer than a half takes to come, rest and leave (its period is 4.5 to 7.2 s at line pace).
  std::chrono::milliseconds WholeHalf() const { return std::chrono::milliseconds(static_cast<int>(1000 * 1.6 * 7.2 / plan_.speed)); }
  double SecondLineGross() const { return kFirstGross + 0.1 * plan_.halves + 10; }
  // The half a net weight names: (sequencia, banda 1 A / 2 B).
  std::pair<int, int> HalfOf(double net) const {
    const double gross = net + day::kTara;
    const bool second = plan_.secondStation && gross >= SecondLineGross() - 0.05;
    const int k = static_cast<int>(std::lround((gross - (second ? SecondLineGross() : kFirstGross)) / 0.1)) + 1;
    return {(k + 1) / 2 + (second ? kSecondLineSequence : 0), k % 2 ? 1 : 2};
  }

  QDialog* OpenStation(const char* terminal, bool read) {
    setenv("ClientName", terminal, 1);
    module::OpenStation(false);
    QDialog* w = module::CurrentStation();
    if (!w) throw std::runtime_error("the station did not open");
    if (read) w->findChild<QPushButton*>("btnIniciarPesagem")->click();
    return w;
  }

  // On the user-interface thread: what the status line says, and the operator when asked for.
  void Watch() {
    for (QDialog* w : stations_) {
      if (!w || !w->isVisible()) continue;
      for (const char* line : {"lblMensagem", "lblPesagensGuardadas"})
        if (auto* status = w->findChild<QLabel*>(line)) probe_.SawStatus(status->text().toStdString());
      auto* station = static_cast<ui::StationWindow*>(w);
      if (operator_ && reading_ && !station->Controller().IsReading() && ++stoppedTicks_ > 20) {
        stoppedTicks_ = 0;
        ++operatorRestarts_;
        w->findChild<QPushButton*>("btnIniciarPesagem")->click();
      }
    }
  }

  void Announced(const std::string& line, bool second) {
    std::lock_guard lock(mutex_);
    if (line == "down") scaleAway_ = true;
    if (line == "up") scaleAway_ = false;
    if (line.starts_with("half ")) {
      presented_.push_back({std::stod(line.substr(line.rfind(' ') + 1)), scaleAway_ && !second});
      if (presented_.size() == day::kMemoryHalf) residentAtHalf_ = day::ResidentMegabytes();
    }
    if (!second) lines_.push_back(line);
    if (line == "end") ended_ += 1;
    changed_.notify_all();
  }

  std::vector<day::Presented> Presented() {
    std::lock_guard lock(mutex_);
    return presented_;
  }

  // Runs on a thread of its own: the user-interface thread belongs to the station.
  void Drive(int deliveryBoundSeconds) {
    try {
      Perform(0);
      rig_.Go();
      for (bool done = false; !done;) {
        std::string line;
        {
          std::unique_lock lock(mutex_);
          if (!changed_.wait_for(lock, 120s, [this] { return !lines_.empty(); })) throw std::runtime_error("the scale went quiet");
          line = lines_.front();
          lines_.pop_front();
        }
        if (line.starts_with("gap ")) Perform(std::stoi(line.substr(4)));
        done = line == "end";
      }
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 30s, [this] { return ended_ >= (plan_.secondStation ? 2 : 1); });
      }
      // The last recordings settle; then the messages the service missed have their time to arrive.
      const int expected = static_cast<int>(Presented().size());
      WaitUntil(15s, [&] {
        return std::stoi(rig_.Query("SELECT count(*) FROM orvex_pec.carcaca_pesagem c, LATERAL (VALUES (c.peso1), "
                                    "(c.peso2)) v(p) WHERE p > 0")[0][0]) >= expected;
      });
      if (rig_.TableExists("orvex_mat.integracao_saida"))
        WaitUntil(std::chrono::seconds(deliveryBoundSeconds), [&] { return day::PendingMessages(rig_) == 0; });
    } catch (const std::exception& e) {
      std::cerr << "pesagem-day: " << e.what() << "\n";
      failed_ = true;
    }
    reading_ = false;
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::quit(); }, Qt::QueuedConnection);
  }

  static void WaitUntil(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    for (const auto end = day::Clock::now() + limit; day::Clock::now() < end; std::this_thread::sleep_for(200ms)) {
      try {
        if (done()) return;
      } catch (const std::exception&) {  // the database may be away a moment longer
      }
    }
  }

  void Perform(int after) {
    for (const Event& e : plan_.events)
      if (e.after == after) {
        std::cout << "pesagem-day: " << probe_.Seconds() << " s, after half " << after << ": " << e.name << std::endl;
        e.action();
      }
  }

 public:
  // The actions of a plan, as events after a half.
  Event DatabaseRestart(int after) {
    return {after, "database restarted", [this] {
              probe_.SetFault("database", true);
              rig_.CrashDatabase();
              std::this_thread::sleep_for(1s);
              rig_.StartDatabaseAgain();
              probe_.ClearAfterNextRecording("database");
            }};
  }
  Event ConnectionsKilled(int after) {
    return {after, "connections killed", [this] {
              probe_.SetFault("connections killed", true);
              rig_.KillConnections();
              probe_.ClearAfterNextRecording("connections killed");
            }};
  }
  Event ScaleDropped(int after, int ms) {
    return {after, "scale dropped " + std::to_string(ms) + " ms", [this, ms] {
              probe_.SetFault("scale", true);
              rig_.DropScale(ms);
              std::this_thread::sleep_for(std::chrono::milliseconds(ms));
              probe_.ClearAfterNextRecording("scale");
            }};
  }
  // A whole half comes, rests and leaves while the scale's link is down: the station names none
  // of it, and the operator names the next half on its tag.
  Event HalfUnseen(int after) {
    return {after, "scale away while a whole half passes", [this] {
              probe_.SetFault("half unseen", true);
              rig_.DropScale(static_cast<int>(WholeHalf().count()));
              probe_.ClearAfterNextRecording("half unseen");
            }};
  }
  // The screen's thread stalls (a slow refresh, a printer time-out) while a whole half passes: the
  // scale's texts wait in the socket and arrive as one burst.
  Event ScreenStalled(int after) {
    return {after, "screen stalled while a whole half passes", [this] {
              probe_.SetFault("screen stalled", true);
              QMetaObject::invokeMethod(
                  qApp, [this] { std::this_thread::sleep_for(WholeHalf()); }, Qt::BlockingQueuedConnection);
              probe_.ClearAfterNextRecording("screen stalled");
            }};
  }
  // The link drops as half `after` + 1 is lifted off, before a frame of the empty scale goes out,
  // for `ms`.
  Event ScaleDroppedWhenEmpty(int after, int ms) {
    return {after, "scale to drop as the next half leaves", [this, ms] {
              probe_.SetFault("scale", true);
              rig_.DropScaleWhenEmpty(ms);
              probe_.ClearAfterNextRecording("scale");
            }};
  }
  // The link drops as a half is lifted off and is back as the next one hangs: the station never
  // sees the empty scale between them.
  Event ScaleDroppedAsAHalfLeaves(int after) {
    const int ms = static_cast<int>(1000 * 0.45 * 5.85 / plan_.speed);  // about the empty scale's time
    return {after, "scale dropped as a half leaves", [this, ms] {
              probe_.SetFault("scale", true);
              rig_.DropScale(ms);
              probe_.ClearAfterNextRecording("scale");
            }};
  }
  Event Service(int after, const std::string& mode) {
    return {after, "service " + mode, [this, mode] {
              probe_.SetFault("service hanging", mode == "hang");
              probe_.SetFault("service refusing", mode == "refuse");
              rig_.Service(mode);
            }};
  }
  Event Printer(int after, bool on) {
    return {after, on ? "printer back" : "printer gone", [this, on] {
              probe_.SetFault("printer gone", !on);
              rig_.Printer(on);
            }};
  }
  Event DatabaseDown(int after) {
    return {after, "database down", [this] {
              probe_.SetFault("database", true);
              rig_.CrashDatabase();
            }};
  }
  // The host dies with weights kept (its window is destroyed, never closed: what it held in memory
  // is gone, its journal on disk is what is left); the database comes back and the station is
  // opened again on the same terminal.
  Event HostKilledAndOpenedAgain(int after) {
    return {after, "host killed with weights kept; the database back; the station opened again", [this] {
              QMetaObject::invokeMethod(
                  qApp, [this] { delete stations_.front().data(); }, Qt::BlockingQueuedConnection);
              rig_.StartDatabaseAgain();
              QMetaObject::invokeMethod(
                  qApp, [this] { stations_.front() = OpenStation("BALANCA01", true); }, Qt::BlockingQueuedConnection);
              probe_.ClearAfterNextRecording("database");
            }};
  }
  Event CloseAndOpenAnother(int after) {
    return {after, "station closed; the service answers; another station opens", [this] {
              QMetaObject::invokeMethod(
                  qApp, [this] { stations_.front()->close(); }, Qt::BlockingQueuedConnection);
              rig_.Service("answer");
              QMetaObject::invokeMethod(
                  qApp, [this] { stations_.push_back(OpenStation("BALANCA01", false)); }, Qt::BlockingQueuedConnection);
            }};
  }
  Plan& MutablePlan() { return plan_; }
  bool Failed() const { return failed_; }

 private:
  DayRig& rig_;
  Plan plan_;
  bool operator_;
  day::StationProbe probe_;
  std::vector<QPointer<QDialog>> stations_;
  std::atomic<bool> reading_{true};
  std::atomic<bool> failed_{false};
  int stoppedTicks_ = 0;
  int operatorRestarts_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> lines_;
  std::vector<day::Presented> presented_;
  double residentAtHalf_ = 0;
  bool scaleAway_ = false;
  int ended_ = 0;
};

// The faults of a scenario, placed on its halves.
void Schedule(DayRun& run, const std::string& scenario) {
  Plan& p = run.MutablePlan();
  auto at = [&](double fraction) { return std::max(1, static_cast<int>(p.halves * fraction)); };
  if (scenario == "day") {
    // Faults that strike between two halves get a gap on the rail to strike in.
    const int restart1 = at(0.08), kill = at(0.30), drop = at(0.38), restart2 = at(0.78);
    p.gapMs[restart1] = p.gapMs[restart2] = 3000;
    p.gapMs[kill] = 1500;
    p.gapMs[drop] = 5000;
    const int down = at(0.64), killed = down + 2, leaving = at(0.94);
    p.gapMs[killed] = 4000;
    // The service's lost answers (taken, then answered late, never, or 504) are far enough apart
    // that no message meets two of them: each loss may cost a message one copy more, never two.
    p.events = {
        run.DatabaseRestart(restart1),         //
        run.Service(at(0.16), "hang"),         //
        run.Service(at(0.22), "answer"),       //
        run.Service(at(0.24), "late"),         //
        run.ConnectionsKilled(kill),           //
        run.Service(at(0.34), "mute"),         //
        run.ScaleDropped(drop, 3000),          //
        run.Service(at(0.42), "gateway"),      //
        run.Service(at(0.46), "refuse"),       //
        run.Service(at(0.54), "answer"),       //
        run.Service(at(0.56), "slow"),         //
        run.Service(at(0.60), "misbehave"),    //
        run.Printer(at(0.62), false),          //
        run.DatabaseDown(down),                //
        run.HostKilledAndOpenedAgain(killed),  //
        run.Printer(at(0.70), true),           //
        run.DatabaseRestart(restart2),         //
        run.Service(at(0.86), "hang"),         //
        run.Service(at(0.90), "answer"),       //
        run.ScaleDroppedAsAHalfLeaves(leaving),
    };
  } else if (scenario == "db-restart") {
    p.gapMs[3] = 3000;
    p.events = {run.DatabaseRestart(3)};
  } else if (scenario == "scale-drop") {
    p.gapMs[3] = 5000;
    p.events = {run.ScaleDropped(3, 3000)};
  } else if (scenario == "host-killed") {
    p.gapMs[5] = 4000;
    p.events = {run.DatabaseDown(3), run.HostKilledAndOpenedAgain(5)};
  } else if (scenario == "scale-drop-leaving") {
    p.events = {run.ScaleDroppedAsAHalfLeaves(3), run.ScaleDroppedAsAHalfLeaves(6)};
  } else if (scenario == "half-unseen") {
    p.events = {run.HalfUnseen(3)};
  } else if (scenario == "screen-stall") {
    p.events = {run.ScreenStalled(3)};
  } else if (scenario == "late-answer") {
    // The link drops as half 4 leaves, for the whole of a short empty scale, and is back (the
    // station reconnects 750 ms on) well before a gap that could hold a half: the station asks
    // whether the weight is a new half, and the answer comes after a whole half went by. Halves
    // follow, for the operator to name one.
    p.lateAnswers = true;
    p.emptyMs[5] = 500;
    p.events = {run.ScaleDroppedWhenEmpty(3, 600)};
  } else if (scenario == "service-lossy") {
    // The ways a service loses its answers after taking a message: too late, never, a gateway's 504.
    p.gapMs[p.halves] = 2000;
    p.events = {run.Service(1, "late"), run.Service(4, "mute"), run.Service(6, "gateway"), run.Service(p.halves, "answer")};
  } else if (scenario == "service-misbehaving") {
    p.events = {run.Service(1, "slow"), run.Service(4, "misbehave"), run.Service(7, "answer")};
  } else if (scenario == "service-hang") {
    p.events = {run.Service(2, "hang"), run.Service(6, "answer")};  // hangs through halves 3 to 6
  } else if (scenario == "closed-station") {
    p.gapMs[p.halves] = 3000;
    p.events = {run.Service(0, "refuse"), run.CloseAndOpenAnother(p.halves)};
  } else if (scenario == "two-stations") {
    p.secondStation = true;
    p.gapMs[p.halves] = 2000;
    p.events = {run.Service(0, "refuse"), run.Service(p.halves, "answer")};
  } else {
    throw std::invalid_argument("unknown scenario " + scenario);
  }
}

std::vector<std::string> Failures(const day::DayFigures& f, bool failed, const std::string& scenario, const day::StationProbe& probe) {
  std::vector<std::string> out;
  auto must = [&](bool ok, const std::string& what) {
    if (!ok) out.push_back(what);
  };
  must(!failed, "the run finished");
  must(f.presented > 0 && f.recorded > 0, "halves were weighed");
  must(f.recordedTwice == 0, "recorded twice 0");
  must(f.missed == 0, "missed 0");
  must(f.missedUnsaid == 0, "missed without a message 0");
  must(f.onWrongHalf == 0, "on a wrong half 0");
  // At least once, at most twice: a copy more only where a delivery's answer was lost to a fault.
  must(f.deliveredThrice == 0, "no message delivered three times");
  if (scenario != "day" && scenario != "host-killed" && scenario != "service-lossy")
    must(f.deliveredTwice == 0, "no message delivered twice");
  must(f.badBodies == 0, "every message with the body of its recorded half");
  must(f.pending == 0, "pending 0 once the service answers");
  must(f.otherMessages == 0, "no message for the operator but printing failures");
  must(f.operatorRestarts == 0, "no operator restarts");
  // Over a whole day the station's memory stays flat; a short run says too little to judge.
  if (f.presented >= 800)
    must(f.residentAtEndMb - f.residentAtHalfMb <= 10, "resident memory grows 10 MB at most from half 100 to the last");
  if (scenario == "scale-drop") must(probe.Statuses().count("Balança desconectada…") > 0, "the operator saw the scale was lost");
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A station closed on the schedule is not the end of the day: the driver ends the run.
  QApplication::setQuitOnLastWindowClosed(false);
  QCommandLineParser p;
  p.setApplicationDescription("A slaughter day on the line for the weighing station, accelerated, with faults on a schedule.");
  p.addHelpOption();
  p.addOptions({{"scenario",
                 "day, db-restart, scale-drop, scale-drop-leaving, half-unseen, screen-stall, late-answer, service-hang, "
                 "service-misbehaving, service-lossy, host-killed, closed-station, two-stations.",
                 "name", "day"},
                {"halves", "Halves the scale shows.", "n"},
                {"speed", "Times line pace (a half every 4.5-7.2 s).", "x", "5"},
                {"work", "Folder for the cluster, logs and labels.", "dir", "day-on-the-line"},
                {"json", "Write the report as JSON here.", "file"},
                {"delivery-bound", "Seconds the service's backlog may take once it answers.", "s", "120"},
                {"check", "Exit 1 when a figure that must be zero is not."},
                {"operator", "Restart the reading when the station stopped it, as an operator would."},
                {"source", "Source tree.", "dir", PA_SOURCE_DIR},
                {"tools", "Built simulators.", "dir", PA_TOOLS_DIR}});
  p.process(app);
  const std::string scenario = p.value("scenario").toStdString();
  const int halves = p.isSet("halves") ? p.value("halves").toInt() : scenario == "day" ? 800 : 8;
  try {
    // The station's journal lives in the run's own state folder, fresh for every run; its settings
    // are the run's too: at N times line pace an empty scale lasts N times shorter.
    const QString state = p.value("work") + "/state", config = p.value("work") + "/config";
    QDir(state).removeRecursively();
    qputenv("XDG_STATE_HOME", state.toLocal8Bit());
    qputenv("PESAGEM_ABATE_JOURNAL_FOLDER", (state + "/terminal").toLocal8Bit());
    QDir().mkpath(config + "/pesagem-abate");
    QFile settings(config + "/pesagem-abate/pesagem-abate.conf");
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the run's settings");
    // A service that takes a message and answers late or never costs the sender its read time-out:
    // shortened with the line's pace, as the rest of the day is.
    settings.write(QString("[traceability]\nread_timeout_ms=%1\n").arg(static_cast<int>(25000 / p.value("speed").toDouble())).toUtf8());
    settings.write(QString("[scale]\nunseen_empty_ms=%1\nunseen_half_ms=%2\n")
                       .arg(static_cast<int>(1000 / p.value("speed").toDouble()))
                       .arg(static_cast<int>(2500 / p.value("speed").toDouble()))
                       .toUtf8());
    settings.close();
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    config::Settings::Reload();
    DayRig rig({p.value("source").toStdString(), p.value("tools").toStdString(), p.value("work").toStdString()});
    DayRun run(rig, Plan{.halves = halves, .speed = p.value("speed").toDouble()}, p.isSet("operator"));
    Schedule(run, scenario);
    const day::DayFigures figures = run.Run(p.value("delivery-bound").toInt());
    std::cout << "== " << scenario << ": " << halves << " halves at " << p.value("speed").toStdString() << "x line pace\n"
              << figures.ToText();
    json::Value report = figures.ToJson();
    report["scenario"] = scenario;
    const std::string jsonPath = p.isSet("json") ? p.value("json").toStdString() : p.value("work").toStdString() + "/report.json";
    std::ofstream(jsonPath) << report.dump(2) << "\n";
    std::cout << "report: " << jsonPath << "\n";
    if (!p.isSet("check")) return run.Failed() ? 1 : 0;
    const auto failures = Failures(figures, run.Failed(), scenario, run.Probe());
    for (const auto& f : failures) std::cout << "CHECK FAILED: " << f << "\n";
    return failures.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "pesagem-day: " << e.what() << "\n";
    return 2;
  }
}
