/*
 * Checks the SQL that the lookup dialogs write and then the dialogs themselves, driven by keys and
 * clicks against a database. The LookupSql tests call the statement builders directly and need no
 * window. In the LookupDialog tests, Open does not return while the window is up, so WhenShown
 * registers a callback first; it works the widgets and stores what it sees in locals that are
 * compared after Open. Failures inside an open dialog are collected in errors, messages to the
 * operator in dialogs.shown. Open gives the accepted row's value, or null when the window closes
 * without one.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "LookupFixture.h"
#include "ui/ColumnLookupDialog.h"
#include "ui/MultiSelectLookupDialog.h"
#include "ui/SortedLookupDialog.h"
#include "ui/StatementLookupDialog.h"

namespace {

using V = std::vector<std::string>;

// The value is trimmed and the wildcards go into the bound value, not into the text: " ana " with
// Contendo becomes %ana%, Iniciado adds a % only at the end and Finalizado only at the start.
// Quotes are therefore not doubled, since the value never becomes part of the statement.
TEST(LookupSql, ComparisonBindsTheValueAndKeepsTheStatementShape) {
  struct Case {
    const char* op;
    const char* value;
    const char* text;
    const char* bound;
  } cases[] = {
      {"Contendo", " ana ", "LIKE :PESQUISA_VALOR", "%ana%"}, {"Iniciado", "x' or '1'='1", "LIKE :PESQUISA_VALOR", "x' or '1'='1%"},
      {"Finalizado", "a", "LIKE :PESQUISA_VALOR", "%a"},      {"<=", "10", "<= :PESQUISA_VALOR", "10"},
      {"<>", "it's", "<> :PESQUISA_VALOR", "it's"},
  };
  for (const auto& c : cases) {
    const auto p = ui::Comparison(c.op, c.value);
    EXPECT_EQ(p.text, c.text) << c.op;
    EXPECT_EQ(p.value, c.bound) << c.op;
  }
  EXPECT_THROW(ui::Comparison("= 1 or 1 =", "x"), std::invalid_argument) << "only the list's operators reach the text";
  // The column name does enter the text, so it is put in double quotes and a quote inside it is
  // doubled. Lower wraps the column in LOWER and a cast to text.
  EXPECT_EQ(ui::SearchCondition("no\"me", ui::CaseMode::Lower, "Contendo", "ANA").text,
            "WHERE LOWER(CAST(\"no\"\"me\" AS VARCHAR)) LIKE :PESQUISA_VALOR");
  // Exact leaves the column without a cast, so an id is compared as a number and not as text.
  EXPECT_EQ(ui::SearchCondition("id", ui::CaseMode::Exact, ">=", "3").text, "WHERE \"id\" >= :PESQUISA_VALOR");
}

TEST(LookupSql, SearchReplacesOnlyBetweenTheMarkersAndSortOnlyAfterThem) {
  ui::LookupStatement l;
  // The wrapped statement contains the same marker comment on purpose: the condition must go after
  // the marker that follows ") T", and the caller's own line must stay as it was.
  l.Build("SELECT * FROM (", "select 1 as a\n/* Clausula WHERE */", ") T");
  l.ReplaceOrder("ORDER BY \"a\"");
  l.ReplaceCondition("WHERE x");
  // A second condition replaces the first instead of being added to it; only WHERE y is left in
  // the text.
  l.ReplaceCondition("WHERE y");
  EXPECT_EQ(
      l.Text(),
      "SELECT * FROM (\nselect 1 as a\n/* Clausula WHERE */\n) T\n/* Clausula WHERE */\nWHERE y\n/* Clausula ORDER BY */\nORDER BY \"a\"");
  l.ReplaceOrder("ORDER BY \"b\"");
  EXPECT_EQ(l.Lines().back(), "ORDER BY \"b\"");
  // Lines holds entries, not text lines: the wrapped statement spans two lines but is entry 1, so
  // ") T" is entry 2, the marker 3 and the condition 4.
  EXPECT_EQ(l.Lines()[4], "WHERE y");
}

using LookupDialog = LookupFixture;

