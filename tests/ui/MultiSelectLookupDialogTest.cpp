/*
 * Drives the multi-select lookup dialog on the test database with clicks and keys, as an operator
 * would. A test sets d.Parameters(), puts a modal watcher in place and then calls Open(), which
 * returns once a shown dialog has been closed. The callbacks therefore store what they see in
 * local variables, and the checks on these follow after Open(). One dialog object serves several
 * uses in a test, and because Open() puts the parameters back to their defaults, each use sets at
 * least its sql again.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "LookupFixture.h"
#include "ui/MultiSelectLookupDialog.h"

namespace {

using V = std::vector<std::string>;
using Report = LookupFixture;

// The leading sel field goes to the tick column, grid column 0, so id, nome and ativo take grid
// columns 1 to 3, just as they do in a statement without sel.
constexpr const char* kSelectablePeople =
    "select 0 as sel, id, nome, ativo from (values (1, 'JOANA D''AVILA', 0), (2, 'BIA SOUZA', 0), (3, 'CAIO ANA', 1), (5, 'ANA SILVA', 1)) "
    "v(id, nome, ativo)";

// Looks at column 1, the id, which is visible with and without multiple selection. A cell that
// gives no foreground brush yields a default QBrush, which is black, so it counts as not red.
bool IsRed(const QWidget& d, int row) {
  return LookupFixture::Model(d)->index(row, 1).data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
}

TEST_F(Report, SituationsFilterAndColourTheRows) {
  ui::MultiSelectLookupDialog d(Database());
  struct Step {
    QCheckBox* click;
    V ids;
    V redRows;  // "1" for a red row
  };
  // The clicks add up: the dialog starts with only chkAtivos ticked, the second step ticks
  // chkInativos as well and the third unticks chkAtivos. Id 4 is in none of the lists because its
  // name is null. Red marks the rows whose ativo is 0, here ids 1 and 2.
  std::vector<Step> steps = {
      {nullptr, {"3", "5"}, {"0", "0"}},                                                 // first listing: active only, names not null
      {Child<QCheckBox>(d, "chkInativos"), {"1", "2", "3", "5"}, {"1", "1", "0", "0"}},  // both ticked: all rows
      {Child<QCheckBox>(d, "chkAtivos"), {"1", "2"}, {"1", "1"}},                        // inactive only
  };
  std::vector<V> ids, redRows;
  bool columnsAsExpected = false;
  auto w = WhenShown([&](QDialog*) {
    // Field n of the statement sits in grid column n: id in 1, nome in 2, ativo in 3. Column 0
    // holds the ticks and is hidden without multiple selection.
    columnsAsExpected = Grid(d)->isColumnHidden(0) && !Grid(d)->isColumnHidden(1) && !Grid(d)->isColumnHidden(2) &&
                        Grid(d)->isColumnHidden(3) && Grid(d)->isColumnHidden(10);
    for (const auto& p : steps) {
      if (p.click) QTest::mouseClick(p.click, Qt::LeftButton);
      ids.push_back(ColumnTexts(d, 1));
      V v;
      for (int r = 0; r < Model(d)->rowCount(); ++r) v.push_back(IsRed(d, r) ? "1" : "0");
      redRows.push_back(v);
    }
    // This adds a fourth entry to ids that has no partner in redRows, so the loop below runs over
    // steps and the extra entry is compared through ids.back().
    QTest::mouseClick(Child<QCheckBox>(d, "chkInativos"), Qt::LeftButton);  // neither ticked
    ids.push_back(ColumnTexts(d, 1));
  });
  d.Parameters().sql = kPeople;
  d.Open();
  // Must be fatal: had the callback not run, ids and redRows would be empty and the indexing below
  // would read past their end.
  ASSERT_TRUE(w->Done());
  EXPECT_TRUE(columnsAsExpected) << "id and nome shown, the flag (last field) not";
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(ids[i], steps[i].ids) << i;
    EXPECT_EQ(redRows[i], steps[i].redRows) << i;
  }
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
  EXPECT_EQ(dialogs.shown[0].icon, ui::Icon::Information);
  EXPECT_EQ(ids.back(), steps.back().ids) << "the grid keeps its content";

  // Without the situation panel no row is red, whatever its flag says.
  bool panelShown = true;
  V colours;
  auto w2 = WhenShown([&](QDialog*) {
    panelShown = Child<QFrame>(d, "pnlAtivo")->isVisible();
    for (int r = 0; r < Model(d)->rowCount(); ++r) colours.push_back(IsRed(d, r) ? "1" : "0");
  });
  // Row 1 has flag 0, the value that coloured rows red above; colouring by the flag alone would
  // give 1, 0 instead of 0, 0.
  d.Parameters().sql = "select id, nome, situacao from (values (1, 'A', 0), (2, 'B', 1)) v(id, nome, situacao)";
  d.Open();
  ASSERT_TRUE(w2->Done());
  EXPECT_FALSE(panelShown);
  EXPECT_EQ(colours, (V{"0", "0"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Report, MultipleSelectionReturnsTheTickedValues) {
  ui::MultiSelectLookupDialog d(Database());
  V ticked;
  auto w = WhenShown([&](QDialog*) {
    // The first listing holds only the active ids 3 and 5; this click brings in 1 and 2, so there
    // are four rows to tick.
    QTest::mouseClick(Child<QCheckBox>(d, "chkInativos"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(d, "b_SelecionarTodos"), Qt::LeftButton);
    for (int r = 0; r < Model(d)->rowCount(); ++r)
      ticked.push_back(Model(d)->index(r, 0).data(Qt::CheckStateRole) == Qt::Checked ? "1" : "0");
    // All four rows are ticked at this point, so inverting clears them and the space keys below
    // start from an empty selection.
    QTest::mouseClick(Child<QPushButton>(d, "b_InverterSelecao"), Qt::LeftButton);
    Grid(d)->setFocus();
    QTest::keyClick(Grid(d), Qt::Key_Space);  // ticks the first row
    QTest::keyClick(Grid(d), Qt::Key_Down);
    QTest::keyClick(Grid(d), Qt::Key_Down);
    QTest::keyClick(Grid(d), Qt::Key_Space);  // and the third
    QTest::mouseClick(Child<QPushButton>(d, "B_OK"), Qt::LeftButton);
  });
  d.Parameters().sql = kSelectablePeople;
  d.Parameters().multipleSelection = true;
  auto result = d.Open();
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(ticked, (V{"1", "1", "1", "1"}));
  ASSERT_NE(result, nullptr);
  // The rows are ids 1, 2, 3, 5; ticking the first and, two steps down, the third gives 1 and 3.
  // Result fields are counted after sel, so 1 is id and 2 is nome.
  EXPECT_EQ(*result, (V{"1", "3"})) << "ResultField 1: the first data column of the ticked rows";
  EXPECT_TRUE(errors.empty());

  // Double click ticks the row and accepts.
  auto w2 = WhenShown([&](QDialog*) {
    // Works only if the situation boxes start afresh at each Open(). Had chkInativos stayed
    // ticked, this click would untick it, and row 1 of the active list would be ANA SILVA, not BIA
    // SOUZA.
    QTest::mouseClick(Child<QCheckBox>(d, "chkInativos"), Qt::LeftButton);
    const QRect r = Grid(d)->visualRect(Model(d)->index(1, 2));
    QTest::mouseClick(Grid(d)->viewport(), Qt::LeftButton, {}, r.center());  // a double click begins with a click
    QTest::mouseDClick(Grid(d)->viewport(), Qt::LeftButton, {}, r.center());
  });
  d.Parameters().sql = kSelectablePeople;
  d.Parameters().multipleSelection = true;
  d.Parameters().resultField = 2;
  result = d.Open();
  ASSERT_TRUE(w2->Done());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(*result, (V{"BIA SOUZA"}));
}

TEST_F(Report, OneRowWithMultipleSelectionReturnsAllItsFields) {
  ui::MultiSelectLookupDialog d(Database());
  auto w = WhenShown([&](QDialog*) {
    // Default field 2 is nome and operator 3 is Contendo, so the lower-case text is looked for
    // inside the names and finds only CAIO ANA.
    QTest::keyClicks(Child<QLineEdit>(d, "Word_Search"), "caio");
    QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);  // one hit accepts
  });
  d.Parameters().sql = kSelectablePeople;
  d.Parameters().multipleSelection = true;
  d.Parameters().defaultOperator = 3;
  auto result = d.Open();
  ASSERT_TRUE(w->Done());
  ASSERT_NE(result, nullptr);
  // With nothing ticked, the result is the accepted row field by field, sel included, instead of
  // one value for each ticked row.
  EXPECT_EQ(*result, (V{"0", "3", "CAIO ANA", "1"})) << "even though the row was not ticked";

  // A first listing of one row does not accept by itself.
  bool stayedOpen = false;
  auto w2 = WhenShown([&](QDialog* dlg) {
    stayedOpen = dlg->isVisible() && Model(d)->rowCount() == 1;
    // Return in the grid accepts the current row; until then the dialog has to wait, even with a
    // single row listed.
    QTest::keyClick(Grid(d), Qt::Key_Return);
  });
  Child<QLineEdit>(d, "Word_Search")->clear();  // the value box keeps its text between uses
  d.Parameters().sql = "select 7 as id, 'UM' as nome";
  result = d.Open();
  ASSERT_TRUE(w2->Done());
  EXPECT_TRUE(stayedOpen);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(*result, (V{"7", "UM"}));
}

TEST_F(Report, CancelReturnsNullAndTheNextOpenStartsFromTheDefaults) {
  ui::MultiSelectLookupDialog d(Database());
  // The callback does nothing, so WhenShown itself closes the dialog, and that counts as a cancel.
  auto w = WhenShown([](QDialog*) {});
  d.Parameters().sql = kSelectablePeople;
  d.Parameters().multipleSelection = true;
  // Field 1 and operator 4 differ from the defaults 2 and 3, so the checks below can tell a reset
  // from values left as they were.
  d.Parameters().defaultField = 1;
  d.Parameters().defaultOperator = 4;
  EXPECT_EQ(d.Open(), nullptr);
  ASSERT_TRUE(w->Done());
  const ui::LookupParameters p = d.Parameters();
  EXPECT_TRUE(p.sql.empty());
  EXPECT_EQ(p.resultField, 1);
  EXPECT_EQ(p.defaultField, 2);
  EXPECT_EQ(p.defaultOperator, 3);
  EXPECT_TRUE(p.activeFlagField.empty());
  EXPECT_EQ(p.style, ui::LookupStyle::WordSearch);
  EXPECT_FALSE(p.multipleSelection);
  EXPECT_FALSE(p.hideActiveChecks);

  // Starts at the value that fails, so the check passes only if the callback has really looked.
  bool multiple = true;
  QString column, op;
  auto w2 = WhenShown([&](QDialog*) {
    multiple = Child<QFrame>(d, "pnlMultiplasSelecao")->isVisible() || !Grid(d)->isColumnHidden(0);
    column = Child<QComboBox>(d, "ComboBox1")->currentText();
    op = Child<QComboBox>(d, "ComboBox2")->currentText();
  });
  d.Parameters().sql = kPeople;
  d.Open();
  ASSERT_TRUE(w2->Done());
  EXPECT_FALSE(multiple);
  EXPECT_EQ(column, "nome");
  EXPECT_EQ(op, "Contendo");
}

TEST_F(Report, AStatementTheGridCannotShowReturnsNullWithoutShowing) {
  ui::MultiSelectLookupDialog d(Database());
  // Builds a statement of n constant fields; fields(3) is "select 1 as c1, 2 as c2, 3 as c3".
  auto fields = [](int n) {
    std::string s = "select 1 as c1";
    for (int i = 2; i <= n; ++i) s += ", " + std::to_string(i) + " as c" + std::to_string(i);
    return s;
  };
  // substr(7) cuts off the leading "select " so that sel can go in front. The sel field takes the
  // tick column and does not use up a data column, so the limit is ten data fields in both modes.
  struct Case {
    std::string sql;
    bool multiple;
    bool shows;
  } cases[] = {
      {fields(10), false, true},   // nine shown, the tenth under the hidden flag column
      {fields(11), false, false},  // more fields than the grid has columns
      {"select 0 as sel, " + fields(10).substr(7), true, true},
      {"select 0 as sel, " + fields(11).substr(7), true, false},
      {"select nada from lugar_nenhum", false, false},
  };
  for (const auto& c : cases) {
    auto w = testsupport::CloseNextModal({}, c.shows ? 5000 : 300);
    d.Parameters().sql = c.sql;
    d.Parameters().multipleSelection = c.multiple;
    d.Parameters().defaultField = 1;
    // A closed dialog and a refused statement both return null, so only the watcher tells the two
    // apart.
    EXPECT_EQ(d.Open(), nullptr) << c.sql;
    if (c.shows) {
      EXPECT_TRUE(w->Done()) << c.sql;
    } else {
      // Absence can only be shown by waiting: the watcher must stay not done for the whole 400 ms.
      EXPECT_FALSE(testsupport::WaitFor([&] { return w->Done(); }, std::chrono::milliseconds(400))) << c.sql;
    }
    EXPECT_TRUE(d.Parameters().sql.empty()) << "reset after a failure too";
  }
}

}  // namespace
