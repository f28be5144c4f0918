/*
 * Records what a running station shows and how long it takes over the scale's texts, tagging each
 * timing with the faults then in force. TimedScaleLink brackets every forwarded text with
 * ArrivalStarts and ArrivalEnds, and a beep in between turns that arrival into a sample. One mutex
 * guards the records, since the rig's driver thread sets faults while the station's thread
 * reports.
 */
#include "StationProbe.h"

namespace day {

ui::Answer StationProbe::Message(const std::string& text, ui::Icon, ui::Buttons buttons, const std::string&) {
  std::function<ui::Answer(const std::string&)> answer;
  {
    std::lock_guard lock(mutex_);
    messages_.push_back({std::chrono::duration<double>(Clock::now() - start_).count(), text});
    // Copied so that it runs unlocked: the rig's answer may sleep or query the database, and
    // SetFault would wait on the mutex meanwhile.
    answer = answer_;
  }
  if (buttons != ui::Buttons::YesNo) return ui::Answer::Ok;
  return answer ? answer(text) : ui::Answer::Yes;
}

std::optional<size_t> StationProbe::Choose(const std::string& question, const std::vector<std::string>& options) {
  std::function<std::optional<size_t>(const std::string&, const std::vector<std::string>&)> choose;
  {
    std::lock_guard lock(mutex_);
    ++choices_;
    choose = choose_;
  }
  return choose ? choose(question, options) : std::nullopt;
}

int StationProbe::Choices() const {
  std::lock_guard lock(mutex_);
  return choices_;
}

void StationProbe::SetFault(const std::string& name, bool on) {
  std::lock_guard lock(mutex_);
  if (on)
    faults_[name] = 1;
  else
    faults_.erase(name);
}

void StationProbe::ClearAfterNextRecording(const std::string& name) {
  std::lock_guard lock(mutex_);
  // A fault not in force stays absent; setting it again before the next sample puts it back to 1.
  if (auto it = faults_.find(name); it != faults_.end()) it->second = 2;
}

// The caller must hold the mutex, which is not recursive. Names join in map order:
// "database+scale".
std::string StationProbe::FaultTag() const {
  std::string tag;
  for (const auto& [name, state] : faults_) tag += (tag.empty() ? "" : "+") + name;
  return tag.empty() ? "none" : tag;
}

void StationProbe::ArrivalStarts() {
  std::lock_guard lock(mutex_);
  arrival_ = Clock::now();
  arrivalFault_ = FaultTag();
  inArrival_ = true;
  endedInArrival_ = 0;
}

void StationProbe::RecordingEnded(bool ok) {
  std::lock_guard lock(mutex_);
  // A beep outside an arrival has no start time to measure from.
  if (!inArrival_) return;
  ++endedInArrival_;
  lastOk_ = ok;
}

void StationProbe::ArrivalEnds() {
  std::lock_guard lock(mutex_);
  inArrival_ = false;
  // Without a beep there is no sample, and faults in state 2 wait for a later arrival.
  if (endedInArrival_ == 0) return;
  recordings_.push_back({std::chrono::duration<double, std::milli>(Clock::now() - arrival_).count(), lastOk_, arrivalFault_});
  std::erase_if(faults_, [](const auto& f) { return f.second == 2; });
}

void StationProbe::SawStatus(const std::string& text) {
  std::lock_guard lock(mutex_);
  statuses_.insert(text);
}

std::vector<Recording> StationProbe::Recordings() const {
  std::lock_guard lock(mutex_);
  return recordings_;
}

std::vector<Shown> StationProbe::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::set<std::string> StationProbe::Statuses() const {
  std::lock_guard lock(mutex_);
  return statuses_;
}

TimedScaleLink::TimedScaleLink(std::unique_ptr<peripherals::ScaleLink> inner, StationProbe& probe) : inner_(std::move(inner)) {
  // The unique_ptr is the sole owner; a Qt parent would delete the link as well.
  inner_->setParent(nullptr);
  connect(inner_.get(), &peripherals::ScaleLink::Received, this, [this, &probe](const std::string& characters) {
    probe.ArrivalStarts();
    Q_EMIT Received(characters);
    probe.ArrivalEnds();
  });
  connect(inner_.get(), &peripherals::ScaleLink::Opened, this, &ScaleLink::Opened);
  connect(inner_.get(), &peripherals::ScaleLink::Lost, this, &ScaleLink::Lost);
  connect(inner_.get(), &peripherals::ScaleLink::Warning, this, &ScaleLink::Warning);
}

}  // namespace day