// One hit closes the dialog with that row; several leave it open on the first row. Both outcomes
// are checked with the same dialog used again and again, started by Enter, by F3 or by the button.
TEST_F(LookupDialog, SortedLookupOneHitAcceptsAtOnceTwoStayOnTheFirstRow) {
  ui::SortedLookupDialog d(Database());
  enum Trigger { EnterInValueBox, F3OnGrid, FindButton };
  struct Case {
    const char* value;
    Trigger trigger;
    // Also tells the cases apart: 1 is the first of three rows found by "ana", 3 the single row
    // found by "caio".
    int64_t expected;
  } cases[] = {{"caio", EnterInValueBox, 3}, {"caio", F3OnGrid, 3}, {"Caio", FindButton, 3}, {"ana", EnterInValueBox, 1}};
  for (const auto& c : cases) {
    bool stayedOpen = false;
    int rows = 0, current = -1;
    auto w = WhenShown([&](QDialog* dlg) {
      EXPECT_FALSE(Child<QPushButton>(d, "B_Localiza")->isEnabled()) << "disabled while the value box is empty";
      QTest::keyClicks(Child<QLineEdit>(d, "Word_Search"), c.value);
      if (c.trigger == EnterInValueBox) QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
      if (c.trigger == F3OnGrid) QTest::keyClick(Grid(d), Qt::Key_F3);
      if (c.trigger == FindButton) QTest::mouseClick(Child<QPushButton>(d, "B_Localiza"), Qt::LeftButton);
      // Read right after the search: a window already hidden here was accepted by the search
      // itself, and the Return below must not be sent to it.
      stayedOpen = dlg->isVisible();
      rows = Model(d)->rowCount();
      current = Grid(d)->currentIndex().row();
      if (stayedOpen) QTest::keyClick(Grid(d), Qt::Key_Return);
    });
    // The dialog is kept between cases, so the last value has to go before Open; the callback
    // expects an empty box and a disabled button.
    Child<QLineEdit>(d, "Word_Search")->clear();
    const db::Value v = d.Open(kPeople, 1, 2, 3, ui::LookupStyle::WordSearch, "id");
    ASSERT_TRUE(w->Done());
    EXPECT_EQ(v.AsInteger(), c.expected) << c.value;
    EXPECT_EQ(stayedOpen, c.expected == 1) << c.value;
    if (stayedOpen) {
      EXPECT_EQ(rows, 3);
      EXPECT_EQ(current, 0);
    }
  }
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(d.Query().Active()) << "closed between uses";
}

// An empty value gives the pattern %%, which matches every text; a null name matches no LIKE, so
// four of the five people are listed.
TEST_F(LookupDialog, ContendoWithAnEmptyValueListsEveryNonNullRow) {
  ui::ColumnLookupDialog d(Database());
  int rows = -1;
  QString op;
  auto w = WhenShown([&](QDialog*) {
    op = Child<QComboBox>(d, "ComboBox2")->currentText();
    QTest::keyClick(Grid(d), Qt::Key_F3);
    rows = Model(d)->rowCount();
  });
  EXPECT_TRUE(d.Open(kPeople, 1, 2, 1, ui::LookupStyle::WordSearch).IsNull()) << "closed without OK";
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(op, "Contendo");
  EXPECT_EQ(rows, 4) << "the row with a null name is left out";
}

// A quote is ordinary data: "d'avila" and a lone quote both find one row, and the two values
// shaped like SQL find none.
TEST_F(LookupDialog, QuotesInTheValueAreSearchedLiterally) {
  ui::ColumnLookupDialog d(Database());
  struct Case {
    const char* value;
    int rows;
  } cases[] = {{"d'avila", 1}, {"x' or '1'='1", 0}, {"'; drop table orvex.dual; --", 0}, {"'", 1}};
  auto w = WhenShown([&](QDialog* dlg) {
    std::string first;
    for (const auto& c : cases) {
      Child<QLineEdit>(d, "Word_Search")->clear();
      QTest::keyClicks(Child<QLineEdit>(d, "Word_Search"), c.value);
      QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
      EXPECT_EQ(Model(d)->rowCount(), c.rows) << c.value;
      // Keeps the statement of the first search, to which those of the later values are compared.
      if (first.empty()) first = d.Query().SQL();
      EXPECT_EQ(d.Query().SQL(), first) << "the value is bound, the statement never changes: " << c.value;
    }
    // A comparison the database refuses goes to the exception handler; the dialog stays open.
    Child<QComboBox>(d, "ComboBox1")->setCurrentText("id");
    Child<QComboBox>(d, "ComboBox2")->setCurrentText("<");
    // The exact mode compares the id column as it is, so "abc" has to be read as an integer and
    // the database refuses it.
    QTest::mouseClick(Child<QRadioButton>(d, "RadioIdentico"), Qt::LeftButton);
    Child<QLineEdit>(d, "Word_Search")->setText("abc");
    QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
  });
  d.Open(kPeople, 1, 2, 1, ui::LookupStyle::WordSearch);
  ASSERT_TRUE(w->Done());
  // Exactly one error: the four searches with quotes raised none, only the refused comparison did.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("integer"), std::string::npos) << errors[0];
  // The table named in one of the searched values still exists with its single row.
  db::Query q("Data_Base", "select count(*) as n from orvex.dual");
  q.Open();
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
}

