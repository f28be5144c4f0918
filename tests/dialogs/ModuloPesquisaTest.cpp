/*
 * Checks the life of the four search dialogs across loading, LibExit and a second load. LibExit
 * frees three of them, while the report dialog survives and is reused. That survivor must then run
 * a query through the connection of the newly created data module.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "dialogs/C_PesquisaGlobal.h"
#include "dialogs/C_PesquisaGlobal2.h"
#include "dialogs/C_PesquisaGlobal5.h"
#include "dialogs/C_PesquisaGlobal5Report.h"
#include "module/Modulo.h"
#include "module/U_Datamodule_Library.h"
#include "platform/ui/Dialogs.h"
#include "support/Modal.h"
#include "support/PgTestDb.h"

namespace {

TEST(ModuloPesquisa, LoadCreatesTheFourAndLibExitFreesAllButTheReportOne) {
  ui::RecordingDialogs dialogs;
  ui::SetCurrent(&dialogs);
  module::Inicializa();
  auto& m = module::Modulo();
  ASSERT_NE(m.F_PesquisaGlobal, nullptr);
  ASSERT_NE(m.F_PesquisaGlobal2, nullptr);
  ASSERT_NE(m.F_PesquisaGlobal5, nullptr);
  ASSERT_NE(m.F_PesquisaGlobal5Report, nullptr);
  // QPointer becomes null when its object is destroyed, so it proves destruction and not merely
  // that the module let go of its pointer.
  QPointer<QDialog> um = m.F_PesquisaGlobal.get(), dois = m.F_PesquisaGlobal2.get(), cinco = m.F_PesquisaGlobal5.get();
  QPointer<QDialog> relatorio = m.F_PesquisaGlobal5Report.get();

  module::LibExit();
  EXPECT_TRUE(um.isNull() && dois.isNull() && cinco.isNull());
  EXPECT_EQ(m.F_PesquisaGlobal, nullptr);
  EXPECT_FALSE(relatorio.isNull()) << "released with the application object, not by LibExit";
  module::LibExit();  // nothing freed twice

  // A new load reuses it, and it works on the new data module's connection.
  module::Inicializa();
  EXPECT_EQ(m.F_PesquisaGlobal5Report.get(), relatorio.data());
  module::DataModule()->Database1.OpenConnInfo(testsupport::PgTestDb::Instance().ConnInfo());
  auto& r = *m.F_PesquisaGlobal5Report;
  // Armed before Open(), which waits on the modal dialog until this handler presses OK.
  auto w = testsupport::OnNextModal([&](QWidget*) { r.B_OKClick(); });
  r.parametrosPesquisa.Sql = "select 1 as id, 'A' as nome";
  auto lista = r.Open();
  ASSERT_TRUE(w->Done());
  ASSERT_NE(lista, nullptr);
  // The single row comes back as text, so the integer 1 is "1".
  EXPECT_EQ(*lista, (std::vector<std::string>{"1", "A"}));
  module::LibExit();
  // The recorder is a local object, so it is unregistered before it goes out of scope.
  ui::SetCurrent(nullptr);
}

}  // namespace
