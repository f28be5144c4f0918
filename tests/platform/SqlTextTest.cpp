/*
 * Checks how SQL with named :parameters is rewritten to PostgreSQL's numbered $1, $2 form, and how
 * literals and identifiers are quoted. Each ScanCase passes once through ParseSql, and both the
 * new text and the list of names are compared. The first name in the list belongs to $1, the
 * second to $2, so text and list must agree on the order.
 */
#include <gtest/gtest.h>

#include "platform/db/SqlText.h"

namespace {

struct ScanCase {
  const char* sql;
  const char* text;
  // Names stand in order of first use and in the spelling of that first use: :id, :ID and :Id give
  // the single name id, and all three become $1.
  std::vector<std::string> names;
};

class ParamScanner : public ::testing::TestWithParam<ScanCase> {};

// In "select :a::int + :b" the first colon starts a parameter and the double colon is a cast, so
// the result is "select $1::int + $2". A literal that is never closed runs to the end of the text,
// and a :x in it stays as it is.
TEST_P(ParamScanner, FindsParametersOnlyOutsideLiteralsCommentsAndCasts) {
  const auto& c = GetParam();
  auto parsed = db::ParseSql(c.sql);
  EXPECT_EQ(parsed.text, c.text);
  EXPECT_EQ(parsed.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParamScanner,
    ::testing::Values(ScanCase{"select * from t where a = :a and b = :B", "select * from t where a = $1 and b = $2", {"a", "B"}},
                      // A name used twice (in any case) is one parameter.
                      ScanCase{"where x = :id or y = :ID or z = :Id", "where x = $1 or y = $1 or z = $1", {"id"}},
                      ScanCase{"select ':nao', 'it'':s :x' from dual where a=:a", "select ':nao', 'it'':s :x' from dual where a=$1", {"a"}},
                      ScanCase{"select \"col:x\" from t where a = :a", "select \"col:x\" from t where a = $1", {"a"}},
                      ScanCase{
                          "select a::numeric, to_char(d, 'hh24:mi:ss') from t", "select a::numeric, to_char(d, 'hh24:mi:ss') from t", {}},
                      ScanCase{"select 1 -- :comentario\n from t where a = :a", "select 1 -- :comentario\n from t where a = $1", {"a"}},
                      ScanCase{"select /* :x \n :y */ :z", "select /* :x \n :y */ $1", {"z"}},
                      ScanCase{"begin x := :p_log; end;", "begin x := $1; end;", {"p_log"}},
                      ScanCase{"where k = :1", "where k = $1", {"1"}},
                      ScanCase{"do $f$ select :x $f$; select :y", "do $f$ select :x $f$; select $1", {"y"}},
                      ScanCase{"select :a::int + :b", "select $1::int + $2", {"a", "b"}},
                      ScanCase{"where t = 'unterminated :x", "where t = 'unterminated :x", {}}));

TEST(Quoting, DoublesEmbeddedQuotes) {
  // A quote inside the text is written twice, or it would end the literal or the identifier early.
  EXPECT_EQ(db::QuoteLiteral("d'água"), "'d''água'");
  EXPECT_EQ(db::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

}  // namespace
