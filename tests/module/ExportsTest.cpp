#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <memory>

#include "HostSession.h"
#include "pesagemabate.h"
#include "support/PgTestDb.h"
#include "support/Wait.h"

namespace {

// The built library loaded with dlopen and its three exports, as a host finds them.
struct LoadedModule {
  void* lib = dlopen(PA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  PesagemAbate_DBSync dbSync = reinterpret_cast<PesagemAbate_DBSync>(Find("DBSync"));
  PesagemAbate_Ex_F_PesagemAbateNovo abre = reinterpret_cast<PesagemAbate_Ex_F_PesagemAbateNovo>(Find("Ex_F_PesagemAbateNovo"));
  PesagemAbate_LibExit libExit = reinterpret_cast<PesagemAbate_LibExit>(Find("LibExit"));

  void* Find(const char* name) const { return lib ? dlsym(lib, name) : nullptr; }
  bool Loaded() const { return dbSync && abre && libExit; }
};

TEST(Exports, HostWalksTheFixedOrder) {
  testsupport::PgTestDb::Instance().Truncate();
  const LoadedModule m;
  ASSERT_TRUE(m.Loaded()) << dlerror();
  void* lib = m.lib;
  auto dbSync = m.dbSync;
  auto abre = m.abre;
  auto libExit = m.libExit;
  EXPECT_EQ(dlsym(lib, "LeParametrosSessao"), nullptr) << "only the three exports are visible";

  HostSession host;
  // Before DBSync the module has no session: a database error, not a login of its own.
  EXPECT_THROW(abre(0, 0), std::exception);

  host.Exec("begin");
  host.WriteRows({{"*BDE*DEFAULT COMPANY", "7", 2}, {"*BDE*LANGUAGE", "2", 1}, {"OUTRO", "x", 3}});
  dbSync(0, host.conn, 0);
  host.Exec("commit");

  EXPECT_EQ(host.Exec("select count(*) from orvex.orvex_session where name like '*BDE*%'"), "0");
  EXPECT_EQ(host.Exec("select count(*) from orvex.orvex_session"), "1") << "rows of other owners stay";
  // The after-connect statements ran on the host's session: role and the DEFAULT COMPANY.
  EXPECT_EQ(host.Exec("select current_user"), "orvex_user");
  EXPECT_EQ(host.Exec("select orvex.pkg_orvex__get_empresa()"), "7");

  abre(0, 0);  // modeless: shown, the call returns
  QWidget* station = nullptr;
  ASSERT_TRUE(testsupport::WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == "Pesagem Abate") station = w;
    return station != nullptr;
  }));

  libExit();
  libExit();  // the second call frees nothing and does not fail
  EXPECT_EQ(PQstatus(host.conn), CONNECTION_OK) << "the module never closes the host's handle";
  EXPECT_EQ(host.Exec("select 1"), "1");
  dlclose(lib);
}

// Every text the station window shows: labels, buttons and the grids' column titles.
QStringList ShownTexts(const QWidget& w) {
  QStringList texts;
  for (const QLabel* l : w.findChildren<QLabel*>()) texts << l->text();
  for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) texts << b->text();
  for (const QTableView* g : w.findChildren<QTableView*>())
    for (int c = 0; c < g->model()->columnCount(); ++c) texts << g->model()->headerData(c, Qt::Horizontal).toString();
  return texts;
}

