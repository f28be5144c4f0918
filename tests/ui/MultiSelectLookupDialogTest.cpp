#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "LookupFixture.h"
#include "ui/MultiSelectLookupDialog.h"

namespace {

using V = std::vector<std::string>;
using Report = PesquisaTest;

constexpr const char* kSelecao =
    "select 0 as sel, id, nome, ativo from (values (1, 'JOANA D''AVILA', 0), (2, 'BIA SOUZA', 0), (3, 'CAIO ANA', 1), (5, 'ANA SILVA', 1)) "
    "v(id, nome, ativo)";

bool Vermelha(const QWidget& d, int linha) {
  return PesquisaTest::Model(d)->index(linha, 1).data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
}

TEST_F(Report, SituationsFilterAndColourTheRows) {
  ui::MultiSelectLookupDialog d;
  struct Passo {
    QCheckBox* clique;
    V ids;
    V vermelhas;  // "1" for a red row
  };
  std::vector<Passo> passos = {
      {nullptr, {"3", "5"}, {"0", "0"}},                                                 // first listing: active only, names not null
      {Child<QCheckBox>(d, "chkInativos"), {"1", "2", "3", "5"}, {"1", "1", "0", "0"}},  // both ticked: all rows
      {Child<QCheckBox>(d, "chkAtivos"), {"1", "2"}, {"1", "1"}},                        // inactive only
  };
  std::vector<V> ids, vermelhas;
  bool colunas = false;
  auto w = Quando([&](QDialog*) {
    colunas = Grid(d)->isColumnHidden(0) && !Grid(d)->isColumnHidden(1) && !Grid(d)->isColumnHidden(2) && Grid(d)->isColumnHidden(3) &&
              Grid(d)->isColumnHidden(10);
    for (const auto& p : passos) {
      if (p.clique) QTest::mouseClick(p.clique, Qt::LeftButton);
      ids.push_back(Coluna(d, 1));
      V v;
      for (int r = 0; r < Model(d)->rowCount(); ++r) v.push_back(Vermelha(d, r) ? "1" : "0");
      vermelhas.push_back(v);
    }
    QTest::mouseClick(Child<QCheckBox>(d, "chkInativos"), Qt::LeftButton);  // neither ticked
    ids.push_back(Coluna(d, 1));
  });
  d.Parameters().sql = kPessoas;
  d.Open();
  ASSERT_TRUE(w->Done());
  EXPECT_TRUE(colunas) << "id and nome shown, the flag (last field) not";
  for (size_t i = 0; i < passos.size(); ++i) {
    EXPECT_EQ(ids[i], passos[i].ids) << i;
    EXPECT_EQ(vermelhas[i], passos[i].vermelhas) << i;
  }
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
  EXPECT_EQ(dialogs.shown[0].icon, ui::Icon::Information);
  EXPECT_EQ(ids.back(), passos.back().ids) << "the grid keeps its content";

  // Without the situation panel no row is red, whatever its flag says.
  bool painel = true;
  V cores;
  auto w2 = Quando([&](QDialog*) {
    painel = Child<QFrame>(d, "pnlAtivo")->isVisible();
    for (int r = 0; r < Model(d)->rowCount(); ++r) cores.push_back(Vermelha(d, r) ? "1" : "0");
  });
  d.Parameters().sql = "select id, nome, situacao from (values (1, 'A', 0), (2, 'B', 1)) v(id, nome, situacao)";
  d.Open();
  ASSERT_TRUE(w2->Done());
  EXPECT_FALSE(painel);
  EXPECT_EQ(cores, (V{"0", "0"}));
  EXPECT_TRUE(erros.empty());
}

TEST_F(Report, MultipleSelectionReturnsTheTickedValues) {
  ui::MultiSelectLookupDialog d;
  V marcados;
  auto w = Quando([&](QDialog*) {
    QTest::mouseClick(Child<QCheckBox>(d, "chkInativos"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(d, "b_SelecionarTodos"), Qt::LeftButton);
    for (int r = 0; r < Model(d)->rowCount(); ++r)
      marcados.push_back(Model(d)->index(r, 0).data(Qt::CheckStateRole) == Qt::Checked ? "1" : "0");
    QTest::mouseClick(Child<QPushButton>(d, "b_InverterSelecao"), Qt::LeftButton);
    Grid(d)->setFocus();
    QTest::keyClick(Grid(d), Qt::Key_Space);  // ticks the first row
    QTest::keyClick(Grid(d), Qt::Key_Down);
    QTest::keyClick(Grid(d), Qt::Key_Down);
    QTest::keyClick(Grid(d), Qt::Key_Space);  // and the third
    QTest::mouseClick(Child<QPushButton>(d, "B_OK"), Qt::LeftButton);
  });
  d.Parameters().sql = kSelecao;
  d.Parameters().multipleSelection = true;
  auto lista = d.Open();
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(marcados, (V{"1", "1", "1", "1"}));
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (V{"1", "3"})) << "ResultField 1: the first data column of the ticked rows";
  EXPECT_TRUE(erros.empty());

  // Double click ticks the row and accepts.
  auto w2 = Quando([&](QDialog*) {
    QTest::mouseClick(Child<QCheckBox>(d, "chkInativos"), Qt::LeftButton);
    const QRect r = Grid(d)->visualRect(Model(d)->index(1, 2));
    QTest::mouseClick(Grid(d)->viewport(), Qt::LeftButton, {}, r.center());  // a double click begins with a click
    QTest::mouseDClick(Grid(d)->viewport(), Qt::LeftButton, {}, r.center());
  });
  d.Parameters().sql = kSelecao;
  d.Parameters().multipleSelection = true;
  d.Parameters().resultField = 2;
  lista = d.Open();
  ASSERT_TRUE(w2->Done());
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (V{"BIA SOUZA"}));
}

