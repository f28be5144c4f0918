/*
 * Drives the search dialog through its own widgets and checks what it lists, colours and returns.
 * A test fills parametrosPesquisa, hands Quando a callback that works on the open dialog, then
 * calls Open and compares what the callback recorded with the expected rows. The callback has to
 * be in place before Open, because the clicks and keys happen while the dialog is up. Statements
 * written out here are literal value lists, so the expected ids can be traced by hand, and they
 * are set again before each Open.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "PesquisaFixture.h"
#include "dialogs/C_PesquisaGlobal5Report.h"

namespace {

using V = std::vector<std::string>;
using Report = PesquisaTest;

// Field sel feeds the tick column, and the data fields follow it. Id 4 is left out on purpose of
// the values, so the last row is the fourth but has id 5, and an id cannot pass for a row number.
constexpr const char* kSelecao =
    "select 0 as sel, id, nome, ativo from (values (1, 'JOANA D''AVILA', 0), (2, 'BIA SOUZA', 0), (3, 'CAIO ANA', 1), (5, 'ANA SILVA', 1)) "
    "v(id, nome, ativo)";

// Looks at column 1, since column 0 is the tick column. A cell without a foreground gives a
// default QBrush, which is black, so an uncoloured row yields false.
bool Vermelha(const TF_PesquisaGlobal5Report& d, int linha) {
  return d.Model->index(linha, 1).data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
}

TEST_F(Report, SituationsFilterAndColourTheRows) {
  TF_PesquisaGlobal5Report d;
  // One state of the two check boxes. A null clique records the listing as it stands.
  struct Passo {
    QCheckBox* clique;
    V ids;
    V vermelhas;  // "1" for a red row
  };
  // The clicks build on each other: active only, then both, then inactive only. The click after
  // the loop unticks the last box. Reordering the steps changes every later expectation.
  std::vector<Passo> passos = {
      {nullptr, {"3", "5"}, {"0", "0"}},                            // first listing: active only, names not null
      {d.chkInativos, {"1", "2", "3", "5"}, {"1", "1", "0", "0"}},  // both ticked: all rows
      {d.chkAtivos, {"1", "2"}, {"1", "1"}},                        // inactive only
  };
  std::vector<V> ids, vermelhas;
  bool colunas = false;
  auto w = Quando([&](QDialog*) {
    // Without multiple selection the tick column is hidden, and the statement's fields begin at
    // column 1.
    colunas = d.Grid->isColumnHidden(0) && !d.Grid->isColumnHidden(1) && !d.Grid->isColumnHidden(2) && d.Grid->isColumnHidden(3) &&
              d.Grid->isColumnHidden(10);
    for (const auto& p : passos) {
      if (p.clique) QTest::mouseClick(p.clique, Qt::LeftButton);
      ids.push_back(Coluna(d, 1));
      V v;
      for (int r = 0; r < d.Model->rowCount(); ++r) v.push_back(Vermelha(d, r) ? "1" : "0");
      vermelhas.push_back(v);
    }
    QTest::mouseClick(d.chkInativos, Qt::LeftButton);  // neither ticked
    ids.push_back(Coluna(d, 1));
  });
  d.parametrosPesquisa.Sql = kPessoas;
  d.Open();
  // Must stop the test here: if the callback never ran, ids and vermelhas are empty and the
  // indexing below would run past their end.
  ASSERT_TRUE(w->Done());
  EXPECT_TRUE(colunas) << "id and nome shown, the flag (last field) not";
  for (size_t i = 0; i < passos.size(); ++i) {
    EXPECT_EQ(ids[i], passos[i].ids) << i;
    EXPECT_EQ(vermelhas[i], passos[i].vermelhas) << i;
  }
  // Exactly one message, so the three earlier steps raised none.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
  EXPECT_EQ(dialogs.shown[0].icon, ui::Icon::Information);
  // ids holds one entry more than passos, the one read after both boxes were unticked.
  EXPECT_EQ(ids.back(), passos.back().ids) << "the grid keeps its content";

  // Without the situation panel no row is red, whatever its flag says.
  bool painel = true;
  V cores;
  auto w2 = Quando([&](QDialog*) {
    painel = d.pnlAtivo->isVisible();
    for (int r = 0; r < d.Model->rowCount(); ++r) cores.push_back(Vermelha(d, r) ? "1" : "0");
  });
  // The flag field is called situacao here, and both values 0 and 1 occur, so a row coloured by
  // its value alone would show up in cores.
  d.parametrosPesquisa.Sql = "select id, nome, situacao from (values (1, 'A', 0), (2, 'B', 1)) v(id, nome, situacao)";
  d.Open();
  ASSERT_TRUE(w2->Done());
  EXPECT_FALSE(painel);
  EXPECT_EQ(cores, (V{"0", "0"}));
  EXPECT_TRUE(erros.empty());
}

TEST_F(Report, MultipleSelectionReturnsTheTickedValues) {
  TF_PesquisaGlobal5Report d;
  V marcados;
  auto w = Quando([&](QDialog*) {
    // Brings in the two inactive rows, so the marks cover all four.
    QTest::mouseClick(d.chkInativos, Qt::LeftButton);
    QTest::mouseClick(d.b_SelecionarTodos, Qt::LeftButton);
    for (int r = 0; r < d.Model->rowCount(); ++r) marcados.push_back(d.Model->Marcado(r) ? "1" : "0");
    // Everything is ticked at this point, so inverting leaves nothing ticked and only the two
    // Space presses decide the result.
    QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
    d.Grid->setFocus();
    QTest::keyClick(d.Grid, Qt::Key_Space);  // ticks the first row
    QTest::keyClick(d.Grid, Qt::Key_Down);
    QTest::keyClick(d.Grid, Qt::Key_Down);
    QTest::keyClick(d.Grid, Qt::Key_Space);  // and the third
    QTest::mouseClick(d.B_OK, Qt::LeftButton);
  });
  d.parametrosPesquisa.Sql = kSelecao;
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  auto lista = d.Open();
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(marcados, (V{"1", "1", "1", "1"}));
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (V{"1", "3"})) << "ResultField 1: the first data column of the ticked rows";
  EXPECT_TRUE(erros.empty());

  // Double click ticks the row and accepts.
  auto w2 = Quando([&](QDialog*) {
    QTest::mouseClick(d.chkInativos, Qt::LeftButton);
    // Row 1, column 2 is the nome cell of BIA SOUZA, the second row once the inactive ones are
    // listed.
    const QRect r = d.Grid->visualRect(d.Model->index(1, 2));
    QTest::mouseClick(d.Grid->viewport(), Qt::LeftButton, {}, r.center());  // a double click begins with a click
    QTest::mouseDClick(d.Grid->viewport(), Qt::LeftButton, {}, r.center());
  });
  d.parametrosPesquisa.Sql = kSelecao;
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  // Counts data columns from 1, after the tick column, so 2 picks nome.
  d.parametrosPesquisa.ResultField = 2;
  lista = d.Open();
  ASSERT_TRUE(w2->Done());
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (V{"BIA SOUZA"}));
}

// Operator 3 finds text anywhere in the field and ignores case here, so "caio" leaves only CAIO
// ANA. The list then holds the whole row, sel and ativo included, not just the ResultField.
TEST_F(Report, OneRowWithMultipleSelectionReturnsAllItsFields) {
  TF_PesquisaGlobal5Report d;
  auto w = Quando([&](QDialog*) {
    QTest::keyClicks(d.Word_Search, "caio");
    QTest::keyClick(d.Word_Search, Qt::Key_Return);  // one hit accepts
  });
  d.parametrosPesquisa.Sql = kSelecao;
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  d.parametrosPesquisa.DefaultOperator = 3;
  auto lista = d.Open();
  ASSERT_TRUE(w->Done());
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (V{"0", "3", "CAIO ANA", "1"})) << "even though the row was not ticked";

  // A first listing of one row does not accept by itself.
  bool aberto = false;
  // Visibility is read before Return is sent; a dialog that had accepted its single row would
  // already be gone.
  auto w2 = Quando([&](QDialog* dlg) {
    aberto = dlg->isVisible() && d.Model->rowCount() == 1;
    QTest::keyClick(d.Grid, Qt::Key_Return);
  });
  d.Word_Search->clear();  // the value box keeps its text between uses
  d.parametrosPesquisa.Sql = "select 7 as id, 'UM' as nome";
  lista = d.Open();
  ASSERT_TRUE(w2->Done());
  EXPECT_TRUE(aberto);
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(*lista, (V{"7", "UM"}));
}

TEST_F(Report, CancelReturnsNullAndTheNextOpenStartsFromTheDefaults) {
  TF_PesquisaGlobal5Report d;
  // The callback accepts nothing, so Open ends with null.
  auto w = Quando([](QDialog*) {});
  d.parametrosPesquisa.Sql = kSelecao;
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  // Field 1 and operator 4 differ from the defaults 2 and 3 checked below, so a missing reset
  // would be noticed.
  d.parametrosPesquisa.DefaultField = 1;
  d.parametrosPesquisa.DefaultOperator = 4;
  EXPECT_EQ(d.Open(), nullptr);
  ASSERT_TRUE(w->Done());
  const TParametrosPesquisa p = d.parametrosPesquisa;
  EXPECT_TRUE(p.Sql.empty());
  EXPECT_EQ(p.ResultField, 1);
  EXPECT_EQ(p.DefaultField, 2);
  EXPECT_EQ(p.DefaultOperator, 3);
  EXPECT_TRUE(p.nomeCampoAtivo.empty());
  EXPECT_EQ(p.Style, TF_PesquisaGlobal5::pgWordSearch);
  EXPECT_FALSE(p.utilizaMultiplasSelecao);
  EXPECT_FALSE(p.EscondeCheckAtivoInativo);

  // Starts as true, so the check passes only if the callback ran and found both the panel and the
  // tick column hidden.
  bool multipla = true;
  QString coluna, operador;
  auto w2 = Quando([&](QDialog*) {
    multipla = d.pnlMultiplasSelecao->isVisible() || !d.Grid->isColumnHidden(0);
    coluna = d.ComboBox1->currentText();
    operador = d.ComboBox2->currentText();
  });
  d.parametrosPesquisa.Sql = kPessoas;
  d.Open();
  ASSERT_TRUE(w2->Done());
  EXPECT_FALSE(multipla);
  EXPECT_EQ(coluna, "nome");
  EXPECT_EQ(operador, "Contendo");
}

TEST_F(Report, AStatementTheGridCannotShowReturnsNullWithoutShowing) {
  TF_PesquisaGlobal5Report d;
  // Builds a statement with n numbered fields: campos(3) gives "select 1 as c1, 2 as c2, 3 as c3".
  auto campos = [](int n) {
    std::string s = "select 1 as c1";
    for (int i = 2; i <= n; ++i) s += ", " + std::to_string(i) + " as c" + std::to_string(i);
    return s;
  };
  // The limit is ten fields after the tick column. In the sel cases substr(7) cuts the leading
  // "select " so that the rest can follow "select 0 as sel, ": ten data fields still fit, eleven
  // do not.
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
    d.parametrosPesquisa.Sql = c.sql;
    d.parametrosPesquisa.utilizaMultiplasSelecao = c.multipla;
    d.parametrosPesquisa.DefaultField = 1;
    EXPECT_EQ(d.Open(), nullptr) << c.sql;
    // Open gives null both for a closed dialog and for a failed statement, so only Done tells the
    // two apart.
    if (c.mostra) {
      EXPECT_TRUE(w->Done()) << c.sql;
    } else {
      // Waits 400 ms, longer than the 300 passed to CloseNextModal, so a dialog that came up late
      // would still be caught.
      EXPECT_FALSE(testsupport::WaitFor([&] { return w->Done(); }, std::chrono::milliseconds(400))) << c.sql;
    }
    EXPECT_TRUE(d.parametrosPesquisa.Sql.empty()) << "reset after a failure too";
  }
}

}  // namespace
