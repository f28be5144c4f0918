#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "HostSession.h"
#include "pesagemabate.h"
#include "support/PgTestDb.h"
#include "support/Wait.h"

namespace {

TEST(Exports, HostWalksTheFixedOrder) {
  testsupport::PgTestDb::Instance().Truncate();
  void* lib = dlopen(PA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto dbSync = reinterpret_cast<PesagemAbate_DBSync>(dlsym(lib, "DBSync"));
  auto abre = reinterpret_cast<PesagemAbate_Ex_F_PesagemAbateNovo>(dlsym(lib, "Ex_F_PesagemAbateNovo"));
  auto libExit = reinterpret_cast<PesagemAbate_LibExit>(dlsym(lib, "LibExit"));
  ASSERT_TRUE(dbSync && abre && libExit);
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
