#include "peripherals/ScaleSource.h"

#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

#include "peripherals/PeripheralParameters.h"
#include "platform/Log.h"
#include "platform/config/Settings.h"
#include "platform/text/Text.h"

namespace peripherals {
namespace {

constexpr std::chrono::milliseconds kSilenceLimit{2000};
// A lost scale is tried again after a short, growing wait.
constexpr std::chrono::milliseconds kFirstReconnectWait{250};
constexpr std::chrono::milliseconds kLongestReconnectWait{4000};

}  // namespace

ScaleSource::ScaleSource(QObject* parent) : QObject(parent) {
  silence_.setInterval(config::Settings::Instance().Milliseconds("scale/silence_ms", kSilenceLimit, std::chrono::minutes(1)));
  silence_.setSingleShot(true);
  connect(&silence_, &QTimer::timeout, this, [this] { LinkLost("no frame for " + std::to_string(silence_.interval()) + " ms"); });
  reconnect_.setSingleShot(true);
  connect(&reconnect_, &QTimer::timeout, this, [this] { Reconnect(); });
  pace_.setSingleShot(true);
  pace_.setTimerType(Qt::PreciseTimer);  // never shorter than the station's wait
  connect(&pace_, &QTimer::timeout, this, [this] { DeliverNext(); });
}

ScaleSource::~ScaleSource() {
  if (link_) link_->Close();
}

void ScaleSource::SetLink(std::unique_ptr<ScaleLink> link) {
  Stop();
  link_ = std::move(link);
  if (!link_) return;
  connect(link_.get(), &ScaleLink::Received, this, [this](const std::string& characters) { TakeCharacters(characters); });
  connect(link_.get(), &ScaleLink::Lost, this, [this](const std::string& reason) { LinkLost(reason); });
  // Queued: the operator's text comes after the loss it explains has been shown.
  connect(link_.get(), &ScaleLink::Warning, this, &ScaleSource::Warning, Qt::QueuedConnection);
}

void ScaleSource::SetTextWait(int waitMs) { pace_.setInterval(BoundedWaitMs(waitMs)); }

// ---------------------------------------------------------------------------------------------
// Reading

void ScaleSource::Start() {
  started_ = true;
  paused_ = false;
  lost_ = false;
  reconnectWait_ = kFirstReconnectWait;
  Open(false);
}

void ScaleSource::Stop() {
  started_ = false;
  lost_ = false;
  silence_.stop();
  reconnect_.stop();
  Pause();
  if (link_) link_->Close();
}

void ScaleSource::Pause() {
  paused_ = true;
  pace_.stop();
  waiting_.clear();
}

void ScaleSource::Resume() { paused_ = false; }

void ScaleSource::AfterRecording() {
  // Texts cut before the recording ended are as old as those still in the port: taken now they
  // would hide the gap the recording made, in which the empty scale may have gone by.
  parser_.DropPending();
  ++clearings_;
  pace_.stop();
  waiting_.clear();
  if (!link_) return;
  textsToSkip_ = link_->TextsStaleAfterRecording();
  link_->Discard();
  if (started_ && link_->ReconnectsAfterRecording()) Open(true);
}

void ScaleSource::Open(bool again) {
  if (!link_) return;
  // Opened again (after a half) a scale that does not answer is shown as lost and retried, with no
  // message to answer: the operator was told at the start. Connected is not yet back: the scale is
  // back when its texts are.
  if (again ? link_->Reopen() : link_->Open()) {
    silence_.start();
    return;
  }
  qCWarning(lcScale).noquote() << "scale not opened:" << link_->Describe().c_str();
  LinkLost("not opened");
}

void ScaleSource::TakeCharacters(const std::string& characters) {
  if (!started_) return;
  silence_.start();
  if (lost_) {
    lost_ = false;
    reconnect_.stop();
    reconnectWait_ = kFirstReconnectWait;
    qCInfo(lcScale) << "scale back";
    Q_EMIT Back();
  }
  const auto arrivedAt = std::chrono::steady_clock::now();
  const auto previousRead = std::exchange(lastRead_, arrivedAt);
  // Every complete frame is taken, not one per arrival: frames that arrive together are not left
  // waiting in the parser until the scale sends again. The last of them was sent just now; the
  // ones before it may have waited since the previous read (a stalled screen lets seconds of the
  // scale's frames pile up in the socket).
  std::vector<std::string> frames;
  for (std::string text = parser_.NextFrame(characters); !text.empty(); text = parser_.NextFrame({})) frames.push_back(std::move(text));
  const uint64_t clearings = clearings_;
  // A recording made from one of them clears the rest, as it clears what waits in the port.
  for (size_t i = 0; i < frames.size() && clearings_ == clearings; ++i) {
    const std::string& text = frames[i];
    const auto sentAfter = i + 1 == frames.size() ? arrivedAt : previousRead;
    if (text::IsBlank(text) || paused_) continue;
    ++textsReceived_;
    if (textsToSkip_ > 0) {
      --textsToSkip_;
      continue;
    }
    if (pace_.interval() == 0) {
      Deliver({text, arrivedAt, sentAfter});
      continue;
    }
    // Texts wait their turn, as they did in the port's buffer; a scale far faster than the wait
    // loses its oldest texts rather than the station's memory.
    if (waiting_.size() >= kMostWaiting) {
      // Said once a time the waiting texts fill up; the gap the dropped ones leave is measured by
      // whoever reads, from the arrival times.
      if (!overflowing_) qCWarning(lcScale) << "the scale sends faster than the station's wait: its oldest texts are dropped";
      overflowing_ = true;
      waiting_.pop_front();
    } else if (waiting_.empty()) {
      overflowing_ = false;
    }
    waiting_.push_back({text, arrivedAt, sentAfter});
    if (!pace_.isActive()) pace_.start();
  }
}

void ScaleSource::DeliverNext() {
  if (waiting_.empty() || paused_) return;
  const Arrived text = std::move(waiting_.front());
  waiting_.pop_front();
  // Started again first: a reading may pause or stop the source, and that clears what waits.
  if (!waiting_.empty()) pace_.start();
  Deliver(text);
}

void ScaleSource::Deliver(const Arrived& text) {
  parser_.Parse(text.text);
  ScaleText reading{text.text, parser_.Parsed(), 0, false, text.at, text.sentAfter};
  if (reading.parsed) {
    reading.gross = static_cast<double>(parser_.Weight());
    reading.stable = parser_.IsStable();
  }
  Q_EMIT Reading(reading);
}

// ---------------------------------------------------------------------------------------------
// Lost and back

void ScaleSource::LinkLost(const std::string& reason) {
  if (!started_) return;
  if (!lost_) {
    lost_ = true;
    qCWarning(lcScale).noquote() << "scale lost:" << QString::fromStdString(reason);
    Q_EMIT Lost(reason);
  }
  ScheduleReconnect();
}

void ScaleSource::ScheduleReconnect() {
  if (reconnect_.isActive() || !started_) return;
  reconnect_.start(reconnectWait_);
  reconnectWait_ = std::min(reconnectWait_ * 2, kLongestReconnectWait);
}

void ScaleSource::Reconnect() {
  if (!started_ || !link_) return;
  if (link_->Reopen())
    silence_.start();
  else
    ScheduleReconnect();
}

}  // namespace peripherals
