#pragma once
// The scale as the station sees it: readings. It owns the way to the scale and its frame parser,
// cuts the characters into texts, paces them (the station's wait before each text is a timer, so
// the thread is never held), drops what must not count (blank texts, texts while paused, the
// texts right after a recording that may still be the half just recorded), watches for silence
// and reconnects a lost scale with a growing wait. Whoever reads never knows the transport or the
// frame layout.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "peripherals/ScaleFrameLayout.h"
#include "peripherals/ScaleFrameParser.h"
#include "peripherals/ScaleLink.h"

namespace peripherals {

// One text of the scale, in its turn.
struct ScaleText {
  std::string text;     // the frame as received, for the scale log
  bool parsed = false;  // the layout read a weight from it; otherwise it only goes to the log
  double gross = 0;
  bool stable = false;
  // When its characters reached the station (not when its turn came): a gap between two texts
  // taken is time in which the station did not see the scale.
  std::chrono::steady_clock::time_point arrivedAt{};
  // The read before the one that brought it: the scale sent it somewhere between then and
  // arrivedAt. Texts read together after a stall may be seconds older than their arrival.
  std::chrono::steady_clock::time_point sentAfter{};
};

class ScaleSource : public QObject {
  Q_OBJECT
 public:
  explicit ScaleSource(QObject* parent = nullptr);
  ~ScaleSource() override;

  // The way to the scale (closed) and how its frames are laid out; both may change between reads.
  void SetLink(std::unique_ptr<ScaleLink> link);
  void SetLayout(const ScaleFrameLayout& layout) { parser_.SetLayout(layout); }
  // Each text waits this long after the one before (bounded by BoundedWaitMs); 0: at once.
  void SetTextWait(int waitMs);
  // No characters for this long and the scale is lost.
  void SetSilenceLimit(std::chrono::milliseconds limit) { silence_.setInterval(limit); }

  // Opens the scale and takes its texts; a scale that cannot be opened is lost and tried again.
  void Start();
  // Closes the scale; texts waiting are dropped and the reconnecting stops.
  void Stop();
  // While paused every text is dropped, those waiting their turn too.
  void Pause();
  void Resume();
  // A half was just recorded: what the scale sent until now is dropped, a serial scale's next
  // texts too, and a converter that serves one connection at a time is connected anew.
  void AfterRecording();

  const ScaleLink* Link() const { return link_.get(); }
  bool IsStarted() const { return started_; }
  bool IsPaused() const { return paused_; }
  bool IsLost() const { return lost_; }
  // Texts taken since the source was made (neither blank nor dropped while paused).
  uint64_t TextsReceived() const { return textsReceived_; }
  size_t TextsWaiting() const { return waiting_.size(); }

  static constexpr size_t kMostWaiting = 200;

 Q_SIGNALS:
  void Reading(const peripherals::ScaleText& text);
  // The scale went away or went silent (once per loss); the source reconnects by itself.
  void Lost(const std::string& reason);
  // Texts arrive again after a loss.
  void Back();
  // A text for the operator from the way to the scale (its port or address cannot be reached).
  void Warning(const std::string& text);

 private:
  void TakeCharacters(const std::string& characters);
  struct Arrived {
    std::string text;
    std::chrono::steady_clock::time_point at, sentAfter;
  };
  void Deliver(const Arrived& text);
  void DeliverNext();
  void LinkLost(const std::string& reason);
  void ScheduleReconnect();
  void Reconnect();
  void Open(bool again);

  std::unique_ptr<ScaleLink> link_;
  ScaleFrameParser parser_;
  QTimer silence_;    // restarted by every arrival from the scale
  QTimer reconnect_;  // the next try to reach a lost scale
  QTimer pace_;       // the wait before the next text
  std::chrono::milliseconds reconnectWait_{0};
  std::deque<Arrived> waiting_;
  bool started_ = false;
  bool paused_ = true;
  bool lost_ = false;
  bool overflowing_ = false;
  int textsToSkip_ = 0;
  uint64_t textsReceived_ = 0;
  uint64_t clearings_ = 0;  // of the texts read, by a recording
  std::chrono::steady_clock::time_point lastRead_{};
};

}  // namespace peripherals
