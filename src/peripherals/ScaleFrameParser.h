#pragma once
// The scale frame parser: cuts fixed-length frames after a start character out of the characters
// that arrive in pieces, and reads from each frame the weight and whether it is stable. Three
// layouts: a generic fixed-position frame, the same with a weighing sequence number, and the
// bracketed answers of a polled livestock indicator. Never throws; a frame that does not count
// leaves the previous reading and Parsed() false (or, where the layout says so, repeats it).
#include <cstddef>
#include <string>

#include "peripherals/ScaleFrameLayout.h"

namespace peripherals {

class ScaleFrameParser {
 public:
  explicit ScaleFrameParser(const ScaleFrameLayout& layout = {}) : layout_(layout) {}

  // A new layout for the frames to come; the pending characters and the reading stay.
  void SetLayout(const ScaleFrameLayout& layout) { layout_ = layout; }
  const ScaleFrameLayout& Layout() const { return layout_; }

  // Appends the characters to the pending ones and returns the next complete frame, or "".
  // Call again with "" to take further frames that arrived in the same piece.
  std::string NextFrame(const std::string& characters);
  // Forgets the characters held for the next frame; the reading stays.
  void DropPending() { pending_.clear(); }
  // Parses one frame and updates Weight, IsStable and Parsed.
  void Parse(const std::string& frame);

  long double Weight() const { return weight_; }
  bool IsStable() const { return stable_; }
  bool Parsed() const { return parsed_; }

  // Characters held for the next frame; never more than kMaxPending after a frame attempt
  // (or a frame length, when that is longer).
  size_t Pending() const { return pending_.size(); }
  static constexpr size_t kMaxPending = 200;

 private:
  void KeepPreviousReading();
  bool PlausibleIndicatorAnswer(const std::string& frame) const;
  long double ReadWeight(const std::string& frame) const;
  long double ReadSequence(const std::string& frame);
  bool ReadIndicatorAnswer(const std::string& frame, long double& weight);
  void DecideStability(const std::string& frame);
  void ConfirmIndicatorWeight();

  ScaleFrameLayout layout_;
  long double previousWeight_ = 0;
  long double lastCheckedWeight_ = 0;
  long double weight_ = 0;
  bool stable_ = false;
  bool parsed_ = false;
  bool previousStable_ = false;
  std::string pending_;
  int equalWeights_ = 0;
  int equalIndicatorWeights_ = 0;
  long double previousSequence_ = 0;
};

}  // namespace peripherals
