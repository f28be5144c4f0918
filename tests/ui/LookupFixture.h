#pragma once
// Shared set-up of the lookup dialog tests: the shared session on the test database, recorded
// message dialogs and exceptions, and helpers that act on a dialog while it is on the screen.
#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"
#include "session/SharedSession.h"
#include "support/Modal.h"
#include "support/PgTestDb.h"
#include "support/Wait.h"
#include "ui/DatabaseSource.h"

// Rows chosen so that the order by id differs from the order by name, with one null name.
inline constexpr const char* kPeople =
    "select * from (values (1, 'JOANA D''AVILA', 0), (2, 'BIA SOUZA', 0), (3, 'CAIO ANA', 1), (4, null, 1), (5, 'ANA SILVA', 1)) "
    "v(id, nome, ativo)";

class LookupFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = std::make_unique<session::SharedSession>();
    dm->Database().OpenConnInfo(testsupport::PgTestDb::Instance().ConnInfo());
    ui::SetCurrent(&dialogs);
    ui::SetExceptionHandler([this](const std::exception_ptr& e) { errors.push_back(ui::ExceptionText(e)); });
  }
  void TearDown() override {
    ui::SetExceptionHandler({});
    ui::SetCurrent(nullptr);
  }

 public:
  // The test's session database, as the module's edge gives it to the dialogs.
  ui::DatabaseSource Database() {
    return [this]() -> db::Connection& { return dm->Database(); };
  }

  // Runs `act` once the dialog is on the screen; cancels it if `act` left it open.
  static std::unique_ptr<testsupport::ModalWatcher> WhenShown(std::function<void(QDialog*)> act) {
    return testsupport::OnNextModal([act](QWidget* w) {
      act(qobject_cast<QDialog*>(w));
      if (w->isVisible()) w->close();
    });
  }

  // A control of the dialog, found by its object name as an operator's script would.
  template <class W>
  static W* Child(const QWidget& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static QTableView* Grid(const QWidget& d) { return d.findChild<QTableView*>(); }
  static QAbstractItemModel* Model(const QWidget& d) { return Grid(d)->model(); }

  // The texts of grid column `column`, top to bottom.
  static std::vector<std::string> ColumnTexts(const QWidget& d, int column) {
    std::vector<std::string> v;
    for (int r = 0; r < Model(d)->rowCount(); ++r) v.push_back(Model(d)->index(r, column).data().toString().toStdString());
    return v;
  }

  static void ClickTitle(QTableView* grid, int column) {
    QHeaderView* h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
  }

 protected:
  std::unique_ptr<session::SharedSession> dm;
  ui::RecordingDialogs dialogs;
  std::vector<std::string> errors;
};