// Search then title click keeps the filter; title click then search keeps the sort (2 and 5 alike).
template <class Dialog, class Opener>
void SearchAndSortKeepEachOther(Dialog& d, Opener openDialog) {
  // Row ids after each step, taken while the dialog is open because the query is closed once it
  // ends.
  V afterSearch, afterTitleClick, afterNewSearch;
  auto w = LookupFixture::WhenShown([&](QDialog*) {
    QTest::keyClicks(LookupFixture::Child<QLineEdit>(d, "Word_Search"), "ana");
    QTest::keyClick(LookupFixture::Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
    afterSearch = LookupFixture::ColumnTexts(d, 0);
    // Column 1 is the name, so the same three rows are now ordered by name.
    LookupFixture::ClickTitle(LookupFixture::Grid(d), 1);
    afterTitleClick = LookupFixture::ColumnTexts(d, 0);
    // setText replaces "ana"; the wider filter lets row 2 in as well, at its place in the name
    // order: 5, 2, 3, 1.
    LookupFixture::Child<QLineEdit>(d, "Word_Search")->setText("a");
    QTest::keyClick(LookupFixture::Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
    afterNewSearch = LookupFixture::ColumnTexts(d, 0);
  });
  openDialog();
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(afterSearch, (V{"1", "3", "5"}));
  EXPECT_EQ(afterTitleClick, (V{"5", "3", "1"})) << "sorted by name, filter kept";
  EXPECT_EQ(afterNewSearch, (V{"5", "2", "3", "1"})) << "new filter, sort kept";
}

TEST_F(LookupDialog, SearchAndTitleClickKeepEachOther) {
  ui::ColumnLookupDialog d2(Database());
  // The fourth argument is the default operator counted from 1 in each dialog's own list. Contendo
  // is number 1 in the column dialog and number 3 in the sorted one, so both run the same search.
  SearchAndSortKeepEachOther(d2, [&] { d2.Open(kPeople, 1, 2, 1, ui::LookupStyle::WordSearch); });
  ui::SortedLookupDialog d5(Database());
  SearchAndSortKeepEachOther(d5, [&] { d5.Open(kPeople, 1, 2, 3, ui::LookupStyle::WordSearch, ""); });
  EXPECT_TRUE(errors.empty());
}

// Both lists hold the same nine operators, but Contendo stands first in one and third in the
// other. The same default 1 therefore means "contains" in the column dialog and "starts with" in
// the other two.
TEST_F(LookupDialog, DefaultOperatorOneDependsOnTheVersion) {
  const QStringList v2{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};
  const QStringList v5{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
  auto items = [](QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
  };
  ui::ColumnLookupDialog d2(Database());
  ui::SortedLookupDialog d5(Database());
  ui::MultiSelectLookupDialog d5r(Database());
  EXPECT_EQ(items(Child<QComboBox>(d2, "ComboBox2")), v2);
  EXPECT_EQ(items(Child<QComboBox>(d5, "ComboBox2")), v5);
  EXPECT_EQ(items(Child<QComboBox>(d5r, "ComboBox2")), v5);
  QString o2, o5, o5r;
  auto w2 = WhenShown([&](QDialog*) { o2 = Child<QComboBox>(d2, "ComboBox2")->currentText(); });
  d2.Open(kPeople, 1, 2, 1, ui::LookupStyle::WordSearch);
  auto w5 = WhenShown([&](QDialog*) { o5 = Child<QComboBox>(d5, "ComboBox2")->currentText(); });
  d5.Open(kPeople, 1, 2, 1, ui::LookupStyle::WordSearch, "");
  // The multi-select dialog takes its statement and default operator from Parameters before Open,
  // not as arguments.
  d5r.Parameters().sql = kPeople;
  d5r.Parameters().defaultOperator = 1;
  auto w5r = WhenShown([&](QDialog*) { o5r = Child<QComboBox>(d5r, "ComboBox2")->currentText(); });
  d5r.Open();
  EXPECT_EQ(o2, "Contendo");
  EXPECT_EQ(o5, "Iniciado");
  EXPECT_EQ(o5r, "Iniciado");
  EXPECT_EQ(d2.windowTitle(), "Pesquisa ");
}

// A column named rowid stays in the result but is hidden in the grid and missing from the column
// box. The Single style also hides the search panel, so the keys go straight to the grid.
TEST_F(LookupDialog, SortedLookupHidesRowidAndSingleStyleOpensOnTheGrid) {
  ui::SortedLookupDialog d(Database());
  bool rowidHidden = false, panelShown = true, focusOnGrid = false;
  QStringList columns;
  auto w = WhenShown([&](QDialog*) {
    rowidHidden = Grid(d)->isColumnHidden(0);
    panelShown = Child<QFrame>(d, "Panel1")->isVisible();
    focusOnGrid = d.focusWidget() == Grid(d);
    // The grid starts on the first row by name, so one Down and Return accept the second.
    QTest::keyClick(Grid(d), Qt::Key_Down);
    QTest::keyClick(Grid(d), Qt::Key_Return);
  });
  // The first number is the column whose value Open returns, with the hidden rowid counted: 2 is
  // the name here, where 1 gives the id in the other tests.
  const db::Value v = d.Open("select id as rowid, nome from (" + std::string(kPeople) + ") p", 2, 1, 1, ui::LookupStyle::Single, "nome");
  ASSERT_TRUE(w->Done());
  EXPECT_TRUE(rowidHidden);
  EXPECT_FALSE(panelShown);
  EXPECT_TRUE(focusOnGrid);
  EXPECT_EQ(v.AsString(), "BIA SOUZA") << "second row by name";
  auto w2 = WhenShown([&](QDialog*) {
    for (int i = 0; i < Child<QComboBox>(d, "ComboBox1")->count(); ++i) columns << Child<QComboBox>(d, "ComboBox1")->itemText(i);
  });
  d.Open("select id as rowid, nome from (" + std::string(kPeople) + ") p", 2, 1, 1, ui::LookupStyle::WordSearch, "");
  EXPECT_EQ(columns, QStringList{"nome"});
}

// Callers write the sort field in upper case, as the statement's author knows it; the result
// names it as the database does.
TEST_F(LookupDialog, SortedLookupOrdersByItsFieldWhateverTheCase) {
  struct Case {
    const char* orderField;
    // Neither case nor blanks around the field name matter. By name, the row with the null name,
    // id 4, comes last, as PostgreSQL sorts nulls in ascending order.
    V ids;
  } cases[] = {{"id", {"1", "2", "3", "4", "5"}}, {"NOME", {"5", "2", "3", "1", "4"}}, {" Nome ", {"5", "2", "3", "1", "4"}}};
  for (const auto& c : cases) {
    // A new dialog for each case, so that no sort is carried over from the case before.
    ui::SortedLookupDialog d(Database());
    V ids;
    auto w = WhenShown([&](QDialog*) { ids = ColumnTexts(d, 0); });
    EXPECT_NO_THROW(d.Open(kPeople, 1, 2, 3, ui::LookupStyle::WordSearch, c.orderField)) << c.orderField;
    EXPECT_TRUE(w->Done()) << c.orderField;
    EXPECT_EQ(ids, c.ids) << c.orderField;
  }
  EXPECT_TRUE(errors.empty());
}

// A statement that cannot be opened throws out of Open itself, before any window is shown, so no
// callback is registered. This differs from a search that fails in an open dialog, which goes to
// the exception handler.
TEST_F(LookupDialog, OpenFailuresOfTheFirstVersionsGoToTheCaller) {
  ui::ColumnLookupDialog d2(Database());
  EXPECT_THROW(d2.Open("select nada from lugar_nenhum", 1, 1, 1, ui::LookupStyle::WordSearch), db::Error);
  ui::StatementLookupDialog d1(Database());
  d1.Query().SetSQL("select x from lugar_nenhum");
  EXPECT_THROW(d1.Open(), db::Error);
}

// The caller's own statement with a :WordSearch parameter that the dialog fills. It compares
// upper(nome), so the typed value must be bound in capitals to match.
constexpr const char* kStatementLookupSql =
    "select id, nome from (values (1, 'JOANA D''AVILA'), (2, 'BIA SOUZA'), (3, 'CAIO ANA'), (4, null), (5, 'ANA SILVA')) v(id, nome) "
    "where upper(nome) like :WordSearch";

TEST_F(LookupDialog, StatementLookupSearchModesAndResults) {
  ui::StatementLookupDialog d(Database());
  d.SetWordSearch(true);
  // Makes Open return the second column, the name, instead of the id.
  d.SetResultField(2);
  struct Case {
    QRadioButton* mode;
    V ids;
  } cases[] = {{Child<QRadioButton>(d, "RadioButton1"), {"1", "3", "5"}},
               {Child<QRadioButton>(d, "RadioButton2"), {"5"}},
               {Child<QRadioButton>(d, "RadioButton3"), {"3"}}};
  int initial = 0;
  auto w = WhenShown([&](QDialog*) {
    initial = Model(d)->rowCount();
    for (const auto& c : cases) {
      QTest::mouseClick(c.mode, Qt::LeftButton);
      // Blanks and lower case on purpose: the value is trimmed and raised to capitals before it is
      // bound.
      Child<QLineEdit>(d, "Word_Search")->setText(" ana ");
      QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
      EXPECT_EQ(ColumnTexts(d, 0), c.ids) << c.mode->text().toStdString();
    }
    // This dialog stays open even on a single hit, so the row left by the last mode, id 3, has to
    // be accepted with Return.
    QTest::keyClick(Grid(d), Qt::Key_Return);
  });
  d.Query().SetSQL(kStatementLookupSql);
  const db::Value v = d.Open();
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(initial, 4) << "opens with an empty value: every non-null name";
  EXPECT_EQ(v.AsString(), "CAIO ANA");
  EXPECT_EQ(d.Result(1).AsInteger(), 3);
  EXPECT_EQ(d.Result(2).AsString(), "CAIO ANA");
  // The statement has two columns; asking for a third gives null.
  EXPECT_TRUE(d.Result(3).IsNull());
  auto cancel = WhenShown([](QDialog*) {});
  EXPECT_TRUE(d.Open().IsNull());
  EXPECT_EQ(d.Result(1).AsInteger(), 3) << "a cancel keeps the last accepted row";
}

// A title click rewrites the statement's order by. The first part follows the direction over
// several clicks, the second makes the rewritten statement fail and expects the former one back.
TEST_F(LookupDialog, StatementLookupTitleClickTogglesDirectionAndRestoresAFailedStatement) {
  ui::StatementLookupDialog d(Database());
  d.SetWordSearch(true);
  std::vector<V> orders;
  auto w = WhenShown([&](QDialog*) {
    Child<QLineEdit>(d, "Word_Search")->setText("a");
    QTest::mouseClick(Child<QPushButton>(d, "B_Pesquisa"), Qt::LeftButton);
    // Three clicks on the same title give ascending, descending and ascending again.
    for (int i = 0; i < 3; ++i) {
      ClickTitle(Grid(d), 0);
      orders.push_back(ColumnTexts(d, 0));
    }
    ClickTitle(Grid(d), 1);
    orders.push_back(ColumnTexts(d, 0));
  });
  d.Query().SetSQL(kStatementLookupSql);
  d.Open();
  ASSERT_TRUE(w->Done());
  ASSERT_EQ(orders.size(), 4u);
  EXPECT_EQ(orders[0], (V{"1", "2", "3", "5"})) << "filter and its bound value kept";
  EXPECT_EQ(orders[1], (V{"5", "3", "2", "1"}));
  EXPECT_EQ(orders[2], (V{"1", "2", "3", "5"}));
  EXPECT_EQ(orders[3], (V{"5", "2", "3", "1"})) << "another column starts ascending";
  EXPECT_TRUE(dialogs.shown.empty());

  // "order by" inside a subquery cuts the filter in two: the rewritten statement fails.
  const std::string broken =
      "select id, nome from (values (1, 'A'), (2, 'B'), (3, 'C')) v(id, nome) "
      "where id in (select x from (values (3), (1)) w(x) order by x limit 5) and nome like :WordSearch";
  std::string after;
  V rows;
  auto w2 = WhenShown([&](QDialog*) {
    ClickTitle(Grid(d), 1);
    // Read after the failed click: the dialog has put the former statement back and run it again,
    // so the grid still shows its rows.
    after = d.Query().SQL();
    rows = ColumnTexts(d, 0);
  });
  d.Query().SetSQL(broken);
  d.Open();
  ASSERT_TRUE(w2->Done());
  // The failure is reported as one message of the dialog itself and does not reach the exception
  // handler.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Erro no filtro!");
  EXPECT_EQ(dialogs.shown[0].icon, ui::Icon::Error);
  EXPECT_EQ(after, broken);
  EXPECT_EQ(rows, (V{"1", "3"}));
  EXPECT_TRUE(errors.empty());
}

// Rows 2 and 4 are rows 1 and 3 without the backslash. LIKE takes a backslash as its escape
// character by default, so an unescaped search for C:\TEMP would find C:TEMP instead.
constexpr const char* kPaths =
    R"(select * from (values (1, 'C:\TEMP\ETIQUETA'), (2, 'C:TEMP'), (3, 'PASTA\'), (4, 'PASTA'), (5, 'C:\TEMPO')) v(id, caminho))";

// A backslash typed in the value is a character like any other, in the statements the dialogs
// write and in the caller's own LIKE of the first dialog.
TEST_F(LookupDialog, BackslashesAreSearchedLiterallyInEveryLookup) {
  struct Case {
    const char* op;
    const char* mode;  // the first dialog's radio button
    const char* value;
    V ids;
  } cases[] = {
      {"Contendo", "RadioButton1", "C:\\TEMP", {"1", "5"}},
      {"Iniciado", "RadioButton2", "c:\\t", {"1", "5"}},
      {"Finalizado", "RadioButton3", "PASTA\\", {"3"}},
  };
  // The ids a search finds: the rows listed, or the row accepted at once on a single hit.
  auto found = [](QWidget& d, int idColumn, const Case& c, const std::function<std::string()>& open) {
    V listed;
    auto w = WhenShown([&](QDialog* dlg) {
      Child<QComboBox>(d, "ComboBox1")->setCurrentText("caminho");
      Child<QComboBox>(d, "ComboBox2")->setCurrentText(c.op);
      Child<QLineEdit>(d, "Word_Search")->setText(c.value);
      QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
      if (dlg->isVisible()) listed = ColumnTexts(d, idColumn);
    });
    const std::string accepted = open();
    EXPECT_TRUE(w->Done());
    // An empty string means the dialog closed without an accepted row, so the ids listed in the
    // grid count instead.
    return accepted.empty() ? listed : V{accepted};
  };
  ui::StatementLookupDialog d1(Database());
  d1.SetWordSearch(true);
  ui::ColumnLookupDialog d2(Database());
  ui::SortedLookupDialog d5(Database());
  ui::MultiSelectLookupDialog d5r(Database());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.value);
    V listed;
    // The first dialog picks its mode with radio buttons and has its column fixed in the
    // statement, so it cannot go through found.
    auto w = WhenShown([&](QDialog*) {
      QTest::mouseClick(Child<QRadioButton>(d1, c.mode), Qt::LeftButton);
      Child<QLineEdit>(d1, "Word_Search")->setText(c.value);
      QTest::keyClick(Child<QLineEdit>(d1, "Word_Search"), Qt::Key_Return);
      listed = ColumnTexts(d1, 0);
    });
    d1.Query().SetSQL(std::string("select id, caminho from (") + kPaths + ") p where upper(caminho) like :WordSearch");
    d1.Open();
    ASSERT_TRUE(w->Done());
    EXPECT_EQ(listed, c.ids) << "StatementLookupDialog";
    EXPECT_EQ(found(d2, 0, c, [&] { return d2.Open(kPaths, 1, 2, 1, ui::LookupStyle::WordSearch).AsString(); }), c.ids)
        << "ColumnLookupDialog";
    EXPECT_EQ(found(d5, 0, c, [&] { return d5.Open(kPaths, 1, 2, 1, ui::LookupStyle::WordSearch, "id").AsString(); }), c.ids)
        << "SortedLookupDialog";
    d5r.Parameters().sql = kPaths;
    // In this dialog's grid the id is in column 1, not 0.
    EXPECT_EQ(found(d5r, 1, c,
                    [&] {
                      const auto list = d5r.Open();
                      // Open gives an optional list of accepted values; both no list and an empty
                      // one count as nothing accepted.
                      return list && !list->empty() ? list->front() : std::string();
                    }),
              c.ids)
        << "MultiSelectLookupDialog";
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST(LookupSql, ResortedStatementSplitsWhereAndOrder) {
  EXPECT_EQ(ui::ResortedStatement("select * from t where a = 1 order by \"x\"\n", "x"), "select * from t  where a = 1");
  // A quote in the column name is doubled as in the search condition, and the direction is also
  // written into the statement as a trailing comment.
  EXPECT_EQ(ui::ResortedStatement("select * from t", "a\"b"), "select * from t order by \"a\"\"b\" ASC /* ORDER ASC */");
}

}  // namespace
