#pragma once
// A weighing station on the test database: a company with its parameters, a lot of classified
// animals, weight classes, a workstation row whose scale frames are the generic layout
// (STX, 'E' stable / 'O' moving, 7 digits with one decimal, " kg\r\n"), and the station controller
// driven with a recording view.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "station/StationController.h"
#include "station/StationView.h"

namespace session {
class SharedSession;
}

namespace peripherals {
class ReplayScaleLink;
}

// Keeps what the station showed, as the window would.
struct RecordedView : station::StationView {
  std::vector<std::pair<std::string, bool>> statuses;
  std::pair<std::string, bool> backlog;
  std::vector<std::string> backlogShown;  // every backlog line, in the order shown
  std::string keptLine;
  std::vector<station::HalfKey> keptHalves;
  std::string net, tara;
  station::WeightColour colour = station::WeightColour::Yellow;
  bool reading = false, closed = false, highlight = false, weighedSuspended = false;
  db::DataSet queue, weighed, header;
  std::string progress;
  station::LotSummary summary;
  station::SummaryPanels panels;

  // Called with every status line shown, when set: a test acts at that point of the cycle.
  std::function<void(const std::string&)> onStatus;
  // The operator's pick among the options offered, when set (else the test's dialogs answer).
  std::function<std::optional<size_t>(const std::vector<std::string>&)> choose;
  // How long the operator takes to answer a question (the scale goes on meanwhile).
  std::chrono::milliseconds answerAfter{0};

  // Messages, questions and beeps go to the test's dialogs, answered at once (or after answerAfter).
  void Tell(const std::string& t, ui::Icon icon) override { ui::Current().Message(t, icon, ui::Buttons::Ok); }
  // Runs while a question is open, when set: what happens on the line as the operator reads it.
  std::function<void()> whileAsked;

  void Ask(const std::string& question, std::function<void(bool)> answer) override {
    const bool yes = ui::Current().Confirm(question) == ui::Answer::Yes;
    if (whileAsked) std::exchange(whileAsked, nullptr)();
    std::this_thread::sleep_for(answerAfter);
    answer(yes);
  }
  void Choose(const std::string& question, const std::vector<std::string>& options,
              std::function<void(std::optional<size_t>)> answer) override {
    std::optional<size_t> chosen = ui::Current().Choose(question, options);
    if (choose) chosen = choose(options);
    std::this_thread::sleep_for(answerAfter);
    answer(chosen);
  }
  void Sound(bool error) override { error ? ui::Current().ErrorBeep() : ui::Current().Beep(); }
  void ShowStatus(const std::string& t, bool error) override {
    statuses.emplace_back(t, error);
    if (onStatus) onStatus(t);
  }
  void ShowBacklog(const std::string& t, bool late) override {
    backlog = {t, late};
    backlogShown.push_back(t);
  }
  void ShowKept(const std::string& t, const std::vector<station::HalfKey>& halves) override { keptLine = t, keptHalves = halves; }
  void ShowWeight(const std::string& n, const std::string& t) override { net = n, tara = t; }
  void ShowWeightColour(station::WeightColour c) override { colour = c; }
  void ShowReading(bool r) override { reading = r; }
  void ShowQueue(const db::DataSet& d) override { queue = d; }
  void ShowWeighed(const db::DataSet& d) override { weighed = d; }
  void ShowLotHeader(const db::DataSet& d, const std::string& p) override {
    header = d;
    progress = p;
  }
  void ShowSummary(const station::LotSummary& s) override { summary = s; }
  void ShowPanels(const station::SummaryPanels& p) override { panels = p; }
  void ShowHighlight(bool h) override { highlight = h; }
  void SuspendWeighedGrid(bool s) override { weighedSuspended = s; }
  void PaintNow() override {}
  void Close() override { closed = true; }
  std::string Status() const { return statuses.empty() ? "" : statuses.back().first; }
  bool StatusIsError() const { return !statuses.empty() && statuses.back().second; }
  bool SawError(const std::string& text) const {
    for (const auto& [t, error] : statuses)
      if (error && t == text) return true;
    return false;
  }
};

class StationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Seeds (each test adds what it needs on top of the base day).
  void Exec(const std::string& sql);
  db::Value Value(const std::string& sql);
  // An animal of lot 1 classified at hh:mm:ss, halves A and B pending. Returns its id.
  int64_t Animal(int sequencia, const std::string& hora, const std::string& sex = "M", int lote = 1);
  // The workstation row and its scale item: "I" a TCP scale on `port`, "S" a serial port.
  void Workstation(const std::string& communication = "I", int port = 0);

  // Registers the traceability integration at `url` with its three weight operations.
  void RegisterTraceability(const std::string& url, const std::string& email, const std::string& password);

  // Opens the station as the window would (creation, then showing). With a replay scale the
  // frames of Weigh reach it as a scale's would; otherwise the workstation's real link is used.
  enum class Scale { Replay, Real };
  // `database` is the station's connection (the test's own session when none is given).
  void Open(Scale scale = Scale::Replay, db::Connection* database = nullptr);
  // One generic frame: gross weight in kg, stable or moving.
  static std::string Frame(double kg, bool stable = true);
  // Plays frames through the replay scale.
  void Weigh(double kg, bool stable = true, int times = 1);
  // The carcass rows of the day, ordered by id.
  db::DataSet Carcasses();

  std::unique_ptr<session::SharedSession> dm;
  ui::RecordingDialogs dialogs;
  RecordedView view;
  std::unique_ptr<station::StationController> station;
  peripherals::ReplayScaleLink* replay = nullptr;  // owned by the station
  std::string today;
  std::unique_ptr<QTemporaryDir> state;   // the station's state folder (its journal)
  std::unique_ptr<QTemporaryDir> config;  // the station's settings, unless a suite gives its own
};
