#pragma once
// Whether the station saw the half on its scale arrive. A weight is bound to the next half of
// the queue on its own only when the station took the scale's texts without a gap that could
// hold a whole half since the previous half was recorded, and nothing failed on the way; else the
// operator names the half (reading its tag), or the reading stops. The gap is measured between
// the texts the station actually took, by the time each arrived, whatever made it: the link down,
// a question open, the screen's thread held, texts cleared after a recording or dropped behind a
// slow pace. Plain rules, no clock of their own.
#include <chrono>

namespace station {

enum class Binding {
  Automatic,      // the next free half of the queue
  OperatorNames,  // the operator names the half before anything is recorded
  Stop,           // reading stops, and the operator is told the weight that was not recorded
};

struct ContinuityFacts {
  std::chrono::milliseconds longestGap{0};  // between two texts taken since the previous half was recorded
  std::chrono::milliseconds unseenHalf{0};  // a gap this long could hold a whole half
  bool failed = false;                      // a read or check between the stable weight and its binding failed
  // After "yes, a new half": the weight is within tolerance of the one asked about (a weight
  // far from it is another half, come while the operator answered).
  bool asAsked = true;
  bool operatorNames = false;  // the operator asked to name the next half (one set aside is on the scale)
};

Binding DecideBinding(const ContinuityFacts& facts);

// The gaps between the texts taken.
class Continuity {
 public:
  using Clock = std::chrono::steady_clock;

  // A text taken, arrived at `at` and sent by the scale no earlier than `sentAfter`: the gap since
  // the one before, as the longest the station may have gone without seeing the scale.
  std::chrono::milliseconds Taken(Clock::time_point sentAfter, Clock::time_point at);
  std::chrono::milliseconds Taken(Clock::time_point at) { return Taken(at, at); }
  // A half recorded or named, or reading started: the gaps count from `at`.
  void Restart(Clock::time_point at);
  // A half recorded from the text taken last: the gaps count from that text.
  void Restart() { longest_ = std::chrono::milliseconds{0}; }
  // A half named by the operator, its weight from a text sent no earlier than `weighedSentAfter`:
  // the gaps count from that text, and the gaps of texts taken after it stay counted (a whole half
  // may have gone by while the operator answered).
  void RestartFrom(Clock::time_point weighedSentAfter);
  std::chrono::milliseconds LongestGap() const { return longest_; }

 private:
  Clock::time_point last_{};  // the earliest the last text taken may have been sent
  std::chrono::milliseconds longest_{0};
};

}  // namespace station
