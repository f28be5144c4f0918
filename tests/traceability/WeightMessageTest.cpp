// The weight and cancel bodies written from the typed message are the very text the mapping of
// a data set record gives (the way they were made before), for awkward weights, lots and days.
#include <gtest/gtest.h>

#include "traceability/JsonMaps.h"
#include "traceability/WeightMessage.h"

namespace traceability {
namespace {

// The message as one data set record, the columns the mapping lists read.
db::DataSet Record(const WeightMessage& m) {
  db::DataSet record({{"PESO", db::FieldKind::Float},
                      {"CARCACA", db::FieldKind::Integer},
                      {"DATA_ABATE", db::FieldKind::Date},
                      {"SEQUENCIA", db::FieldKind::Integer},
                      {"ID_LOTE_ECOTRACE", db::FieldKind::String, 40}});
  record.Append();
  record.SetField("PESO", m.weight);
  record.SetField("CARCACA", m.banda);
  record.SetField("DATA_ABATE", m.slaughterDate);
  record.SetField("SEQUENCIA", m.slaughterSequence);
  record.SetField("ID_LOTE_ECOTRACE", m.lot);
  return record;
}

TEST(WeightMessage, BodiesAreTheTextTheRecordMappingGives) {
  const WeightMessage cases[] = {
      {"4512-37", 2, 37, {2024, 5, 2}, 132.75}, {"4512-1", 1, 1, {2026, 12, 31}, 0},
      {"", 1, 0, {1999, 1, 1}, 250.5},          {"77-3", 2, 9000000000, {2024, 2, 29}, 0.005},
      {"77-3", 1, 12, {2024, 2, 29}, 99.995},   {"77-3", 1, 12, {2024, 2, 29}, 1234567.891},
      {"77-3", 2, 12, {2024, 2, 29}, -3.2},     {"Lote \"ç\" <1/2> \\ é", 2, 5, {2025, 10, 9}, 180.125},
  };
  for (const WeightMessage& m : cases) {
    SCOPED_TRACE(m.lot + " " + std::to_string(m.weight));
    const db::DataSet record = Record(m);
    EXPECT_EQ(WeightUpdateJson(m), RecordToJson(&record, kWeightUpdateMap));
    EXPECT_EQ(WeightCancelJson(m), RecordToJson(&record, kWeightCancelMap));
  }
  EXPECT_EQ(WeightUpdateJson(cases[0]), R"({"in_dt_abate":"2024-05-02","in_nr_sequencial":37,"in_nr_banda":2,"in_peso":"132.75"})");
  EXPECT_EQ(WeightCancelJson(cases[0]),
            R"({"in_dt_abate":"2024-05-02","in_nr_sequencial":37,"in_nr_banda":2,"in_nr_lote_abate":"4512-37"})");
}

}  // namespace
}  // namespace traceability
