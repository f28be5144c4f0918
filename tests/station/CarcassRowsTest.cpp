/*
 * Checks how an animal's carcass row is made or completed when one of its two halves is weighed.
 * Everything runs on values in memory: a queued half, the station's defaults and a weight go into
 * CarcassRowWithHalf, and the returned row is compared column by column. AfterHalfA supplies the
 * row that a second half is then added to, so both tests cover making a row as well as adding to
 * one.
 */
#include <gtest/gtest.h>

#include <optional>

#include "station/CarcassRows.h"

namespace {

using station::CarcassRow;
using station::QueuedHalf;

// The texts that end in the banda differ between A and B, so a value put in the other half's
// column shows up as CAM-A against CAM-B.
QueuedHalf Half(const char* banda) {
  QueuedHalf h;
  h.banda = banda;
  h.species = db::Value(int64_t{1});
  h.age = db::Value(int64_t{24});
  h.carcassTyping = db::Value("T2");
  h.storeAddress = db::Value(std::string("CAM-") + banda);
  h.quality = db::Value(std::string("Q-") + banda);
  h.cattleTyping = db::Value(std::string("G-") + banda);
  return h;
}

// The animal's row after its half A: what the second half finds.
CarcassRow AfterHalfA() {
  return station::CarcassRowWithHalf(std::nullopt, {.id = 7, .lote = db::Value(int64_t{3}), .terminal = "BAL1", .tara = 2.5}, Half("A"),
                                     150.0, 1.5, 10);
}

TEST(CarcassRowWithHalf, EachHalfFillsItsOwnColumnsAndTheTotalAddsUp) {
  struct Case {
    const char* name;
    std::optional<CarcassRow> existing;
    const char* banda;
    double weight, factor;
    // The new half's place is one more than this count: 10 gives 11, and 0 gives 1.
    int64_t halvesBefore;
    // expected
    int64_t id;
    double weightA, weightB, factor1, factor2, total;
    int64_t ordinal1, ordinal2;
    const char* endereco1;
    const char* endereco2;
  } cases[] = {
      {"first half A makes the row", std::nullopt, "A", 150.0, 1.5, 10, 99, 150.0, 0, 1.5, 0, 150.0, 11, 0, "CAM-A", ""},
      {"first half B makes the row", std::nullopt, "B", 140.0, 0, 0, 99, 0, 140.0, 0, 0, 140.0, 0, 1, "", "CAM-B"},
      {"half B on the row of half A", AfterHalfA(), "B", 148.0, 2.0, 11, 7, 150.0, 148.0, 1.5, 2.0, 298.0, 11, 12, "CAM-A", "CAM-B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Id 99 is offered in each case but taken only by a new row. The row of half A keeps its 7,
    // and its total goes from 150 to 150 + 148 = 298.
    const CarcassRow row =
        station::CarcassRowWithHalf(c.existing, {.id = 99, .lote = db::Value(int64_t{3}), .terminal = "BAL2", .tara = 3.0}, Half(c.banda),
                                    c.weight, c.factor, c.halvesBefore);
    EXPECT_EQ(row.id, c.id);
    EXPECT_DOUBLE_EQ(row.weightA.AsFloat(), c.weightA);
    EXPECT_DOUBLE_EQ(row.weightB.AsFloat(), c.weightB);
    EXPECT_DOUBLE_EQ(row.factorA.AsFloat(), c.factor1);
    EXPECT_DOUBLE_EQ(row.factorB.AsFloat(), c.factor2);
    EXPECT_DOUBLE_EQ(row.total, c.total);
    EXPECT_EQ(row.lotPlaceA.AsInteger(), c.ordinal1);
    EXPECT_EQ(row.lotPlaceB.AsInteger(), c.ordinal2);
    EXPECT_EQ(row.storeAddress.IsNull() ? "" : row.storeAddress.AsString(), c.endereco1);
    EXPECT_EQ(row.storeAddressB.IsNull() ? "" : row.storeAddressB.AsString(), c.endereco2);
  }
}

TEST(CarcassRowWithHalf, ANewRowTakesTheHalfsClassificationAndTheStationsDefaults) {
  const CarcassRow fresh = AfterHalfA();
  EXPECT_EQ(fresh.lote.AsInteger(), 3);
  EXPECT_EQ(fresh.terminalName.AsString(), "BAL1");
  EXPECT_DOUBLE_EQ(fresh.tara.AsFloat(), 2.5);
  EXPECT_EQ(fresh.printed.AsInteger(), 0);
  EXPECT_EQ(fresh.difWeighingPlace.AsString(), "B");
  EXPECT_EQ(fresh.species.AsInteger(), 1);
  EXPECT_EQ(fresh.carcassTyping.AsString(), "T2");

  // An existing row keeps what it was made with: the second half's station and tara do not
  // overwrite them.
  const CarcassRow both = station::CarcassRowWithHalf(fresh, {.id = 99, .terminal = "BAL2", .tara = 9.0}, Half("B"), 148.0, 0, 11);
  EXPECT_EQ(both.terminalName.AsString(), "BAL1");
  EXPECT_DOUBLE_EQ(both.tara.AsFloat(), 2.5);
  // The second call passes no lote, so the 3 can only come from the existing row.
  EXPECT_EQ(both.lote.AsInteger(), 3);
}

}  // namespace
