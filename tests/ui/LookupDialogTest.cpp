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

TEST(PesquisaSql, PredicadoBindsTheValueAndKeepsTheStatementShape) {
  struct Case {
    const char* operador;
    const char* valor;
    const char* texto;
    const char* ligado;
  } cases[] = {
      {"Contendo", " ana ", "LIKE :PESQUISA_VALOR", "%ana%"}, {"Iniciado", "x' or '1'='1", "LIKE :PESQUISA_VALOR", "x' or '1'='1%"},
      {"Finalizado", "a", "LIKE :PESQUISA_VALOR", "%a"},      {"<=", "10", "<= :PESQUISA_VALOR", "10"},
      {"<>", "it's", "<> :PESQUISA_VALOR", "it's"},
  };
  for (const auto& c : cases) {
    const auto p = ui::Comparison(c.operador, c.valor);
    EXPECT_EQ(p.text, c.texto) << c.operador;
    EXPECT_EQ(p.value, c.ligado) << c.operador;
  }
  EXPECT_THROW(ui::Comparison("= 1 or 1 =", "x"), std::invalid_argument) << "only the list's operators reach the text";
  EXPECT_EQ(ui::SearchCondition("no\"me", ui::CaseMode::Lower, "Contendo", "ANA").text,
            "WHERE LOWER(CAST(\"no\"\"me\" AS VARCHAR)) LIKE :PESQUISA_VALOR");
  EXPECT_EQ(ui::SearchCondition("id", ui::CaseMode::Exact, ">=", "3").text, "WHERE \"id\" >= :PESQUISA_VALOR");
}

TEST(PesquisaSql, SearchReplacesOnlyBetweenTheMarkersAndSortOnlyAfterThem) {
  ui::LookupStatement l;
  l.Build("SELECT * FROM (", "select 1 as a\n/* Clausula WHERE */", ") T");
  l.ReplaceOrder("ORDER BY \"a\"");
  l.ReplaceCondition("WHERE x");
  l.ReplaceCondition("WHERE y");
  EXPECT_EQ(
      l.Text(),
      "SELECT * FROM (\nselect 1 as a\n/* Clausula WHERE */\n) T\n/* Clausula WHERE */\nWHERE y\n/* Clausula ORDER BY */\nORDER BY \"a\"");
  l.ReplaceOrder("ORDER BY \"b\"");
  EXPECT_EQ(l.Lines().back(), "ORDER BY \"b\"");
  EXPECT_EQ(l.Lines()[4], "WHERE y");
}

using Pesquisa = PesquisaTest;

TEST_F(Pesquisa, Versao5OneHitAcceptsAtOnceTwoStayOnTheFirstRow) {
  ui::SortedLookupDialog d;
  enum Gatilho { EnterNoValor, F3NaGrade, BotaoLocalizar };
  struct Case {
    const char* valor;
    Gatilho gatilho;
    int64_t esperado;
  } cases[] = {{"caio", EnterNoValor, 3}, {"caio", F3NaGrade, 3}, {"Caio", BotaoLocalizar, 3}, {"ana", EnterNoValor, 1}};
  for (const auto& c : cases) {
    bool ficouAberto = false;
    int linhas = 0, atual = -1;
    auto w = Quando([&](QDialog* dlg) {
      EXPECT_FALSE(Child<QPushButton>(d, "B_Localiza")->isEnabled()) << "disabled while the value box is empty";
      QTest::keyClicks(Child<QLineEdit>(d, "Word_Search"), c.valor);
      if (c.gatilho == EnterNoValor) QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
      if (c.gatilho == F3NaGrade) QTest::keyClick(Grid(d), Qt::Key_F3);
      if (c.gatilho == BotaoLocalizar) QTest::mouseClick(Child<QPushButton>(d, "B_Localiza"), Qt::LeftButton);
      ficouAberto = dlg->isVisible();
      linhas = Model(d)->rowCount();
      atual = Grid(d)->currentIndex().row();
      if (ficouAberto) QTest::keyClick(Grid(d), Qt::Key_Return);
    });
    Child<QLineEdit>(d, "Word_Search")->clear();
    const db::Value v = d.Open(kPessoas, 1, 2, 3, ui::LookupStyle::WordSearch, "id");
    ASSERT_TRUE(w->Done());
    EXPECT_EQ(v.AsInteger(), c.esperado) << c.valor;
    EXPECT_EQ(ficouAberto, c.esperado == 1) << c.valor;
    if (ficouAberto) {
      EXPECT_EQ(linhas, 3);
      EXPECT_EQ(atual, 0);
    }
  }
  EXPECT_TRUE(erros.empty());
  EXPECT_FALSE(d.Query().Active()) << "closed between uses";
}

