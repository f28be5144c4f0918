/*
 * Turns one scale reading into what the operator sees and whether a half is recorded. Take deducts
 * the dressing, rounds to the scale's interval, subtracts the tare and then decides on recording
 * from stability, the armed flag and the minimum weight. Only armed_, resumedUnseen_ and
 * lastRecorded_ carry over between readings, so readings must arrive in order. The free functions
 * keep no state.
 */
#include "station/WeighingCore.h"

#include <cmath>

#include "platform/text/NumberFormat.h"
#include "platform/text/Text.h"
#include "station/WeightRounding.h"

namespace station {

namespace {
constexpr double kDefaultMinimumWeight = 10;
}

Deduction Deduct(double weight, const WeighingFactors& f, std::string_view sex) {
  // long double: the plant's reference arithmetic is extended precision, and a deduction that
  // lands on a rounding boundary must land on the same side.
  long double w = weight;
  const long double factor = f.factor;
  if (f.mode == "K" && w > 3.0L * factor) return {static_cast<double>(w - factor), static_cast<double>(factor)};
  // The weight cancels out of this test, so for a positive weight it means a factor below a third
  // of 100. With factor 2 and k 1.5, 250 kg loses 3 percent and becomes 242.5; the factor returned
  // is 2, without k.
  if (f.mode == "P" && w > w * (factor / 100.0L) * 3) {
    w -= w * (factor * static_cast<long double>(f.k) / 100);
    return {static_cast<double>(w), static_cast<double>(factor)};
  }
  // The guard uses the general factor, the deduction the percentage by sex; any sex but "M" takes
  // the female one. At 2.5 percent, 250 kg loses 6.25 and gives 243.75.
  if (f.mode == "A" && w > (factor / 100.0L) * w * 3) {
    const double percent = sex == "M" ? f.male : f.female;
    const long double d = std::nearbyint(static_cast<long double>(percent) / 100 * w * 100) / 100;  // halves to even
    return {static_cast<double>(w - d), percent};
  }
  return {weight, 0};
}

double MinimumWeightOrDefault(double speciesMinimum) { return speciesMinimum == 0 ? kDefaultMinimumWeight : speciesMinimum; }

double TotalForClass(double total, bool priceDiscount, double discountPercent) {
  return priceDiscount && discountPercent > 0 ? total - discountPercent * total / 100 : total;
}

double RemainingAfterReversal(double total, double reversed) {
  const double remaining = total - reversed;
  return remaining <= 0 ? 0.1 : remaining;
}

WeighingStep WeighingCore::Take(const ScaleReading& reading, const WeighingRules& rules) {
  const double gross = reading.gross;
  Deduction deduction{gross, 0};
  double rounded = gross;
  if (gross > 0) {
    deduction = Deduct(gross, rules.factors, rules.sex);
    rounded = RoundToInterval(rules.decimals, rules.interval, deduction.weight);
  }

  WeighingStep step;
  step.taraText = "-" + text::FormatNumber(rules.tara, "0.0");
  // A gross below the tare is shown without subtracting it.
  step.netText = text::FormatNumber(gross - rules.tara < 0 ? rounded : rounded - rules.tara, "0000.0");
  if (gross < rules.minimumWeight) {
    step.colour = WeightColour::Yellow;
    step.status = text::Translate("WeighingCore", "Aguardando Pesagem..");
    armed_ = true;
    resumedUnseen_ = false;
  } else if (reading.stable) {
    step.colour = WeightColour::Green;
  } else {
    step.colour = WeightColour::Red;
    step.status =
        armed_ ? text::Translate("WeighingCore", "Estabilizando Peso..") : text::Translate("WeighingCore", "Aguardando Pesagem..");
  }
  if (!reading.stable || gross <= 0 || (!armed_ && !resumedUnseen_)) return step;

  const double net = rounded - rules.tara;
  const double weight = net > 0 ? std::round(net * 10000) / 10000 : 0;
  // The net must be strictly above the minimum: with minimum 10 and tare 3, a stable gross of 12
  // nets 9, is not recorded and leaves the core armed.
  if (weight <= rules.minimumWeight) return step;
  if (!armed_) {
    // Cleared before the comparison, so the question is asked once. With 120.0 last recorded and
    // tolerance 3, 122.5 asks and 124.0 is recorded.
    resumedUnseen_ = false;
    if (std::abs(weight - lastRecorded_) <= rules.sameHalfTolerance) {
      step.askNewHalf = true;
      step.weight = weight;
      step.factor = deduction.factor;
      return step;
    }
  }
  armed_ = false;
  lastRecorded_ = weight;
  step.netText = text::FormatNumber(weight, "0000.0");
  step.status = text::Translate("WeighingCore", "Confirmando Pesagem..");
  step.record = true;
  step.weight = weight;
  step.factor = deduction.factor;
  return step;
}

}  // namespace station
