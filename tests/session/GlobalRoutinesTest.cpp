/*
 * Runs the session's shared routines against the test database: handing over session parameters,
 * drawing sequence numbers, looking up single values, naming the workstation and decoding
 * hexadecimal text. The database tests share a fixture that empties the tables and opens a
 * SharedSession before each of them. They insert rows through queries on "Data_Base" and read them
 * back through the routines, which take the session's connection. The last two groups need no
 * database; the workstation name depends on an environment variable that its test sets and
 * removes.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>

#include "platform/db/Query.h"
#include "session/GlobalRoutines.h"
#include "session/SharedSession.h"
#include "support/PgTestDb.h"

namespace {

class GlobalRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are emptied first, because tests here count on missing rows, such as company 2 or
    // an empty configuration.
    testsupport::PgTestDb::Instance().Truncate();
    dm = std::make_unique<session::SharedSession>();
    dm->Database().OpenConnInfo(testsupport::PgTestDb::Instance().ConnInfo());
  }
  db::Connection& Db() { return dm->Database(); }
  std::unique_ptr<session::SharedSession> dm;
};

// n_value gives the order, so LANGUAGE (1) comes before USER NAME (2) although it was inserted
// later. Each "*BDE*" in a name is dropped, not just the leading one: "*BDE*X*BDE*Y" becomes XY.
// "xBDE*OUTRO" lacks the prefix, so it is neither returned nor deleted.
TEST_F(GlobalRoutines, SessionRowsAreReadInOrderAndDeleted) {
  db::Query ins("Data_Base", "insert into orvex.orvex_session(name, c_value, n_value) values (:n, :v, :o)");
  ins.Bind("n", "*BDE*USER NAME").Bind("v", "operador").Bind("o", 2).ExecSQL();
  ins.Bind("n", "*BDE*LANGUAGE").Bind("v", "2").Bind("o", 1).ExecSQL();
  ins.Bind("n", "*BDE*X*BDE*Y").Bind("v", "z").Bind("o", 3).ExecSQL();
  ins.Bind("n", "xBDE*OUTRO").Bind("v", "fica").Bind("o", 0).ExecSQL();
  EXPECT_EQ(session::ReadSessionParameters(Db()), "LANGUAGE=2\nUSER NAME=operador\nXY=z\n");
  // Reading consumes the parameters: of the four rows inserted only the one without the prefix is
  // left.
  db::Query q("Data_Base", "select name from orvex.orvex_session");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("name").AsString(), "xBDE*OUTRO");
}

TEST_F(GlobalRoutines, SequenceErrorNamesTheTrimmedSequence) {
  try {
    session::NextSequenceValue(Db(), "  orvex_pec.sq_x ");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Sequence orvex_pec.sq_x não existe!");
  }
  // Surrounding blanks and letter case make no difference: both calls draw from one sequence, so
  // the second gives a + 1.
  const auto a = session::NextSequenceValue(Db(), " orvex_pec.sq_carcaca_pesagem ");
  EXPECT_EQ(session::NextSequenceValue(Db(), "ORVEX_PEC.SQ_CARCACA_PESAGEM"), a + 1);
  EXPECT_THROW(session::NextSequenceValue(Db(), "x'); drop table orvex.dual; --"), std::exception);
}

TEST_F(GlobalRoutines, LookupsAndCompanyName) {
  db::Query("Data_Base",
            "insert into orvex_fis.empresa(codigo_empresa, razao_social, cgc) values (1, 'Frigorífico São João', '12.345.678/0001-90')")
      .ExecSQL();
  // Zero and negative codes stand for all companies and need no row in the table.
  EXPECT_EQ(session::CompanyName(Db(), 0), "<Todas>");
  EXPECT_EQ(session::CompanyName(Db(), -3), "<Todas>");
  // Accented letters are put in capitals too. A code without a row, as in the next check, gives an
  // empty name instead of an error.
  EXPECT_EQ(session::CompanyName(Db(), 1), "FRIGORÍFICO SÃO JOÃO");
  EXPECT_EQ(session::CompanyName(Db(), 2), "");
  EXPECT_EQ(session::LookupValue(Db(), "orvex_fis.empresa", "cgc", "codigo_empresa", 1).AsString(), "12.345.678/0001-90");
  // The last argument is a further condition on the row: company 1 exists, but its name does not
  // start with X, so the result is null.
  EXPECT_TRUE(session::LookupValue(Db(), "orvex_fis.empresa", "cgc", "codigo_empresa", 1, "razao_social like 'X%'").IsNull());
  // The key value is a bound parameter: quotes in it are data.
  EXPECT_TRUE(session::LookupValue(Db(), "orvex_fis.empresa", "cgc", "razao_social", "x' or '1'='1").IsNull());
  // Table and column names become part of the statement's text, so anything beyond the accepted
  // forms must throw. A single function around a column, such as lower(cgc) below, is still
  // accepted.
  EXPECT_THROW(session::LookupValue(Db(), "orvex_fis.empresa; delete from x", "cgc", "codigo_empresa", 1), std::exception);
  EXPECT_THROW(session::LookupValue(Db(), "orvex_fis.empresa", "cgc", "upper(x) or 1=1 or upper(y)", 1), std::exception);
  EXPECT_EQ(session::LookupValue(Db(), "orvex_fis.empresa", "codigo_empresa", "lower(cgc)", "12.345.678/0001-90").AsInteger(), 1);
  EXPECT_TRUE(session::ConfigValue(Db(), "versao").IsNull());
  db::Query("Data_Base", "insert into orvex.config_orvex(versao) values ('2.1')").ExecSQL();
  EXPECT_EQ(session::ConfigValue(Db(), "VERSAO").AsString(), "2.1");
  EXPECT_GT(session::ServerDateTime(Db()).date.year, 2000);
  // The company is set on the session object but read back through its connection.
  dm->SetEmpresa(9);
  EXPECT_EQ(session::CurrentCompany(Db()), 9);
}

TEST(WorkstationName, ClientNameRules) {
  // The fallback differs from machine to machine, so it is computed here, with Qt doing the
  // capitals.
  const std::string computador = QString::fromStdString(session::ComputerName()).toUpper().toStdString();
  // A usable ClientName is put in capitals and keeps its blanks, as " PC01 " shows. The fallback
  // to the computer's name is expected for "ab", for "Console" and "MS Sans Serif", for blanks
  // only, for names holding "?" or "ÿ", and when the variable is not set.
  struct Case {
    const char* value;
    std::string expected;
  } cases[] = {
      {"ab", computador},    {" pc01 ", " PC01 "},       {"Console", computador},    {"MS Sans Serif", computador}, {"   ", computador},
      {"pc?01", computador}, {"estação01", "ESTAÇÃO01"}, {"balanca-3", "BALANCA-3"}, {"pcÿ1", computador},          {nullptr, computador},
  };
  for (const auto& c : cases) {
    // setenv needs a string, so the null case removes the variable instead.
    if (c.value)
      setenv("ClientName", c.value, 1);
    else
      unsetenv("ClientName");
    EXPECT_EQ(session::WorkstationName(), c.expected) << (c.value ? c.value : "(unset)");
  }
  // Removed so that the last case does not reach tests that run later in this process.
  unsetenv("ClientName");
  EXPECT_LE(session::ComputerName().size(), 15u);
}

TEST(HexToText, ReadsWholeUtf16Characters) {
  // Four digits make one character, low byte first: 4100 is U+0041, "A", and 4200 is "B". The 43
  // at the end is only half a character and is dropped.
  EXPECT_EQ(session::HexToText("4100420043"), "AB");
  EXPECT_EQ(session::HexToText("E700E300"), "çã");
  EXPECT_EQ(session::HexToText("41004G00"), "A");  // stops at the bad pair, keeps what was converted
  EXPECT_EQ(session::HexToText(""), "");
}

}  // namespace
