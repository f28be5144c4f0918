#pragma once
// The day's figures: what the scale showed, what the database recorded, what the service
// received, what the printer printed and what the operator saw, with each recording's latency.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DayRig.h"
#include "StationProbe.h"
#include "platform/json/Json.h"

namespace day {

// A half as the scale showed it: its gross weight, and whether the scale was away at the time.
struct Presented {
  double gross = 0;
  bool scaleAway = false;
};

struct Latency {
  int count = 0;
  double p50 = 0, p99 = 0, max = 0;
};

struct DayFigures {
  int presented = 0, scaleAway = 0, recorded = 0, recordedTwice = 0, missed = 0;
  int missedUnsaid = 0;  // missed with no message naming the weight
  int setAside = 0;      // not recorded: unseen by the station, set aside and named on its screen
  int onWrongHalf = 0;   // recorded with another half's weight
  int questions = 0;     // the scale back without the empty scale seen: the operator asked
  int delivered = 0, deliveredTwice = 0, deliveredThrice = 0, pending = 0, badBodies = 0;
  // Weights the service took after a half recorded later: the service needs order within a half
  // only (a cancel after its weight), so one waiting message no longer holds the others.
  int overtaken = 0;
  int outboxPending = -1;  // -1: no outbox table
  int labelsPrinted = 0, printingFailures = 0, otherMessages = 0, operatorRestarts = 0;
  int halvesNamed = 0;  // the operator named the half on the scale (the station had not seen it arrive)
  // The station's process resident memory when the scale showed half kMemoryHalf (0: the day
  // was shorter) and once the last half was recorded, the station still open.
  double residentAtHalfMb = 0, residentAtEndMb = 0;
  std::map<std::string, Latency> latency;  // by what was failing
  std::vector<std::string> messages;       // other than printing failures
  json::Value ToJson() const;
  std::string ToText() const;
};

constexpr size_t kMemoryHalf = 100;
// This process's resident memory (VmRSS), in megabytes.
double ResidentMegabytes();

// Tare of the day's species group: the recorded weight is the gross less it.
constexpr double kTara = 2.5;

// The weight a half (sequence, 1 A / 2 B) truly has, as a recorded weight's key ("150.0"); none
// when the rig cannot know.
using TrueWeight = std::function<std::optional<std::string>(int sequencia, int banda)>;
std::string WeightKey(double kg);

// The half a net weight is the true weight of, as its tag reads ("15B").
using TagOfWeight = std::function<std::string(double net)>;

DayFigures Collect(const DayRig& rig, const std::vector<Presented>& presented, const StationProbe& probe, int operatorRestarts,
                   const TrueWeight& trueWeight, const TagOfWeight& tagOf);
// Delivered weight messages and the recorded halves they are missing, as the service's journal and the database say.
int PendingMessages(const DayRig& rig);

}  // namespace day