// The LANGUAGE the host hands over selects the station's texts, from the translation files of the
// build tree, and whether the arroba columns show (only on a Portuguese screen). On an empty day
// the status line says no classified half is waiting.
TEST(Exports, StationSpeaksTheHostsLanguage) {
  struct Case {
    const char* language;
    QStringList shown, notShown;
    bool arrobas;
  } cases[] = {
      {"2",
       {"&Iniciar pesaje", "&Anular", "&Salir", "Medias reses clasificadas sin pesar", "Resumen del día", "Productor", "Tara", "Media res",
        "Decomiso", "Tropa", "Garrón", "¡No hay medias reses clasificadas en la cola!"},
       {"&Iniciar Pesagem", "&Estornar", "Carcaças Classificadas e não Pesadas", "Pecuarista", "Banda", "Classificação não encontrada!"},
       false},
      {"3",
       {"&Start weighing", "&Undo", "E&xit", "Sides waiting for the scale", "Day summary", "Producer", "Tare", "Side", "Condemned",
        "Kill No.", "Queued at", "No sides in the queue!"},
       {"&Iniciar Pesagem", "&Estornar", "Carcaças Classificadas e não Pesadas", "Pecuarista", "Banda", "Classificação não encontrada!"},
       false},
      {"1",
       {"&Iniciar Pesagem", "&Estornar", "&Sair", "Carcaças Classificadas e não Pesadas", "Resumo do Dia", "Pecuarista", "Tara", "Banda",
        "Graxaria", "Classificação não encontrada!"},
       {"&Iniciar pesaje", "&Start weighing"},
       true},
  };
  testsupport::PgTestDb::Instance().Truncate();
  const LoadedModule m;
  ASSERT_TRUE(m.Loaded()) << dlerror();
  HostSession host;
  for (const auto& c : cases) {
    host.Exec("begin");
    host.WriteRows({{"*BDE*LANGUAGE", c.language, 1}});
    m.dbSync(0, host.conn, 0);
    host.Exec("commit");
    m.abre(0, 0);
    QWidget* station = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "F_PesagemAbateNovo") station = w;
      return station != nullptr;
    }));
    const QStringList texts = ShownTexts(*station);
    for (const QString& t : c.shown) EXPECT_TRUE(texts.contains(t)) << c.language << ": " << t.toStdString();
    for (const QString& t : c.notShown) EXPECT_FALSE(texts.contains(t)) << c.language << ": " << t.toStdString();
    for (const char* panel : {"pnlEspecie", "pnlSexo"}) {
      const auto* grid = station->findChild<QWidget*>(panel)->findChild<QTableView*>();
      EXPECT_EQ(grid->isColumnHidden(grid->model()->columnCount() - 1), !c.arrobas) << c.language << ": " << panel;
    }
    m.libExit();
  }
  dlclose(m.lib);
}

// The host's handle is borrowed only while it is the current one: a host that finishes its old
// session before handing over a new one, or before unloading, must not have the module reach into
// the freed handle (AddressSanitizer reports any such use in this build).
TEST(Exports, HostMayFinishAHandleItHasReplaced) {
  testsupport::PgTestDb::Instance().Truncate();
  void* lib = dlopen(PA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto dbSync = reinterpret_cast<PesagemAbate_DBSync>(dlsym(lib, "DBSync"));
  auto libExit = reinterpret_cast<PesagemAbate_LibExit>(dlsym(lib, "LibExit"));
  ASSERT_TRUE(dbSync && libExit);

  auto sync = [&](HostSession& host) {
    host.Exec("begin");
    host.WriteRows({{"*BDE*DEFAULT COMPANY", "3", 1}});
    dbSync(0, host.conn, 0);  // reads and deletes the rows through prepared statements
    host.Exec("commit");
  };
  auto ourStatements = [](HostSession& host) {
    return std::stoi(host.Exec("select count(*) from pg_prepared_statements where name like 'pa\\_%'"));
  };
  auto first = std::make_unique<HostSession>();
  sync(*first);
  sync(*first);  // the same session again: its statements of the first hand-over do not get in the way
  const int prepared = ourStatements(*first);
  ASSERT_GT(prepared, 0);

  auto second = std::make_unique<HostSession>();
  sync(*second);
  EXPECT_EQ(ourStatements(*first), prepared) << "nothing is sent through a handle the host has replaced";
  first.reset();  // PQfinish: the replaced handle is freed
  sync(*second);
  EXPECT_EQ(second->Exec("select orvex.pkg_orvex__get_empresa()"), "3") << "the module works on the new session";
  second.reset();
  libExit();  // the released shared session forgets the freed handle without touching it
  dlclose(lib);
}

}  // namespace
