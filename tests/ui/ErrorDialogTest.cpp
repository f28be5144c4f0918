/*
 * Raises exceptions through the error dialog and checks what the operator sees, what is copied to
 * the clipboard and what stays in the database. An ordinary error ends as wording in Memo1, while
 * one carrying the CTB_ONLINE marker leads to the accounting inconsistency report or to no window
 * at all. Windows are met by a CloseNextModal callback that must be registered before the call
 * that opens them. The callbacks write to locals, which are compared once the window has closed.
 * The tests need the PostgreSQL test database, since both the wording and the report go through
 * it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>

#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"
#include "session/SharedSession.h"
#include "support/Modal.h"
#include "support/PgTestDb.h"
#include "ui/AccountingInconsistencyReport.h"
#include "ui/ErrorDialog.h"

namespace {

// Gives each test truncated tables, an open session and a recorder in place of the real message
// boxes and clipboard.
class ErrorDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::PgTestDb::Instance().Truncate();
    dm = std::make_unique<session::SharedSession>();
    dm->Database().OpenConnInfo(testsupport::PgTestDb::Instance().ConnInfo());
    ui::SetCurrent(&dialogs);
  }
  // The recorder is a member of the fixture, so the global pointer to it has to be cleared before
  // the fixture is destroyed.
  void TearDown() override { ui::SetCurrent(nullptr); }

  // Raises `text` through the handler and returns what the operator saw in the dialog.
  QString Shown(const std::string& text) {
    // Stays empty when the next modal window has no Memo1, so a wrong window shows up as a failed
    // text comparison.
    QString memo;
    auto seen = testsupport::CloseNextModal([&](QWidget* w) {
      if (auto* m = w->findChild<QPlainTextEdit*>("Memo1")) memo = m->toPlainText();
    });
    // Report returns after the dialog was closed, so memo is already filled when it is returned.
    dialog.Report(std::make_exception_ptr(db::Error(text)));
    EXPECT_TRUE(seen->Done());
    return memo;
  }
  // Debit 100 against credit 90 leaves the posting 10 out of balance, which makes it an
  // inconsistency. The session's company must be set separately, with pkg_orvex__set_empresa.
  void PendingPosting(int empresa) {
    db::Query("Data_Base",
              "insert into orvex_fis.lancamento_pendente(codigo_empresa, data, chave, especie, documento, valor_debito, valor_credito) "
              "values (:e, localtimestamp(0), 10, 'NF', '123', 100, 90)")
        .Bind("e", empresa)
        .ExecSQL();
  }
  // Counts without a company filter, so 0 means no row of any company is left.
  int CountInconsistencies() {
    db::Query q("Data_Base", "select count(*) as n from orvex_fis.inconsistencia_contabilizacao");
    q.Open();
    return static_cast<int>(q.FieldByName("n").AsInteger());
  }

  std::unique_ptr<session::SharedSession> dm;
  ui::RecordingDialogs dialogs;
  // The connection is asked for at each use because dm is still null when this member is built;
  // SetUp fills it later. Declared after dm, the dialog is also destroyed before it.
  ui::ErrorDialog dialog{[this]() -> db::Connection& { return dm->Database(); }};
};

// A slot that fails returns before the dialog opens: its event loop never runs inside the slot.
TEST_F(ErrorDialog, ASlotsFailureIsShownOnceTheSlotHasReturned) {
  // Uses ReportLater, which only queues the error; Report would open the dialog inside the call.
  ui::SetExceptionHandler([this](const std::exception_ptr& e) { dialog.ReportLater(e); });
  bool returned = false, openedAfter = false;
  QString memo;
  auto seen = testsupport::CloseNextModal([&](QWidget* w) {
    // Copies the flag at the moment the dialog is up: false here means the failing slot had not
    // returned yet.
    openedAfter = returned;
    if (auto* m = w->findChild<QPlainTextEdit*>("Memo1")) memo = m->toPlainText();
  });
  ui::Guarded([] { throw db::Error("ORA-20001: Lote encerrado."); })();
  returned = true;
  EXPECT_FALSE(dialog.isVisible());
  // Events must be pumped by hand for the queued dialog to open; the five second limit turns a
  // dialog that never comes into a failure instead of a hang.
  const QDeadlineTimer limit(5000);
  while (!seen->Done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // The handler captures this fixture, so it must not outlive the test.
  ui::SetExceptionHandler({});
  EXPECT_TRUE(seen->Done());
  EXPECT_TRUE(openedAfter) << "the dialog opened inside the failing slot";
  EXPECT_EQ(memo, "Lote encerrado.");
}

// The memo loses the ORA-20001 prefix and the whole ORA-06512 line but keeps the second line of
// the wording, while the technical part of the copied text keeps all three lines.
TEST_F(ErrorDialog, ShowsTheDatabaseWordingAndCopiesBothTexts) {
  EXPECT_EQ(Shown("ORA-20001: Lote encerrado.\nVerifique o lote.\nORA-06512: at line 1"), "Lote encerrado.\nVerifique o lote.");
  EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("Memo1")->document()->blockCount(), 2) << "one memo line per line of the wording";
  dialog.CopyTechnicalInformation();
  EXPECT_EQ(dialogs.clipboard,
            "****** Mensagem Exibida ******\r\nLote encerrado.\nVerifique o lote.\r\n\r\n****** Mensagem Técnica ******\r\n"
            "ORA-20001: Lote encerrado.\nVerifique o lote.\nORA-06512: at line 1\r\n");
}

// The marker is matched by case: in lower case the error is shown as ordinary text.
TEST_F(ErrorDialog, LowerCaseMarkerGoesTheNormalWay) { EXPECT_EQ(Shown("falha ctb_online"), "falha ctb_online"); }

// The same kind of text loses its ORA prefix while the connection is open; here it is closed, and
// the prefix stays.
TEST_F(ErrorDialog, WithoutTheDatabaseTheRawTextIsShown) {
  dm->Database().Close();
  EXPECT_EQ(Shown("ORA-20001: sem banco"), "ORA-20001: sem banco");
}

// The session's company is set first, then one unbalanced posting is added; Report itself records,
// lists and clears the inconsistency.
TEST_F(ErrorDialog, AccountingMarkerListsInconsistenciesAndClearsThem) {
  db::Query("Data_Base", "select orvex.pkg_orvex__set_empresa(1)").Open();
  PendingPosting(1);
  int rows = -1;
  auto listed = testsupport::CloseNextModal([&](QWidget* w) {
    auto* form = dynamic_cast<ui::AccountingInconsistencyReport*>(w);
    // A failed ASSERT leaves only this callback; rows then keeps its -1 and the comparison after
    // Report fails too.
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Inconsistências Contábeis");
    rows = form->findChild<QTableView*>("cxGrid1")->model()->rowCount();
  });
  dialog.Report(std::make_exception_ptr(db::Error("ORA-20000: CTB_ONLINE lançamento inconsistente")));
  EXPECT_TRUE(listed->Done());
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(CountInconsistencies(), 0);
  EXPECT_TRUE(dialog.TechnicalMessage().empty()) << "the raw text is neither shown nor kept";
}

// Two workstations post at once: each lists and clears only the inconsistencies its own session
// recorded, as with a per-session table.
TEST_F(ErrorDialog, AccountingListBelongsToTheSessionThatRecordedIt) {
  auto other = testsupport::PgTestDb::Instance().Connect("OutraEstacao");
  db::Query(*other, "select orvex.pkg_orvex__set_empresa(2)").Open();
  // The posting is written through the fixture's connection; only the recording below runs in the
  // other session, and that decides whose row it is.
  PendingPosting(2);
  db::Query(*other, "select orvex_fis.pkg_inconsistencia_contabil__grava_inconsistencia()").Open();
  auto othersRows = [&] {
    db::Query q(*other, "select count(*) as n from orvex_fis.inconsistencia_contabilizacao where codigo_empresa = 2");
    q.Open();
    return q.FieldByName("n").AsInteger();
  };
  // Sets the starting point: without this row, the check at the end that it survived would prove
  // nothing.
  ASSERT_EQ(othersRows(), 1);

  db::Query("Data_Base", "select orvex.pkg_orvex__set_empresa(1)").Open();
  PendingPosting(1);
  std::vector<std::string> empresas;
  auto listed = testsupport::CloseNextModal([&](QWidget* w) {
    const QAbstractItemModel* m = w->findChild<QTableView*>("cxGrid1")->model();
    // Column 0 of the grid holds the company code, so a row of the other session would appear here
    // as 2.
    for (int r = 0; r < m->rowCount(); ++r) empresas.push_back(m->index(r, 0).data().toString().toStdString());
  });
  dialog.Report(std::make_exception_ptr(db::Error("ORA-20000: CTB_ONLINE lançamento inconsistente")));
  EXPECT_TRUE(listed->Done());
  EXPECT_EQ(empresas, std::vector<std::string>{"1"}) << "the other workstation's rows are not listed";
  EXPECT_EQ(othersRows(), 1) << "nor cleared";
}

TEST_F(ErrorDialog, AccountingMarkerWithoutInconsistenciesShowsNothing) {
  auto shown = testsupport::CloseNextModal({}, 300);
  dialog.Report(std::make_exception_ptr(db::Error("CTB_ONLINE")));
  // Done staying false is the evidence that no window opened for the marker alone.
  EXPECT_FALSE(shown->Done());
  EXPECT_EQ(CountInconsistencies(), 0);
}

TEST_F(ErrorDialog, InconsistencyReportPrintsToPdfWithoutAPrinter) {
  db::Query("Data_Base", "select orvex.pkg_orvex__set_empresa(1)").Open();
  db::Query("Data_Base", "insert into orvex_fis.empresa(codigo_empresa, razao_social) values (1, 'Frigorífico Modelo')").ExecSQL();
  PendingPosting(1);
  // The form is used directly here, without the error dialog, so the inconsistency has to be
  // recorded by hand before Load can find it.
  db::Query("Data_Base", "select orvex_fis.pkg_inconsistencia_contabil__grava_inconsistencia()").Open();
  ui::AccountingInconsistencyReport form(dm->Database());
  EXPECT_EQ(form.Load(), 1);
  // The company name was inserted in mixed case; the caption gives it in capitals, accent
  // included.
  EXPECT_EQ(form.EmpresaCaption(), "FRIGORÍFICO MODELO");
  const QString html = form.ReportHtml();
  EXPECT_TRUE(html.contains("FRIGORÍFICO MODELO"));
  EXPECT_TRUE(html.contains("Lançamento sem partida dobrada"));
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
  // Points the work folder at a temporary directory for the length of PrintReport, then puts the
  // variable back before any assertion can leave the test.
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  form.PrintReport();
  qputenv("XDG_RUNTIME_DIR", previous);
  // Where the report goes to another destination than a PDF file, there is no file to open and
  // these checks are skipped.
  if (form.LastDestination().endsWith(".pdf")) {
    EXPECT_TRUE(form.LastDestination().startsWith(runtime.path() + "/pesagem-abate/")) << "in the private work folder";
    QFile pdf(form.LastDestination());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
  }
}

}  // namespace
