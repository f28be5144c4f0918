/*
 * Checks how long the module's four lookup dialogs live across a load, a release and a second
 * load. QPointers watch them from outside, because they turn null when a dialog is deleted,
 * whoever deletes it. The surviving multi-select dialog is finally opened to show that it works on
 * the new connection.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "module/Lifecycle.h"
#include "platform/ui/Dialogs.h"
#include "session/SharedSession.h"
#include "support/Modal.h"
#include "support/PgTestDb.h"
#include "ui/ColumnLookupDialog.h"
#include "ui/MultiSelectLookupDialog.h"
#include "ui/SortedLookupDialog.h"
#include "ui/StatementLookupDialog.h"

namespace {

TEST(LookupLifecycle, LoadCreatesTheFourAndReleaseFreesAllButTheMultiSelectOne) {
  ui::RecordingDialogs dialogs;
  ui::SetCurrent(&dialogs);
  module::Load();
  // A reference, not a copy: the later checks read the module's current pointers through it.
  const auto& m = module::Objects();
  ASSERT_NE(m.statementLookup, nullptr);
  ASSERT_NE(m.columnLookup, nullptr);
  ASSERT_NE(m.sortedLookup, nullptr);
  ASSERT_NE(m.multiSelectLookup, nullptr);
  QPointer<QDialog> statement = m.statementLookup.get(), column = m.columnLookup.get(), sorted = m.sortedLookup.get();
  QPointer<QDialog> multiSelect = m.multiSelectLookup.get();

  module::Release();
  EXPECT_TRUE(statement.isNull() && column.isNull() && sorted.isNull());
  EXPECT_EQ(m.statementLookup, nullptr);
  EXPECT_FALSE(multiSelect.isNull()) << "released with the application object, not by Release";
  module::Release();  // nothing freed twice

  // A new load reuses it, and it works on the new data module's connection.
  module::Load();
  EXPECT_EQ(m.multiSelectLookup.get(), multiSelect.data());
  module::Session()->Database().OpenConnInfo(testsupport::PgTestDb::Instance().ConnInfo());
  auto& r = *m.multiSelectLookup;
  // Armed before Open, which returns only once the modal dialog is accepted.
  auto w = testsupport::OnNextModal([&](QWidget*) { r.accept(); });
  r.Parameters().sql = "select 1 as id, 'A' as nome";
  auto lista = r.Open();
  ASSERT_TRUE(w->Done());
  ASSERT_NE(lista, nullptr);
  // The result holds the row's fields as text in column order.
  EXPECT_EQ(*lista, (std::vector<std::string>{"1", "A"}));
  module::Release();
  ui::SetCurrent(nullptr);
}

}  // namespace
