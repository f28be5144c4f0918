#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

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

}  // namespace
