/*
 * Exercises the module's global helper routines: session parameters, sequences, lookups, terminal
 * name, hex decoding and toolbar layout. The database tests share a fixture that empties the
 * tables and connects a data module; the routines take no connection argument and work on that
 * one. The other tests need only environment variables, strings or widgets.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>
#include <cstdlib>

#include "module/U_Datamodule_Library.h"
#include "module/U_Global_Form5.h"
#include "module/U_RotinasGlobais.h"
#include "platform/db/Query.h"
#include "support/PgTestDb.h"

namespace {

class Rotinas : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::PgTestDb::Instance().Truncate();
    // The data module must exist and be connected before a routine or a query on Data_Base runs.
    dm = std::make_unique<TDataModule_Library>();
    dm->Database1.OpenConnInfo(testsupport::PgTestDb::Instance().ConnInfo());
  }
  std::unique_ptr<TDataModule_Library> dm;
};

TEST_F(Rotinas, SessionRowsAreReadInOrderAndDeleted) {
  db::Query ins("Data_Base", "insert into orvex.orvex_session(name, c_value, n_value) values (:n, :v, :o)");
  ins.Bind("n", "*BDE*USER NAME").Bind("v", "operador").Bind("o", 2).ExecSQL();
  ins.Bind("n", "*BDE*LANGUAGE").Bind("v", "2").Bind("o", 1).ExecSQL();
  ins.Bind("n", "*BDE*X*BDE*Y").Bind("v", "z").Bind("o", 3).ExecSQL();
  ins.Bind("n", "xBDE*OUTRO").Bind("v", "fica").Bind("o", 0).ExecSQL();
  // Rows come in n_value order, 1 to 3, not in insertion order. Each "*BDE*" inside a name is
  // removed, so "*BDE*X*BDE*Y" becomes "XY". The name "xBDE*OUTRO" lacks the full marker, so its
  // row is neither read nor deleted.
  EXPECT_EQ(LeParametrosSessao(), "LANGUAGE=2\nUSER NAME=operador\nXY=z\n");
  db::Query q("Data_Base", "select name from orvex.orvex_session");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("name").AsString(), "xBDE*OUTRO");
}

TEST_F(Rotinas, SequenceErrorNamesTheTrimmedSequence) {
  try {
    ProximoSequencial("  orvex_pec.sq_x ");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Sequence orvex_pec.sq_x não existe!");
  }
  const auto a = ProximoSequencial(" orvex_pec.sq_carcaca_pesagem ");
  // Outer spaces and case do not matter: both calls reach one sequence, and the second gets the
  // next number.
  EXPECT_EQ(ProximoSequencial("ORVEX_PEC.SQ_CARCACA_PESAGEM"), a + 1);
  EXPECT_THROW(ProximoSequencial("x'); drop table orvex.dual; --"), std::exception);
}

TEST_F(Rotinas, LookupsAndCompanyName) {
  db::Query("Data_Base",
            "insert into orvex_fis.empresa(codigo_empresa, razao_social, cgc) values (1, 'Frigorífico São João', '12.345.678/0001-90')")
      .ExecSQL();
  // Zero and negative codes mean all companies; a positive code without a row gives an empty name.
  EXPECT_EQ(NomeEmpresa(0), "<Todas>");
  EXPECT_EQ(NomeEmpresa(-3), "<Todas>");
  EXPECT_EQ(NomeEmpresa(1), "FRIGORÍFICO SÃO JOÃO");
  EXPECT_EQ(NomeEmpresa(2), "");
  EXPECT_EQ(BuscaValor("orvex_fis.empresa", "cgc", "codigo_empresa", 1).AsString(), "12.345.678/0001-90");
  // The optional last argument narrows the search: company 1 exists, but its name does not start
  // with X.
  EXPECT_TRUE(BuscaValor("orvex_fis.empresa", "cgc", "codigo_empresa", 1, "razao_social like 'X%'").IsNull());
  // The key value is a bound parameter: quotes in it are data.
  EXPECT_TRUE(BuscaValor("orvex_fis.empresa", "cgc", "razao_social", "x' or '1'='1").IsNull());
  // A table name carrying a second statement and a key made of several conditions both throw,
  // while a single function call around a column, such as lower(cgc) below, is accepted.
  EXPECT_THROW(BuscaValor("orvex_fis.empresa; delete from x", "cgc", "codigo_empresa", 1), std::exception);
  EXPECT_THROW(BuscaValor("orvex_fis.empresa", "cgc", "upper(x) or 1=1 or upper(y)", 1), std::exception);
  EXPECT_EQ(BuscaValor("orvex_fis.empresa", "codigo_empresa", "lower(cgc)", "12.345.678/0001-90").AsInteger(), 1);
  // The configuration table is still empty here, which gives null and not an error.
  EXPECT_TRUE(ValorConfig("versao").IsNull());
  db::Query("Data_Base", "insert into orvex.config_orvex(versao) values ('2.1')").ExecSQL();
  EXPECT_EQ(ValorConfig("VERSAO").AsString(), "2.1");
  EXPECT_GT(DataHoraServidor().date.year, 2000);
  dm->SetEmpresa(9);
  EXPECT_EQ(EmpresaAtual(), 9);
}

TEST(NomeTerminal, ClientNameRules) {
  const std::string computador = QString::fromStdString(module::NomeComputador()).toUpper().toStdString();
  // An accepted ClientName is upper-cased, accents included, and keeps its outer spaces. Refused
  // values, among them the two-letter "ab", blanks, "Console" and names with "?" or "ÿ", give the
  // computer name, as does an unset variable.
  struct Case {
    const char* value;
    std::string expected;
  } cases[] = {
      {"ab", computador},    {" pc01 ", " PC01 "},       {"Console", computador},    {"MS Sans Serif", computador}, {"   ", computador},
      {"pc?01", computador}, {"estação01", "ESTAÇÃO01"}, {"balanca-3", "BALANCA-3"}, {"pcÿ1", computador},          {nullptr, computador},
  };
  for (const auto& c : cases) {
    if (c.value)
      setenv("ClientName", c.value, 1);
    else
      unsetenv("ClientName");
    EXPECT_EQ(NomeTerminal(), c.expected) << (c.value ? c.value : "(unset)");
  }
  // The environment belongs to the whole process, so the variable must not stay set for later
  // tests.
  unsetenv("ClientName");
  EXPECT_LE(module::NomeComputador().size(), 15u);
}

TEST(HexParaTexto, ReadsWholeUtf16Characters) {
  // Four hex digits make one character, low byte first: 4100 is U+0041, "A". The two digits left
  // at the end, 43, are half a character and are dropped.
  EXPECT_EQ(HexParaTexto("4100420043"), "AB");
  EXPECT_EQ(HexParaTexto("E700E300"), "çã");
  EXPECT_EQ(HexParaTexto("41004G00"), "A");  // stops at the bad pair, keeps what was converted
  EXPECT_EQ(HexParaTexto(""), "");
}

TEST(OrganizaToolBar, PlacesChildrenInTagOrder) {
  QWidget bar;
  struct Child {
    int tag, width;
    bool visible;
  } children[] = {{0, 116, true}, {2, 116, true}, {3, 1, true}, {4, 65, true}};
  std::vector<QPushButton*> buttons;
  for (const auto& c : children) {
    auto* b = new QPushButton(&bar);
    // All start at x 500, so a button that the layout skips is recognised by its unchanged place.
    b->setGeometry(500, 3, c.width, 28);
    SetTag(b, c.tag);
    buttons.push_back(b);
  }
  OrganizaToolBar(&bar);
  // Each position is the sum of the widths before it: 0, then 116, then 116 + 116 = 232. The
  // missing tag 1 leaves no gap.
  EXPECT_EQ(buttons[0]->x(), 0);
  EXPECT_EQ(buttons[1]->x(), 116);
  EXPECT_EQ(buttons[2]->x(), 232);
  EXPECT_EQ(buttons[3]->x(), 500) << "tag 4 equals the number of children: not moved";
  EXPECT_EQ(buttons[1]->y(), 3);

  // The bar itself is never shown, so Qt's isVisible is false for all its children; only an
  // explicit hide makes a button give up its room.
  buttons[1]->hide();  // hidden: keeps its place, takes no room
  buttons[2]->move(900, 3);
  OrganizaToolBar(&bar);
  EXPECT_EQ(buttons[1]->x(), 116);
  // Only the first button's 116 counts now, so this one lands on the hidden button's place.
  EXPECT_EQ(buttons[2]->x(), 116);
}

}  // namespace