TEST_F(Pesquisa, ContendoWithAnEmptyValueListsEveryNonNullRow) {
  ui::ColumnLookupDialog d;
  int linhas = -1;
  QString operador;
  auto w = Quando([&](QDialog*) {
    operador = Child<QComboBox>(d, "ComboBox2")->currentText();
    QTest::keyClick(Grid(d), Qt::Key_F3);
    linhas = Model(d)->rowCount();
  });
  EXPECT_TRUE(d.Open(kPessoas, 1, 2, 1, ui::LookupStyle::WordSearch).IsNull()) << "closed without OK";
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(operador, "Contendo");
  EXPECT_EQ(linhas, 4) << "the row with a null name is left out";
}

TEST_F(Pesquisa, QuotesInTheValueAreSearchedLiterally) {
  ui::ColumnLookupDialog d;
  struct Case {
    const char* valor;
    int linhas;
  } cases[] = {{"d'avila", 1}, {"x' or '1'='1", 0}, {"'; drop table orvex.dual; --", 0}, {"'", 1}};
  auto w = Quando([&](QDialog* dlg) {
    std::string primeiro;
    for (const auto& c : cases) {
      Child<QLineEdit>(d, "Word_Search")->clear();
      QTest::keyClicks(Child<QLineEdit>(d, "Word_Search"), c.valor);
      QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
      EXPECT_EQ(Model(d)->rowCount(), c.linhas) << c.valor;
      if (primeiro.empty()) primeiro = d.Query().SQL();
      EXPECT_EQ(d.Query().SQL(), primeiro) << "the value is bound, the statement never changes: " << c.valor;
    }
    // A comparison the database refuses goes to the exception handler; the dialog stays open.
    Child<QComboBox>(d, "ComboBox1")->setCurrentText("id");
    Child<QComboBox>(d, "ComboBox2")->setCurrentText("<");
    QTest::mouseClick(Child<QRadioButton>(d, "RadioIdentico"), Qt::LeftButton);
    Child<QLineEdit>(d, "Word_Search")->setText("abc");
    QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
  });
  d.Open(kPessoas, 1, 2, 1, ui::LookupStyle::WordSearch);
  ASSERT_TRUE(w->Done());
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_NE(erros[0].find("integer"), std::string::npos) << erros[0];
  db::Query q("Data_Base", "select count(*) as n from orvex.dual");
  q.Open();
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
}

