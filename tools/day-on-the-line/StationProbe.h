#pragma once
// What the rig sees of the station without changing it: the messages it shows (answered at once,
// as an operator who clicks OK), how long each recording holds the scale's characters, and the
// faults in force when it started.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "peripherals/ScaleLink.h"
#include "platform/ui/Dialogs.h"

namespace day {

using Clock = std::chrono::steady_clock;

struct Recording {
  double ms = 0;      // from the arrival of the weight that completed it to the station reading again
  bool ok = true;     // false when the station reported the recording failed
  std::string fault;  // what was failing when it started ("none" when nothing)
};

struct Shown {
  double atSeconds = 0;
  std::string text;
};

class StationProbe : public ui::Dialogs {
 public:
  StationProbe() : start_(Clock::now()) {}

  // ui::Dialogs: every message is kept and answered as an operator would (OK, Yes).
  ui::Answer Message(const std::string& text, ui::Icon icon, ui::Buttons buttons, const std::string& caption) override;
  void Beep() override { RecordingEnded(true); }
  void ErrorBeep() override { RecordingEnded(false); }
  void SetClipboard(const std::string&) override {}
  // How a Yes/No question is answered (the operator looking at the scale); Yes when unset.
  void SetQuestionAnswer(std::function<ui::Answer(const std::string& question)> answer) { answer_ = std::move(answer); }
  // Asked to name the half on the scale, the operator reads its tag; none when unset.
  std::optional<size_t> Choose(const std::string& question, const std::vector<std::string>& options) override;
  void SetChooser(std::function<std::optional<size_t>(const std::string&, const std::vector<std::string>&)> choose) {
    choose_ = std::move(choose);
  }
  int Choices() const;

  // Faults in force; `sticky` ones also mark the recordings until one has ended after it cleared.
  void SetFault(const std::string& name, bool on);
  void ClearAfterNextRecording(const std::string& name);

  // The scale link's arrivals; each arrival during which a recording ended gives one sample.
  void ArrivalStarts();
  void ArrivalEnds();

  void SawStatus(const std::string& text);

  std::vector<Recording> Recordings() const;
  std::vector<Shown> Messages() const;
  std::set<std::string> Statuses() const;
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  void RecordingEnded(bool ok);
  std::string FaultTag() const;

  mutable std::mutex mutex_;
  Clock::time_point start_;
  Clock::time_point arrival_{};
  std::string arrivalFault_;
  bool inArrival_ = false;
  int endedInArrival_ = 0;
  bool lastOk_ = true;
  std::map<std::string, int> faults_;  // name -> 1 in force, 2 until the next recording ends
  std::vector<Recording> recordings_;
  std::vector<Shown> messages_;
  std::set<std::string> statuses_;
  std::function<ui::Answer(const std::string&)> answer_;
  std::function<std::optional<size_t>(const std::string&, const std::vector<std::string>&)> choose_;
  int choices_ = 0;
};

// The station's own scale link, with the probe told of every arrival.
class TimedScaleLink : public peripherals::ScaleLink {
 public:
  TimedScaleLink(std::unique_ptr<peripherals::ScaleLink> inner, StationProbe& probe);
  bool Open() override { return inner_->Open(); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  void Discard() override { inner_->Discard(); }
  std::string Describe() const override { return inner_->Describe(); }
  bool Reopen() override { return inner_->Reopen(); }
  int TextsStaleAfterRecording() const override { return inner_->TextsStaleAfterRecording(); }
  bool ReconnectsAfterRecording() const override { return inner_->ReconnectsAfterRecording(); }

 private:
  std::unique_ptr<peripherals::ScaleLink> inner_;
};

}  // namespace day