TEST_F(Report, OneRowWithMultipleSelectionReturnsAllItsFields) {
  ui::MultiSelectLookupDialog d;
  auto w = Quando([&](QDialog*) {
    QTest::keyClicks(Child<QLineEdit>(d, "Word_Search"), "caio");
    QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);  // one hit accepts
  });
  d.Parameters().sql = kSelecao;
  d.Parameters().multipleSelection = true;
  d.Parameters().defaultOperator = 3;
  auto lista = d.Open();
  ASSERT_TRUE(w->Done());
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (V{"0", "3", "CAIO ANA", "1"})) << "even though the row was not ticked";

  // A first listing of one row does not accept by itself.
  bool aberto = false;
  auto w2 = Quando([&](QDialog* dlg) {
    aberto = dlg->isVisible() && Model(d)->rowCount() == 1;
    QTest::keyClick(Grid(d), Qt::Key_Return);
  });
  Child<QLineEdit>(d, "Word_Search")->clear();  // the value box keeps its text between uses
  d.Parameters().sql = "select 7 as id, 'UM' as nome";
  lista = d.Open();
  ASSERT_TRUE(w2->Done());
  EXPECT_TRUE(aberto);
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (V{"7", "UM"}));
}

TEST_F(Report, CancelReturnsNullAndTheNextOpenStartsFromTheDefaults) {
  ui::MultiSelectLookupDialog d;
  auto w = Quando([](QDialog*) {});
  d.Parameters().sql = kSelecao;
  d.Parameters().multipleSelection = true;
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

  bool multipla = true;
  QString coluna, operador;
  auto w2 = Quando([&](QDialog*) {
    multipla = Child<QFrame>(d, "pnlMultiplasSelecao")->isVisible() || !Grid(d)->isColumnHidden(0);
    coluna = Child<QComboBox>(d, "ComboBox1")->currentText();
    operador = Child<QComboBox>(d, "ComboBox2")->currentText();
  });
  d.Parameters().sql = kPessoas;
  d.Open();
  ASSERT_TRUE(w2->Done());
  EXPECT_FALSE(multipla);
  EXPECT_EQ(coluna, "nome");
  EXPECT_EQ(operador, "Contendo");
}

TEST_F(Report, AStatementTheGridCannotShowReturnsNullWithoutShowing) {
  ui::MultiSelectLookupDialog d;
  auto campos = [](int n) {
    std::string s = "select 1 as c1";
    for (int i = 2; i <= n; ++i) s += ", " + std::to_string(i) + " as c" + std::to_string(i);
    return s;
  };
  struct Case {
    std::string sql;
    bool multipla;
    bool mostra;
  } cases[] = {
      {campos(10), false, true},   // nine shown, the tenth under the hidden flag column
      {campos(11), false, false},  // more fields than the grid has columns
      {"select 0 as sel, " + campos(10).substr(7), true, true},
      {"select 0 as sel, " + campos(11).substr(7), true, false},
      {"select nada from lugar_nenhum", false, false},
  };
  for (const auto& c : cases) {
    auto w = testsupport::CloseNextModal({}, c.mostra ? 5000 : 300);
    d.Parameters().sql = c.sql;
    d.Parameters().multipleSelection = c.multipla;
    d.Parameters().defaultField = 1;
    EXPECT_EQ(d.Open(), nullptr) << c.sql;
    if (c.mostra) {
      EXPECT_TRUE(w->Done()) << c.sql;
    } else {
      EXPECT_FALSE(testsupport::WaitFor([&] { return w->Done(); }, std::chrono::milliseconds(400))) << c.sql;
    }
    EXPECT_TRUE(d.Parameters().sql.empty()) << "reset after a failure too";
  }
}

}  // namespace
