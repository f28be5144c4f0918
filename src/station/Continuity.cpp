/*
 * Measures the gaps between scale texts and decides from them whether a weight may be bound to the
 * next half unasked.
 */
#include "station/Continuity.h"

#include <algorithm>

namespace station {

// Failure outranks the rest, even a request to name the half. A gap equal to unseenHalf already
// counts: 0 against 0 gives OperatorNames.
Binding DecideBinding(const ContinuityFacts& facts) {
  if (facts.failed) return Binding::Stop;
  if (facts.longestGap >= facts.unseenHalf || !facts.asAsked || facts.operatorNames) return Binding::OperatorNames;
  return Binding::Automatic;
}

std::chrono::milliseconds Continuity::Taken(Clock::time_point sentAfter, Clock::time_point at) {
  const auto gap = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(at - last_), std::chrono::milliseconds{0});
  longest_ = std::max(longest_, gap);
  // Counting from the earliest sending time overstates the next gap rather than hiding a half; max
  // keeps a late, older text from moving it back.
  last_ = std::max(last_, sentAfter);
  return gap;
}

void Continuity::Restart(Clock::time_point at) {
  last_ = at;
  longest_ = std::chrono::milliseconds{0};
}

void Continuity::RestartFrom(Clock::time_point weighedSentAfter) {
  // Only one maximum is kept, so once a later text has moved last_ on, all of it stays.
  if (weighedSentAfter >= last_) longest_ = std::chrono::milliseconds{0};
}

}  // namespace station
