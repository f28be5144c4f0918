#pragma once
// The weighing rules of one scale reading, with no database, widgets or clock: from a reading,
// the tare, the species' minimum, the deduction factors and the rounding rule to what the
// operator sees and whether, and what, to record. The core remembers one thing between readings:
// whether the scale was empty since the last recording (it is "armed"), so that a carcass still
// hanging is never recorded twice.
#include <optional>
#include <string>
#include <string_view>

namespace station {

// NotCurrent: no frame came from the scale for a while; the weight shown is not today's.
enum class WeightColour { Yellow, Green, Red, NotCurrent };

// The dressing deduction of the plant: mode "K" takes a fixed number of kilograms, "P" a
// percentage scaled by k, "A" a percentage by the animal's sex.
struct WeighingFactors {
  std::string mode = "K";
  int factor = 0;
  double k = 0;
  double male = 0;
  double female = 0;
};

struct Deduction {
  double weight = 0;  // after the deduction
  double factor = 0;  // recorded with the half: the factor that was applied, 0 when none was
};

Deduction Deduct(double weight, const WeighingFactors& factors, std::string_view sex);

// Everything a reading is judged by; minimumWeight is the species' minimum (10 kg when unset).
struct WeighingRules {
  double tara = 0;
  double minimumWeight = 10;
  WeighingFactors factors;
  std::string sex;   // of the half next in the queue: "M" male
  int decimals = 0;  // of the scale, for the rounding to its interval
  int interval = 0;
  // A weight within this many kg of the half last recorded may be that half still hanging.
  double sameHalfTolerance = 3;
};

struct ScaleReading {
  double gross = 0;
  bool stable = false;
};

struct WeighingStep {
  std::string netText;   // "0247.0"
  std::string taraText;  // "-3.0"
  WeightColour colour = WeightColour::Yellow;
  std::optional<std::string> status;  // the status line, when this reading sets it
  bool record = false;                // a half to record now
  double weight = 0;                  // net weight to record (4 decimals)
  double factor = 0;                  // deduction factor recorded with it
  // The scale came back from a lost link with a stable weight near the half last recorded, and
  // the empty scale may have gone by unseen: the operator says whether it is a new half (Arm).
  bool askNewHalf = false;
};

class WeighingCore {
 public:
  WeighingStep Take(const ScaleReading& reading, const WeighingRules& rules);

  bool IsArmed() const { return armed_; }
  // Reading stopped or a recording began: the next half waits for the scale to empty again.
  void Disarm() {
    armed_ = false;
    resumedUnseen_ = false;
  }
  // The operator says the weight on the scale is a new half.
  void Arm() { armed_ = true; }
  // The scale's frames were not all seen (its link was lost, or a recording held them longer than
  // an empty scale lasts): while disarmed, the empty scale may have gone by unseen. A stable weight
  // clearly unlike the half last recorded is then a new half; one that could be it is asked about.
  void EmptyMayGoUnseen() { resumedUnseen_ = !armed_; }

 private:
  bool armed_ = false;
  bool resumedUnseen_ = false;
  double lastRecorded_ = 0;
};

// The minimum a species row gives, 10 kg when it gives none.
double MinimumWeightOrDefault(double speciesMinimum);

// The weight a carcass is classified by: its total, less the company's default price discount
// when it uses one.
double TotalForClass(double total, bool priceDiscount, double discountPercent);
// The weight that classifies the half left after a reversal (never 0: a class starts above it).
double RemainingAfterReversal(double total, double reversed);

}  // namespace station
