#include <gtest/gtest.h>

#include "platform/db/DataSet.h"
#include "platform/db/Value.h"

namespace {

TEST(Value, ConversionsAsTheFormsReadThem) {
  EXPECT_EQ(db::Value().AsString(), "");
  EXPECT_EQ(db::Value().AsInteger(), 0);
  EXPECT_EQ(db::Value(db::Decimal{"132.750"}).AsFloat(), 132.75);
  EXPECT_EQ(db::Value(db::Decimal{"12.000"}).AsInteger(), 12);
  EXPECT_EQ(db::Value(247.0).AsString(), "247");
  EXPECT_EQ(db::Value(0.1 + 0.2).AsString(), "0.3");
  EXPECT_EQ(db::Value(" 42 ").AsInteger(), 42);
  EXPECT_THROW(db::Value("abc").AsInteger(), db::ConversionError);
  EXPECT_THROW(db::Value("1,5").AsFloat(), db::ConversionError);
}

TEST(Value, DateSerialArithmeticRoundTrips) {
  db::DateTime dt{{2026, 12, 15}, 3, 0, 0, 0};
  EXPECT_EQ(db::FromSerial(db::ToSerial(dt)), dt);
  // 0.125 day is exactly three hours.
  EXPECT_EQ(db::FromSerial(db::ToSerial(dt) + 0.125).hour, 6);
  EXPECT_DOUBLE_EQ(db::ToSerial({{1899, 12, 31}}), 1.0);
  auto parsed = db::ParseDateTime("2026-01-02 10:20:30.5");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->millisecond, 500);
  EXPECT_FALSE(db::ParseDate("2026-13-01"));
}

TEST(DataSet, FieldsByNameIgnoreCaseAndInMemoryEditing) {
  db::DataSet cds({{"PESO", db::FieldKind::Float}, {"ID_LOTE_ECOTRACE", db::FieldKind::String, 40}});
  EXPECT_TRUE(cds.Eof());
  EXPECT_TRUE(cds.FieldByName("peso").IsNull());  // empty set reads null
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
