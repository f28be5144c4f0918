#include <gtest/gtest.h>

#include <chrono>

#include "station/Continuity.h"

namespace {

using namespace std::chrono_literals;
using station::Binding;
using station::Continuity;
using station::ContinuityFacts;
using station::DecideBinding;

// Each break of continuity the station can see, against what it does with the weight.
TEST(DecideBinding, EachBreakAgainstBoundAskedOrStopped) {
  constexpr auto kHalf = 2500ms;
  struct Case {
    const char* name;
    ContinuityFacts facts;
    Binding expected;
  } cases[] = {
      {"texts seen all along", {40ms, kHalf, false, true}, Binding::Automatic},
      {"a short gap (a recording, the empty scale unseen)", {1200ms, kHalf, false, true}, Binding::Automatic},
      {"a gap just short of a half", {2499ms, kHalf, false, true}, Binding::Automatic},
      {"a gap that could hold a whole half (link down, stall, burst cleared, overflow)",
       {2500ms, kHalf, false, true},
       Binding::OperatorNames},
      {"the new-half question answered late (its time is a gap)", {9000ms, kHalf, false, true}, Binding::OperatorNames},
      {"after \"yes, a new half\" a weight unlike the one asked about", {40ms, kHalf, false, false}, Binding::OperatorNames},
      {"the operator asked to name the next half", {40ms, kHalf, false, true, true}, Binding::OperatorNames},
      {"the read before the recording failed", {40ms, kHalf, true, true}, Binding::Stop},
      {"a failed read outranks a gap", {9000ms, kHalf, true, false}, Binding::Stop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecideBinding(c.facts), c.expected);
  }
}

TEST(Continuity, TheLongestGapBetweenTextsTakenSinceTheLastHalf) {
  const Continuity::Clock::time_point t0{};
  Continuity c;
  c.Restart(t0);
  EXPECT_EQ(c.Taken(t0 + 100ms), 100ms);
  EXPECT_EQ(c.Taken(t0 + 3100ms), 3000ms);  // the link down three seconds
  EXPECT_EQ(c.Taken(t0 + 3200ms), 100ms);
  EXPECT_EQ(c.LongestGap(), 3000ms);
  // Texts that waited their turn arrive in order; one stamped earlier than the last is no gap.
  EXPECT_EQ(c.Taken(t0 + 3150ms), 0ms);
  c.Restart();  // a half recorded from the last text: the gaps count from it
  EXPECT_EQ(c.LongestGap(), 0ms);
  EXPECT_EQ(c.Taken(t0 + 3700ms), 500ms);  // the recording's own time is counted
  c.Restart(t0 + 10s);                     // reading started again
  EXPECT_EQ(c.Taken(t0 + 10100ms), 100ms);
  EXPECT_EQ(c.LongestGap(), 100ms);
}

TEST(Continuity, AHalfNamedCountsFromTheTextOfItsWeight) {
  const Continuity::Clock::time_point t0{};
  // Named from the last text taken: the naming's own time is a gap for the next text.
  Continuity c;
  c.Restart(t0);
  c.Taken(t0 + 4s);
  c.RestartFrom(t0 + 4s);
  EXPECT_EQ(c.LongestGap(), 0ms);
  EXPECT_EQ(c.Taken(t0 + 7s), 3s);
  // Named from a weight asked about before texts came again (the question answered late): the
  // gap the question left stays, so the half on the scale now is named too.
  Continuity late;
  late.Restart(t0);
  late.Taken(t0 + 1s);  // the weight asked about
  late.Taken(t0 + 7s);  // the first text after the answer
  late.Taken(t0 + 7100ms);
  late.RestartFrom(t0 + 1s);
  EXPECT_EQ(late.LongestGap(), 6s);
}

TEST(Continuity, TextsReadTogetherAfterAStallMayBeAsOldAsTheReadBefore) {
  const Continuity::Clock::time_point t0{};
  Continuity c;
  c.Restart(t0);
  c.Taken(t0 + 1s);  // read at 1 s
  // The screen's thread held 6 s: the frames of those seconds are read at once, at 7 s.
  EXPECT_EQ(c.Taken(t0 + 1s, t0 + 7s), 6s);
  c.RestartFrom(t0 + 1s);  // the operator named the half of the first of them
  EXPECT_EQ(c.LongestGap(), 0ms);
  // The rest were dropped by the recording: the next text may come 6 s of the line after that one.
  EXPECT_EQ(c.Taken(t0 + 7200ms), 6200ms);
}

}  // namespace
