/*
 * Checks the weighing rules with no database and no screen: the deductions, the decision
 * WeighingCore takes on each reading, the class totals and the number masks. The core keeps state
 * between readings, so the order they are fed in is part of each scenario: an empty scale arms it,
 * a recorded half disarms it, and a stable weight is recorded only while it is armed. Rules builds
 * the shared settings and Play runs a list of readings through one core. The mask tests at the end
 * work on the locale and on the display separators, which outlive a single call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/text/NumberFormat.h"
#include "station/WeighingCore.h"
#include "support/CommaLocale.h"

namespace {

using station::ScaleReading;
using station::WeighingCore;
using station::WeighingFactors;
using station::WeighingRules;
using station::WeightColour;

// The expected numbers below rest on these defaults: 250 gross less tare 3 is 247, and a net of 60
// is the limit for recording. Changing a default breaks tests that do not mention it. Empty
// factors mean that nothing is deducted.
WeighingRules Rules(double tara = 3, double minimum = 60, WeighingFactors factors = {}) {
  WeighingRules r;
  r.tara = tara;
  r.minimumWeight = minimum;
  r.factors = std::move(factors);
  r.sex = "M";
  r.decimals = 1;
  r.interval = 1;
  return r;
}

TEST(Deduct, ModesAndTheirThresholds) {
  struct Case {
    const char* name;
    WeighingFactors factors;
    const char* sex;
    double weight, expected, factor;
  } cases[] = {
      {"K below 3x factor keeps the weight", {"K", 30, 0, 0, 0}, "M", 85.0, 85.0, 0},
      {"K at 3x factor keeps the weight", {"K", 30, 0, 0, 0}, "M", 90.0, 90.0, 0},
      {"K takes the factor", {"K", 2, 0, 0, 0}, "M", 207.0, 205.0, 2},
      {"P factor 34 never deducts", {"P", 34, 1, 0, 0}, "M", 200.0, 200.0, 0},
      {"P takes factor times k percent", {"P", 1, 0.5, 0, 0}, "M", 200.0, 199.0, 1},
      {"A male percentage", {"A", 0, 0, 2.5, 1.5}, "M", 100.1, 97.6, 2.5},
      {"A female percentage", {"A", 0, 0, 2.5, 1.5}, "F", 100.0, 98.5, 1.5},
      {"A rounds the deduction to cents, halves to even", {"A", 0, 0, 2.5, 0}, "M", 100.5, 97.99, 2.5},
      {"unknown mode keeps the weight", {"X", 5, 1, 1, 1}, "M", 100.0, 100.0, 0},
  };
  for (const auto& c : cases) {
    const station::Deduction d = station::Deduct(c.weight, c.factors, c.sex);
    // Compared with a margin because the subtraction leaves binary noise: 100.1 - 2.5 is not
    // exactly 97.6 as a double.
    EXPECT_NEAR(d.weight, c.expected, 1e-9) << c.name;
    // The factor is the parameter that was applied, not the kilograms taken off, and it is 0
    // whenever the weight was kept.
    EXPECT_DOUBLE_EQ(d.factor, c.factor) << c.name;
  }
}

// One reading after another through the core, as the scale sends them.
struct Step {
  double gross;
  bool stable;
  WeightColour colour;
  const char* status;  // nullptr: the reading leaves the status line as it is
  const char* net;
  bool record;
  // Compared only when record is true; the 0 in the other steps is a filler.
  double weight;
};

// One core lives through the whole list, so a step's expectations hold only after the steps above
// it. Adding, removing or moving a reading can change what the later ones should give.
void Play(const char* name, const WeighingRules& rules, const std::vector<Step>& steps) {
  WeighingCore core;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    const auto step = core.Take(ScaleReading{s.gross, s.stable}, rules);
    SCOPED_TRACE(std::string(name) + ", reading " + std::to_string(i + 1));
    EXPECT_EQ(step.colour, s.colour);
    // A missing status and a nullptr both become "(none)", so a step also fails when the core sets
    // a status that should have been left alone.
    EXPECT_EQ(step.status.value_or("(none)"), s.status ? s.status : "(none)");
    EXPECT_EQ(step.netText, s.net);
    // The tare text stays the same even when the tare is not subtracted from the net. Only the
    // tares 3 and 0 are known here, so a scenario with another tare needs its text added.
    EXPECT_EQ(step.taraText, "-" + std::string(rules.tara == 3 ? "3.0" : "0.0"));
    EXPECT_EQ(step.record, s.record);
    if (s.record) {
      EXPECT_DOUBLE_EQ(step.weight, s.weight);
    }
  }
}

TEST(WeighingCore, ArmingStabilityAndTheMinimum) {
  const auto Y = WeightColour::Yellow, G = WeightColour::Green, R = WeightColour::Red;
  // Recording 247 disarms the core. That is why the second stable 250 brings no status, and why
  // the unstable reading after it says "Aguardando Pesagem.." where an armed core says
  // "Estabilizando Peso..".
  Play("an empty scale arms, a stable weight records net of tare", Rules(),
       {{0, true, Y, "Aguardando Pesagem..", "0000.0", false, 0},
        {180, false, R, "Estabilizando Peso..", "0177.0", false, 0},
        {250, true, G, "Confirmando Pesagem..", "0247.0", true, 247},
        {250, true, G, nullptr, "0247.0", false, 0},  // still hanging: not again
        {250, false, R, "Aguardando Pesagem..", "0247.0", false, 0}});
  // A new core starts disarmed: the first 250 is shown in green as 247 but not recorded, and only
  // the 0 after it opens the way for 251 - 3 = 248.
  Play("a carcass hanging at start waits for the scale to empty", Rules(),
       {{250, true, G, nullptr, "0247.0", false, 0},
        {0, true, Y, "Aguardando Pesagem..", "0000.0", false, 0},
        {251, true, G, "Confirmando Pesagem..", "0248.0", true, 248}});
  // A net equal to the minimum does not use up the arming: 63.1 is recorded right after 63 with no
  // empty scale between them.
  Play("net must exceed the minimum", Rules(),
       {{0, true, Y, "Aguardando Pesagem..", "0000.0", false, 0},
        {63, true, G, nullptr, "0060.0", false, 0},  // net 60.0: equal, not recorded
        {63.1, true, G, "Confirmando Pesagem..", "0060.1", true, 60.1}});
  // The colour follows the gross and the recording follows the net. 59.9 is under 60 and stays
  // yellow, and the 70 after it is recorded without another 0.
  Play("a gross below the minimum stays yellow and keeps the station armed", Rules(),
       {{0, true, Y, "Aguardando Pesagem..", "0000.0", false, 0},
        {59.9, true, Y, "Aguardando Pesagem..", "0056.9", false, 0},
        {70, true, G, "Confirmando Pesagem..", "0067.0", true, 67}});
  // 2 - 3 would be negative, so the net text shows the 2 kg gross as it is.
  Play("below the tare the gross is shown without it", Rules(), {{2, true, Y, "Aguardando Pesagem..", "0002.0", false, 0}});
}

// The deduction comes off as well as the tare: 207 is above 3 x 2, so it loses 2 and then 3,
// giving 202. The step reports the factor 2 along with the weight.
TEST(WeighingCore, RecordsTheDeductedRoundedWeightWithItsFactor) {
  WeighingCore core;
  const WeighingRules rules = Rules(3, 60, {"K", 2, 0, 0, 0});
  core.Take({0, true}, rules);
  const auto step = core.Take({207, true}, rules);
  ASSERT_TRUE(step.record);
  EXPECT_DOUBLE_EQ(step.weight, 202.0);
  EXPECT_DOUBLE_EQ(step.factor, 2.0);

  // A half with no deduction records factor 0, whatever an earlier reading deducted.
  WeighingCore other;
  // With factor 30 the limit is 90: the unstable 120 lies above it and the stable 85 below. A
  // factor carried over from the first reading would show up as 30 instead of 0.
  const WeighingRules big = Rules(3, 60, {"K", 30, 0, 0, 0});
  other.Take({0, true}, big);
  other.Take({120, false}, big);  // deducted on the display
  const auto light = other.Take({85, true}, big);
  ASSERT_TRUE(light.record);
  EXPECT_DOUBLE_EQ(light.weight, 82.0);
  EXPECT_DOUBLE_EQ(light.factor, 0.0);
}

TEST(WeighingCore, RoundsToTheScaleIntervalBeforeTheTare) {
  WeighingRules rules = Rules(0, 10);
  // With one decimal, interval 5 means a grid of 0.5 kg. 123.3 is off that grid and goes to the
  // whole kilogram, 123.0, and not to 123.5, the nearest step of the grid.
  rules.interval = 5;
  WeighingCore core;
  core.Take({0, true}, rules);
  const auto step = core.Take({123.3, true}, rules);
  ASSERT_TRUE(step.record);
  EXPECT_DOUBLE_EQ(step.weight, 123.0);
  EXPECT_EQ(step.netText, "0123.0");
}

// Disarm cancels the arming given by the empty scale, so a weight that would have been recorded is
// passed over until another 0 arrives.
TEST(WeighingCore, DisarmedByAStopUntilTheScaleEmpties) {
  WeighingCore core;
  const WeighingRules rules = Rules();
  core.Take({0, true}, rules);
  EXPECT_TRUE(core.IsArmed());
  core.Disarm();
  EXPECT_FALSE(core.Take({250, true}, rules).record);
  core.Take({0, true}, rules);
  EXPECT_TRUE(core.Take({250, true}, rules).record);
}

// The returning weight is compared with the last recorded one. Against 250 gross, 247 is 3 kg away
// and still within the tolerance, so the operator is asked; 254 is 4 kg away and is recorded at
// once.
TEST(WeighingCore, AScaleBackFromALostLinkWithoutTheEmptyScaleSeen) {
  // After recording 247 kg the link drops while the half is lifted off; the scale comes back with
  // the weight below on it. Tolerance 3 kg.
  struct Case {
    const char* name;
    double grossBack;
    bool interrupted;  // the link was lost (or only nothing was seen)
    bool record, ask;
  } cases[] = {
      {"a weight clearly unlike the last half is a new half", 213, true, true, false},
      {"the same half still hanging is asked about", 250, true, false, true},
      {"within the tolerance is asked about", 247, true, false, true},
      {"just beyond the tolerance is a new half", 254, true, true, false},
      {"without a lost link nothing is recorded before the empty scale", 213, false, false, false},
  };
  const WeighingRules rules = Rules();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WeighingCore core;
    core.Take({0, true}, rules);
    ASSERT_TRUE(core.Take({250, true}, rules).record);
    // Comes after the recording, while the core is disarmed. It lets the next stable weight be
    // judged against the last half instead of being ignored until a 0 is seen.
    if (c.interrupted) core.EmptyMayGoUnseen();
    const auto step = core.Take({c.grossBack, true}, rules);
    EXPECT_EQ(step.record, c.record);
    EXPECT_EQ(step.askNewHalf, c.ask);
    // Asked once: the same reading again neither records nor asks until the operator answers.
    const auto again = core.Take({c.grossBack, true}, rules);
    // The cause differs by row: a half just recorded has disarmed the core, an open question is
    // not repeated, and without a lost link the core still waits for the 0.
    EXPECT_FALSE(again.record);
    EXPECT_FALSE(again.askNewHalf);
    if (c.ask) {
      core.Arm();  // the operator says it is a new half
      EXPECT_TRUE(core.Take({c.grossBack, true}, rules).record);
    }
  }
  // Lost while armed (the scale was empty): the next half is recorded as usual, nothing asked.
  WeighingCore core;
  core.Take({0, true}, rules);
  core.EmptyMayGoUnseen();
  const auto step = core.Take({250, true}, rules);
  EXPECT_TRUE(step.record);
  EXPECT_FALSE(step.askNewHalf);
}

// A minimum of 0 stands for 10 kg. The class discount applies only when it is switched on and the
// percentage is above zero, so 300 less 10% is 270 while -5 leaves 300.
TEST(WeighingRules, MinimumTotalsForTheClass) {
  EXPECT_DOUBLE_EQ(station::MinimumWeightOrDefault(0), 10.0);
  EXPECT_DOUBLE_EQ(station::MinimumWeightOrDefault(60), 60.0);
  struct Case {
    double total;
    bool discount;
    double percent, expected;
  } classes[] = {{300, false, 10, 300}, {300, true, 10, 270}, {300, true, 0, 300}, {300, true, -5, 300}};
  for (const auto& c : classes) EXPECT_DOUBLE_EQ(station::TotalForClass(c.total, c.discount, c.percent), c.expected) << c.percent;
  EXPECT_DOUBLE_EQ(station::RemainingAfterReversal(300, 120), 180.0);
  // Taking back the whole weight leaves 0.1 and not 0.
  EXPECT_DOUBLE_EQ(station::RemainingAfterReversal(120, 120), 0.1);
}

}  // namespace

// The screen's numbers through their masks, also where the host's locale writes a decimal comma.
TEST(FormatNumber, MasksOfTheScreenWhateverTheLocale) {
  // A # digit disappears when it is zero, and the decimal point goes with it if nothing follows:
  // 0.04 under "#######0.#" is "0". A negative value that rounds to zero loses its minus sign, so
  // -0.04 is "0.0".
  struct Case {
    double value;
    const char* mask;
    const char* expected;
  } cases[] = {
      {247.45, "0.0", "247.5"},
      {0.05, "0.0", "0.1"},
      {1234.5, "#,##0.00", "1,234.50"},
      {-0.04, "0.0", "0.0"},
      {3, "#######0.0", "3.0"},
      {27, "#######0.#", "27"},
      {0.5, "#######0.#", "0.5"},
      {0.04, "#######0.#", "0"},
      {18.25, "0.0#", "18.25"},
      {18.2, "0.0#", "18.2"},
      {1234567.5, "##,###,##0.0", "1,234,567.5"},
  };
  for (const bool comma : {false, true}) {
    // Declared inside the loop so that the comma locale lasts for the second pass only.
    std::optional<testsupport::CommaLocale> locale;
    if (comma) {
      // Stops here if the locale did not take effect, since the second pass would then only repeat
      // the first and prove nothing.
      ASSERT_TRUE(locale.emplace().Active());
    }
    for (const Case& c : cases)
      EXPECT_EQ(text::FormatNumber(c.value, c.mask, {}), c.expected)
          << c.value << " " << c.mask << (comma ? " (decimal comma locale)" : "");
  }
}

// Each language writes the mask's separators its own way; the screen follows the one set.
TEST(FormatNumber, SeparatorsOfEachLanguage) {
  struct Case {
    int language;
    double value;
    const char* mask;
    const char* expected;
  } cases[] = {
      {1, 1234.5, "##,###,##0.0", "1,234.5"}, {2, 1234.5, "##,###,##0.0", "1.234,5"}, {3, 1234.5, "##,###,##0.0", "1,234.5"},
      {2, 0.5, "#######0.#", "0,5"},          {2, 156.1, "0000.0", "0156,1"},         {0, 7.25, "0.00", "7.25"},
  };
  // The display separators are shared by the whole process. They are saved here and put back after
  // the loop, and the loop uses EXPECT, which does not leave the test early, so a failed row still
  // reaches the restore.
  const text::NumberSeparators before = text::DisplaySeparators();
  for (const Case& c : cases) {
    EXPECT_EQ(text::FormatNumber(c.value, c.mask, text::SeparatorsOfLanguage(c.language)), c.expected) << c.language;
    text::SetDisplaySeparators(text::SeparatorsOfLanguage(c.language));
    // Without a third argument FormatNumber takes the display separators set on the line above, so
    // both ways must give the same text.
    EXPECT_EQ(text::FormatNumber(c.value, c.mask), c.expected) << c.language << " as the screen's language";
  }
  text::SetDisplaySeparators(before);
}
