/*
 * Sends key sequences to the dialog behind QtDialogs::Choose and compares the index it returns, or
 * none. Choose does not return while its dialog is open, so the keys come from a callback
 * registered with OnNextModal before the call. The callback also counts the rows and measures
 * their width.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/Modal.h"
#include "ui/QtDialogs.h"

namespace {

// The operator answers "which half is on the scale?" with gloves on: keys only.
TEST(ChoiceDialog, ADigitPicksEnterConfirmsEscIsNone) {
  const std::vector<std::string> options = {"sequência 15 banda B · João Pecuarista · Mercado Interno (posta de lado)",
                                            "sequência 16 banda A · João Pecuarista · Mercado Interno",
                                            "sequência 16 banda B · João Pecuarista · Mercado Interno"};
  struct Case {
    const char* name;
    std::vector<int> keys;
    // Zero-based index into options: digit 2 gives 1, and 3 then 1 gives 0 because the later digit
    // replaces the earlier one.
    std::optional<size_t> chosen;
  } cases[] = {
      {"a digit and Enter", {Qt::Key_2, Qt::Key_Return}, 1},
      {"the last digit typed counts", {Qt::Key_3, Qt::Key_1, Qt::Key_Enter}, 0},
      {"Enter with nothing picked does nothing; Esc is none", {Qt::Key_Return, Qt::Key_Escape}, std::nullopt},
      {"a digit past the options picks nothing", {Qt::Key_9, Qt::Key_Return, Qt::Key_Escape}, std::nullopt},
      {"a pick then Esc is none", {Qt::Key_1, Qt::Key_Escape}, std::nullopt},
  };
  ui::QtDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int rows = 0;
    auto watcher = testsupport::OnNextModal([&](QWidget* w) {
      const QListWidget* list = w->findChild<QListWidget*>();
      rows = list->count();
      // Each option is read whole: none wider than the list shows.
      for (int i = 0; i < list->count(); ++i)
        EXPECT_LE(list->visualItemRect(list->item(i)).width(), list->viewport()->width()) << list->item(i)->text().toStdString();
      EXPECT_LE(list->sizeHintForColumn(0), list->viewport()->width());
      if (std::string(c.name) == "a digit and Enter") {
        // One more 2 before the case's own keys, so the saved picture shows a picked row; pressing
        // it again still gives index 1.
        QTest::keyClick(w, Qt::Key_2);
        w->grab().save(QString(PA_BINARY_DIR) + "/choice-dialog.png");  // to look at
      }
      // Cases whose Enter has nothing to confirm need the final Esc, or the dialog would stay
      // open.
      for (int key : c.keys) QTest::keyClick(w, static_cast<Qt::Key>(key));
    });
    EXPECT_EQ(dialogs.Choose("Qual banda pesa 160.5 kg?", options), c.chosen);
    EXPECT_TRUE(watcher->Done());
    EXPECT_EQ(rows, 3);
  }
}

}  // namespace
