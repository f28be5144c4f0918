// Typed rows against the real server: how many rows a statement may give, and nullable columns
// read as optional values, a null never as zero.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/Row.h"
#include "support/PgTestDb.h"

namespace {

using testsupport::PgTestDb;

// Each test gets a connection of its own, opened in SetUp and destroyed with the fixture. Select
// ties its query to that connection, so a query must not outlive the test body.
class Rows : public ::testing::Test {
 protected:
  void SetUp() override { conn = PgTestDb::Instance().Connect("rows"); }
  db::Query Select(const std::string& sql) { return db::Query(*conn, sql); }
  std::unique_ptr<db::Connection> conn;
};

// Each read below builds a new query from the same text, so what one read does to its rows, or the
// exception it ends with, cannot touch the next.
TEST_F(Rows, EachReadAcceptsOnlyTheRowCountItAsksFor) {
  // -1: the read throws RowCountError.
  const struct {
    int rows;
    // one is the value of n that One must give; optional tells whether Optional holds a row (1) or
    // is empty (0). With no row One throws while Optional is merely empty; from two rows up both
    // throw, since neither may pick a row silently.
    int one, optional;
  } cases[] = {{0, -1, 0}, {1, 1, 1}, {2, -1, -1}, {5, -1, -1}};
  for (const auto& c : cases) {
    // generate_series(1, 0) gives no rows, so the empty case needs no statement of its own.
    const std::string sql = "select n from generate_series(1, " + std::to_string(c.rows) + ") n";
    SCOPED_TRACE(sql);
    if (c.one < 0) {
      EXPECT_THROW(Select(sql).One(), db::RowCountError);
    } else {
      EXPECT_EQ(Select(sql).One().Get<int>("n"), c.one);
    }
    if (c.optional < 0) {
      EXPECT_THROW(Select(sql).Optional(), db::RowCountError);
    } else {
      const auto row = Select(sql).Optional();
      EXPECT_EQ(row.has_value(), c.optional == 1);
    }
    std::vector<int64_t> all;
    // The column is n in the statement and N here: names are matched without regard to case.
    for (const db::Row& row : Select(sql).All()) all.push_back(row.Get<int64_t>("N"));
    ASSERT_EQ(all.size(), static_cast<size_t>(c.rows));
    // The series starts at 1, so index 0 must hold 1; this checks the order of the rows as well as
    // their values.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<int64_t>(i + 1));
  }
}

TEST_F(Rows, RowCountErrorNamesTheStatement) {
  try {
    // "where false" gives no row, so One must throw and the message must carry both the count, 0,
    // and the statement's text.
    Select("select 1 as um from orvex.dual where false").One();
    FAIL() << "no error";
  } catch (const db::RowCountError& e) {
    EXPECT_NE(std::string(e.what()).find("got 0: select 1 as um from orvex.dual"), std::string::npos) << e.what();
  }
}

// Every kind of column, null and not null: Get of a null throws naming the column, Optional gives
// nullopt; a value reads the same through both.
TEST_F(Rows, NullsAreNeverReadAsValues) {
  using Read = std::function<std::string(const db::Row&, const char*, bool optional)>;
  // The argument of as serves only for its type: as(int{}) gives a reader with T = int, and the
  // zero itself is never looked at. Wrapping the readers in one std::function type lets columns of
  // different types share a table.
  auto as = [](auto type) -> Read {
    using T = decltype(type);
    return [](const db::Row& row, const char* column, bool optional) {
      // Each type is turned into text so that one expected string fits them all: the double read
      // from 132.750 becomes "132.75" and the boolean false becomes "0".
      auto text = [](const T& v) {
        if constexpr (std::is_same_v<T, std::string>)
          return v;
        else if constexpr (std::is_same_v<T, db::Date>)
          return db::FormatDate(v);
        else if constexpr (std::is_same_v<T, db::DateTime>)
          return db::FormatDateTime(v);
        else
          return db::Value(v).AsString();
      };
      // On a null column Get throws before text is called; the last check of the loop relies on
      // this.
      if (!optional) return text(row.Get<T>(column));
      const std::optional<T> v = row.Optional<T>(column);
      // The marker differs from the empty string on purpose: the varchar case has '' as a real
      // value, which must not be mistaken for a null.
      return v ? text(*v) : std::string("<null>");
    };
  };
  // The zeros, the false and the empty string are here because a null misread as a default would
  // look just like them. 9000000000 is above 2147483647, the largest 32-bit integer, so it shows
  // that bigint is read at full width.
  const struct {
    const char* type;
    const char* value;
    Read read;
    const char* expected;
  } cases[] = {
      {"integer", "0", as(int{}), "0"},
      {"bigint", "9000000000", as(int64_t{}), "9000000000"},
      {"numeric(12,3)", "132.750", as(double{}), "132.75"},
      {"numeric(12,3)", "0", as(double{}), "0"},
      {"double precision", "0.5", as(double{}), "0.5"},
      {"varchar(10)", "", as(std::string{}), ""},
      {"text", "Açougue", as(std::string{}), "Açougue"},
      {"boolean", "false", as(bool{}), "0"},
      {"date", "2026-02-28", as(db::Date{}), "2026-02-28"},
      {"timestamp(0)", "2026-12-15 13:04:05", as(db::DateTime{}), "2026-12-15 13:04:05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The type name is pasted into the statement because SQL takes no parameter in that place; the
    // value is bound and cast by the server. One row thus holds the same type twice, with a value
    // in valor and a null in vazio.
    const db::RowSet rows =
        Select(std::string("select cast(:v as ") + c.type + ") as valor, cast(null as " + c.type + ") as vazio").Bind("v", c.value).All();
    const db::Row row = rows.One();
    EXPECT_EQ(c.read(row, "valor", false), c.expected);
    EXPECT_EQ(c.read(row, "VALOR", true), c.expected);
    EXPECT_EQ(c.read(row, "vazio", true), "<null>");
    EXPECT_TRUE(row.IsNull("vazio"));
    EXPECT_FALSE(row.IsNull("valor"));
    try {
      c.read(row, "vazio", false);
      ADD_FAILURE() << "a null read as a value";
    } catch (const db::NullColumn& e) {
      EXPECT_EQ(e.Column(), "vazio");
      EXPECT_NE(std::string(e.what()).find("'vazio'"), std::string::npos);
    }
  }
}

TEST_F(Rows, ValuesThatCannotBeTheTypeAskedForNameTheColumn) {
  // Each value breaks a different limit: 3000000000 is above the int maximum of 2147483647, 70000
  // is above the int16_t maximum of 32767, and 'abc' is no number. Optional must throw as well,
  // because only a null may give nullopt.
  const db::Row row = Select("select 3000000000::bigint as grande, 'abc'::text as letras, 70000 as medio").One();
  const struct {
    const char* column;
    std::function<void()> read;
  } cases[] = {
      {"grande", [&] { row.Get<int>("grande"); }},
      {"medio", [&] { row.Get<int16_t>("medio"); }},
      {"letras", [&] { row.Get<int64_t>("letras"); }},
      {"letras", [&] { row.Optional<double>("letras"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    try {
      c.read();
      ADD_FAILURE() << "no error";
    } catch (const db::ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + c.column + "'"), std::string::npos) << e.what();
    }
  }
  // The same column read with a wide enough type still gives its value, so the failures above come
  // from the type asked for, not from the data. A name that is not in the row is a different
  // error, FieldNotFound.
  EXPECT_EQ(row.Get<int64_t>("grande"), 3000000000);
  EXPECT_THROW(row.Get<int>("ausente"), db::FieldNotFound);
}

TEST_F(Rows, RowsOutliveTheQueryAndAViewReadsAGridInPlace) {
  // Declared outside the block so that the row is read after its query has been destroyed.
  std::optional<db::Row> kept;
  {
    db::Query q(*conn, "select 'a' as letra");
    kept = q.One();
  }
  EXPECT_EQ(kept->Get<std::string>("letra"), "a");

  // The rows are (1, 10), (2, null) and (3, 30). The view counts from 0, so view[2] is the row
  // with 30 and view[1] the one with the null.
  db::Query grid(*conn, "select n, case when n = 2 then null else n * 10 end as dez from generate_series(1, 3) n");
  grid.Open();
  const db::RowSet view = db::RowSet::View(grid);
  ASSERT_EQ(view.Size(), 3u);
  EXPECT_EQ(view[2].Get<int>("dez"), 30);
  EXPECT_FALSE(view[1].Optional<int>("dez"));
  EXPECT_EQ(grid.RecordCount(), 3) << "the grid keeps its rows";
}

}  // namespace
