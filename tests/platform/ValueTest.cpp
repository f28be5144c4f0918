/*
 * Checks how database values turn into text, numbers and dates, and how an in-memory DataSet is
 * edited and read. Everything runs in the process itself, without a connection. The locale test
 * switches the process to a decimal comma first, and only then computes the texts it compares.
 */
#include <gtest/gtest.h>

#include "platform/db/DataSet.h"
#include "platform/db/Value.h"
#include "platform/json/Json.h"
#include "support/CommaLocale.h"

namespace {

TEST(Value, ConversionsAsTheFormsReadThem) {
  // A null value reads as empty text and as zero here, without an error.
  EXPECT_EQ(db::Value().AsString(), "");
  EXPECT_EQ(db::Value().AsInteger(), 0);
  EXPECT_EQ(db::Value(db::Decimal{"132.750"}).AsFloat(), 132.75);
  EXPECT_EQ(db::Value(db::Decimal{"12.000"}).AsInteger(), 12);
  EXPECT_EQ(db::Value(247.0).AsString(), "247");
  // In binary floating point the sum is 0.30000000000000004, so the text has to be rounded to give
  // "0.3".
  EXPECT_EQ(db::Value(0.1 + 0.2).AsString(), "0.3");
  EXPECT_EQ(db::Value(" 42 ").AsInteger(), 42);
  EXPECT_THROW(db::Value("abc").AsInteger(), db::ConversionError);
  EXPECT_THROW(db::Value("1,5").AsFloat(), db::ConversionError);
}

// A plant's computer in Portuguese writes numbers with a decimal comma; the values that go to the
// server, the service and the screen never do.
TEST(Value, NumbersIgnoreTheProcessLocale) {
  // The locale must be in force before the table below is built, since its initialisers already do
  // the conversions. Without the assertion the test would pass for nothing where no such locale is
  // active.
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.Active());
  struct Case {
    const char* name;
    std::string got, expected;
  } cases[] = {
      {"a float's text", db::Value(247.5).AsString(), "247.5"},
      {"a small float's text", db::FormatFloat(0.000001), "0.000001"},
      {"a large float's text", db::FormatFloat(1e20), "100000000000000000000"},
      {"a decimal read as a float", db::FormatFloat(db::Value(db::Decimal{"247.50"}).AsFloat()), "247.5"},
      {"a time's milliseconds", std::to_string(db::ParseDateTime("2026-12-15 10:20:30.250")->millisecond), "250"},
      {"a real for the service", json::FormatReal(247.5), "247.50"},
      {"a real rounded for the service", json::FormatReal(0.125), "0.13"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// Serials count days, with the time as a fraction: 3 hours plus 0.125 * 24 = 3 hours gives 6. Day
// 1 is 1899-12-31, so day 0 is 1899-12-30.
TEST(Value, DateSerialArithmeticRoundTrips) {
  db::DateTime dt{{2026, 12, 15}, 3, 0, 0, 0};
  EXPECT_EQ(db::FromSerial(db::ToSerial(dt)), dt);
  // 0.125 day is exactly three hours.
  EXPECT_EQ(db::FromSerial(db::ToSerial(dt) + 0.125).hour, 6);
  EXPECT_DOUBLE_EQ(db::ToSerial({{1899, 12, 31}}), 1.0);
  auto parsed = db::ParseDateTime("2026-01-02 10:20:30.5");
  ASSERT_TRUE(parsed);
  // The digits after the point are a fraction of a second, so ".5" is 500 milliseconds and not 5.
  EXPECT_EQ(parsed->millisecond, 500);
  EXPECT_FALSE(db::ParseDate("2026-13-01"));
}

TEST(DataSet, FieldsByNameIgnoreCaseAndInMemoryEditing) {
  db::DataSet cds({{"PESO", db::FieldKind::Float}, {"ID_LOTE_ECOTRACE", db::FieldKind::String, 40}});
  EXPECT_TRUE(cds.Eof());
  EXPECT_TRUE(cds.FieldByName("peso").IsNull());  // empty set reads null
  // SetField writes into the row that Append adds; First then moves to that row before it is read.
  cds.Append();
  cds.SetField("peso", 132.75);
  cds.SetField("Id_Lote_Ecotrace", "512-7");
  cds.First();
  EXPECT_EQ(cds.RecordCount(), 1);
  EXPECT_EQ(cds.FieldByName("PESO").AsFloat(), 132.75);
  EXPECT_EQ(cds.FieldByName("id_lote_ecotrace").AsString(), "512-7");
  EXPECT_THROW(cds.FieldByName("nao_existe"), db::FieldNotFound);
  cds.Empty();
  EXPECT_EQ(cds.RecordCount(), 0);
}

}  // namespace