// Search then title click keeps the filter; title click then search keeps the sort (2 and 5 alike).
template <class Dialogo, class Abre>
void SearchAndSortKeepEachOther(Dialogo& d, Abre abre) {
  V depoisPesquisa, depoisTitulo, depoisNovaPesquisa;
  auto w = PesquisaTest::Quando([&](QDialog*) {
    QTest::keyClicks(PesquisaTest::Child<QLineEdit>(d, "Word_Search"), "ana");
    QTest::keyClick(PesquisaTest::Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
    depoisPesquisa = PesquisaTest::Coluna(d, 0);
    PesquisaTest::ClicaTitulo(PesquisaTest::Grid(d), 1);
    depoisTitulo = PesquisaTest::Coluna(d, 0);
    PesquisaTest::Child<QLineEdit>(d, "Word_Search")->setText("a");
    QTest::keyClick(PesquisaTest::Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
    depoisNovaPesquisa = PesquisaTest::Coluna(d, 0);
  });
  abre();
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(depoisPesquisa, (V{"1", "3", "5"}));
  EXPECT_EQ(depoisTitulo, (V{"5", "3", "1"})) << "sorted by name, filter kept";
  EXPECT_EQ(depoisNovaPesquisa, (V{"5", "2", "3", "1"})) << "new filter, sort kept";
}

TEST_F(Pesquisa, SearchAndTitleClickKeepEachOther) {
  ui::ColumnLookupDialog d2;
  SearchAndSortKeepEachOther(d2, [&] { d2.Open(kPessoas, 1, 2, 1, ui::LookupStyle::WordSearch); });
  ui::SortedLookupDialog d5;
  SearchAndSortKeepEachOther(d5, [&] { d5.Open(kPessoas, 1, 2, 3, ui::LookupStyle::WordSearch, ""); });
  EXPECT_TRUE(erros.empty());
}

TEST_F(Pesquisa, DefaultOperatorOneDependsOnTheVersion) {
  const QStringList v2{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};
  const QStringList v5{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
  auto itens = [](QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
  };
  ui::ColumnLookupDialog d2;
  ui::SortedLookupDialog d5;
  ui::MultiSelectLookupDialog d5r;
  EXPECT_EQ(itens(Child<QComboBox>(d2, "ComboBox2")), v2);
  EXPECT_EQ(itens(Child<QComboBox>(d5, "ComboBox2")), v5);
  EXPECT_EQ(itens(Child<QComboBox>(d5r, "ComboBox2")), v5);
  QString o2, o5, o5r;
  auto w2 = Quando([&](QDialog*) { o2 = Child<QComboBox>(d2, "ComboBox2")->currentText(); });
  d2.Open(kPessoas, 1, 2, 1, ui::LookupStyle::WordSearch);
  auto w5 = Quando([&](QDialog*) { o5 = Child<QComboBox>(d5, "ComboBox2")->currentText(); });
  d5.Open(kPessoas, 1, 2, 1, ui::LookupStyle::WordSearch, "");
  d5r.Parameters().sql = kPessoas;
  d5r.Parameters().defaultOperator = 1;
  auto w5r = Quando([&](QDialog*) { o5r = Child<QComboBox>(d5r, "ComboBox2")->currentText(); });
  d5r.Open();
  EXPECT_EQ(o2, "Contendo");
  EXPECT_EQ(o5, "Iniciado");
  EXPECT_EQ(o5r, "Iniciado");
  EXPECT_EQ(d2.windowTitle(), "Pesquisa ");
}

TEST_F(Pesquisa, Versao5HidesRowidAndSingleStyleOpensOnTheGrid) {
  ui::SortedLookupDialog d;
  bool rowidOculto = false, painel = true, noGrid = false;
  QStringList colunas;
  auto w = Quando([&](QDialog*) {
    rowidOculto = Grid(d)->isColumnHidden(0);
    painel = Child<QFrame>(d, "Panel1")->isVisible();
    noGrid = d.focusWidget() == Grid(d);
    QTest::keyClick(Grid(d), Qt::Key_Down);
    QTest::keyClick(Grid(d), Qt::Key_Return);
  });
  const db::Value v = d.Open("select id as rowid, nome from (" + std::string(kPessoas) + ") p", 2, 1, 1, ui::LookupStyle::Single, "nome");
  ASSERT_TRUE(w->Done());
  EXPECT_TRUE(rowidOculto);
  EXPECT_FALSE(painel);
  EXPECT_TRUE(noGrid);
  EXPECT_EQ(v.AsString(), "BIA SOUZA") << "second row by name";
  auto w2 = Quando([&](QDialog*) {
    for (int i = 0; i < Child<QComboBox>(d, "ComboBox1")->count(); ++i) colunas << Child<QComboBox>(d, "ComboBox1")->itemText(i);
  });
  d.Open("select id as rowid, nome from (" + std::string(kPessoas) + ") p", 2, 1, 1, ui::LookupStyle::WordSearch, "");
  EXPECT_EQ(colunas, QStringList{"nome"});
}

// Callers write the sort field in upper case, as the statement's author knows it; the result
// names it as the database does.
TEST_F(Pesquisa, SortedLookupOrdersByItsFieldWhateverTheCase) {
  struct Case {
    const char* orderField;
    V ids;
  } cases[] = {{"id", {"1", "2", "3", "4", "5"}}, {"NOME", {"5", "2", "3", "1", "4"}}, {" Nome ", {"5", "2", "3", "1", "4"}}};
  for (const auto& c : cases) {
    ui::SortedLookupDialog d;
    V ids;
    auto w = Quando([&](QDialog*) { ids = Coluna(d, 0); });
    EXPECT_NO_THROW(d.Open(kPessoas, 1, 2, 3, ui::LookupStyle::WordSearch, c.orderField)) << c.orderField;
    EXPECT_TRUE(w->Done()) << c.orderField;
    EXPECT_EQ(ids, c.ids) << c.orderField;
  }
  EXPECT_TRUE(erros.empty());
}

TEST_F(Pesquisa, OpenFailuresOfTheFirstVersionsGoToTheCaller) {
  ui::ColumnLookupDialog d2;
  EXPECT_THROW(d2.Open("select nada from lugar_nenhum", 1, 1, 1, ui::LookupStyle::WordSearch), db::Error);
  ui::StatementLookupDialog d1;
  d1.Query().SetSQL("select x from lugar_nenhum");
  EXPECT_THROW(d1.Open(), db::Error);
}

constexpr const char* kVersao1 =
    "select id, nome from (values (1, 'JOANA D''AVILA'), (2, 'BIA SOUZA'), (3, 'CAIO ANA'), (4, null), (5, 'ANA SILVA')) v(id, nome) "
    "where upper(nome) like :WordSearch";

TEST_F(Pesquisa, Versao1SearchModesAndResults) {
  ui::StatementLookupDialog d;
  d.SetWordSearch(true);
  d.SetResultField(2);
  struct Case {
    QRadioButton* modo;
    V ids;
  } cases[] = {{Child<QRadioButton>(d, "RadioButton1"), {"1", "3", "5"}},
               {Child<QRadioButton>(d, "RadioButton2"), {"5"}},
               {Child<QRadioButton>(d, "RadioButton3"), {"3"}}};
  int inicial = 0;
  auto w = Quando([&](QDialog*) {
    inicial = Model(d)->rowCount();
    for (const auto& c : cases) {
      QTest::mouseClick(c.modo, Qt::LeftButton);
      Child<QLineEdit>(d, "Word_Search")->setText(" ana ");
      QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
      EXPECT_EQ(Coluna(d, 0), c.ids) << c.modo->text().toStdString();
    }
    QTest::keyClick(Grid(d), Qt::Key_Return);
  });
  d.Query().SetSQL(kVersao1);
  const db::Value v = d.Open();
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(inicial, 4) << "opens with an empty value: every non-null name";
  EXPECT_EQ(v.AsString(), "CAIO ANA");
  EXPECT_EQ(d.Result(1).AsInteger(), 3);
  EXPECT_EQ(d.Result(2).AsString(), "CAIO ANA");
  EXPECT_TRUE(d.Result(3).IsNull());
  auto cancela = Quando([](QDialog*) {});
  EXPECT_TRUE(d.Open().IsNull());
  EXPECT_EQ(d.Result(1).AsInteger(), 3) << "a cancel keeps the last accepted row";
}

TEST_F(Pesquisa, Versao1TitleClickTogglesDirectionAndRestoresAFailedStatement) {
  ui::StatementLookupDialog d;
  d.SetWordSearch(true);
  std::vector<V> ordens;
  auto w = Quando([&](QDialog*) {
    Child<QLineEdit>(d, "Word_Search")->setText("a");
    QTest::mouseClick(Child<QPushButton>(d, "B_Pesquisa"), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
      ClicaTitulo(Grid(d), 0);
      ordens.push_back(Coluna(d, 0));
    }
    ClicaTitulo(Grid(d), 1);
    ordens.push_back(Coluna(d, 0));
  });
  d.Query().SetSQL(kVersao1);
  d.Open();
  ASSERT_TRUE(w->Done());
  ASSERT_EQ(ordens.size(), 4u);
  EXPECT_EQ(ordens[0], (V{"1", "2", "3", "5"})) << "filter and its bound value kept";
  EXPECT_EQ(ordens[1], (V{"5", "3", "2", "1"}));
  EXPECT_EQ(ordens[2], (V{"1", "2", "3", "5"}));
  EXPECT_EQ(ordens[3], (V{"5", "2", "3", "1"})) << "another column starts ascending";
  EXPECT_TRUE(dialogs.shown.empty());

  // "order by" inside a subquery cuts the filter in two: the rewritten statement fails.
  const std::string quebra =
      "select id, nome from (values (1, 'A'), (2, 'B'), (3, 'C')) v(id, nome) "
      "where id in (select x from (values (3), (1)) w(x) order by x limit 5) and nome like :WordSearch";
  std::string depois;
  V linhas;
  auto w2 = Quando([&](QDialog*) {
    ClicaTitulo(Grid(d), 1);
    depois = d.Query().SQL();
    linhas = Coluna(d, 0);
  });
  d.Query().SetSQL(quebra);
  d.Open();
  ASSERT_TRUE(w2->Done());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Erro no filtro!");
  EXPECT_EQ(dialogs.shown[0].icon, ui::Icon::Error);
  EXPECT_EQ(depois, quebra);
  EXPECT_EQ(linhas, (V{"1", "3"}));
  EXPECT_TRUE(erros.empty());
}

TEST(PesquisaSql, TextoOrdenadoSplitsWhereAndOrder) {
  EXPECT_EQ(ui::ResortedStatement("select * from t where a = 1 order by \"x\"\n", "x"), "select * from t  where a = 1");
  EXPECT_EQ(ui::ResortedStatement("select * from t", "a\"b"), "select * from t order by \"a\"\"b\" ASC /* ORDER ASC */");
}

}  // namespace
