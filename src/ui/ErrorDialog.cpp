/*
 * Shows error texts one after another in a modal window, each worded by the database with the raw
 * text kept for copying. Report shows at once and ReportLater through the event queue; both lead
 * to ReportText, which either starts the accounting list or queues the text in pending_.
 * ShowPending empties that queue, running one event loop per message, so an error arriving
 * meanwhile is picked up by the loop already running. Failures in wording or listing are logged
 * rather than reported, which keeps the dialog from calling itself.
 */
#include "ui/ErrorDialog.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "platform/Log.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"
#include "ui/AccountingInconsistencyReport.h"
#include "ui/Translation.h"

namespace ui {
namespace {

// Turns a std::exception into a log line so that the caller goes on with its next step; anything
// else passes through.
void RunLogged(const char* what, const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    qCWarning(lcStation) << what << "failed:" << e.what();
  }
}

}  // namespace

ErrorDialog::ErrorDialog(DatabaseSource database, QWidget* parent) : QDialog(parent), database_(std::move(database)) {
  SetWindowTitle(this, Source("ErrorDialog", "Mensagem"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(479, 208);
  setStyleSheet("QDialog { background: white; border: 1px solid #1b2a4a; }");

  auto* icon = new QLabel(this);
  icon->setGeometry(164 - 140, 14, 53, 57);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  // Works out to x 79, y 21, 385 by 140: just right of the icon, which ends at 77, and above the
  // button, which starts at 169.
  memo_->setGeometry(159 - 80, 71 - 50, 305 + 80, 90 + 50);
  memo_->setReadOnly(true);
  memo_->setFrameShape(QFrame::NoFrame);
  memo_->setStyleSheet("QPlainTextEdit { color: navy; background: white; font-size: 10pt; }");
  // Replaces the text box's built-in menu with the signal that opens menu_.
  memo_->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* ok = new QPushButton(this);
  SetText(ok, Source("ErrorDialog", "&OK"));
  ok->setGeometry(270, 169, 100, 25);
  ok->setFlat(true);
  ok->setFocusPolicy(Qt::NoFocus);  // the memo is the only control that takes the focus
  ok->setCursor(Qt::PointingHandCursor);
  ok->setStyleSheet("QPushButton { font-weight: bold; color: navy; border: 1px solid navy; }");

  menu_ = new QMenu(this);
  QAction* copyItem = menu_->addAction(QString());
  SetText(copyItem, Source("ErrorDialog", "Copiar informações técnicas"));
  QAction* closeItem = menu_->addAction(QString());
  SetText(closeItem, Source("ErrorDialog", "Fechar"));
  closeItem->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  closeItem->setShortcutContext(Qt::WindowShortcut);
  // A popup menu's shortcuts do not work while it is closed; adding the action to the dialog
  // itself lets Enter close the window.
  addAction(closeItem);

  connect(ok, &QPushButton::clicked, this, Guarded([this] { accept(); }));
  connect(closeItem, &QAction::triggered, this, Guarded([this] { accept(); }));
  connect(copyItem, &QAction::triggered, this, Guarded([this] { CopyTechnicalInformation(); }));
  connect(memo_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { menu_->popup(memo_->mapToGlobal(p)); });
}

void ErrorDialog::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) Retranslate(this);
  QDialog::changeEvent(e);
}

void ErrorDialog::CopyTechnicalInformation() {
  // Both halves describe the same error, because ShowPending sets technicalMessage_ and the memo
  // together. An empty entry puts a blank line between them.
  const QString text =
      QStringList{Translated(Source("ErrorDialog", "****** Mensagem Exibida ******")), memo_->toPlainText(), "",
                  Translated(Source("ErrorDialog", "****** Mensagem Técnica ******")), QString::fromStdString(technicalMessage_)}
          .join("\r\n") +
      "\r\n";
  Current().SetClipboard(text.toStdString());
}

void ErrorDialog::Report(const std::exception_ptr& e) noexcept {
  // An exception leaving a noexcept function would end the program, so even those not derived from
  // std::exception stop here.
  try {
    ReportText(ExceptionText(e));
  } catch (...) {
    qCCritical(lcStation) << "error dialog failed";
  }
}

void ErrorDialog::ReportLater(const std::exception_ptr& e) noexcept {
  try {
    // The text is extracted now and travels by value, so the queued call does not need the
    // exception any more. With this as context, Qt drops the call if the dialog is destroyed
    // first.
    QMetaObject::invokeMethod(
        this, [this, text = ExceptionText(e)] { ReportText(text); }, Qt::QueuedConnection);
  } catch (...) {
    qCCritical(lcStation) << "error dialog failed";
  }
}

void ErrorDialog::ReportText(const std::string& text) {
  // The mark may stand anywhere in the text, in exactly this case. Such an error never enters
  // pending_, so the memo and technicalMessage_ keep the previous message.
  if (text.find("CTB_ONLINE") != std::string::npos) {
    ListAccountingInconsistencies();
    return;
  }
  // A second error while one is on the screen waits for it instead of stacking dialogs.
  pending_.push_back(text);
  if (isVisible()) return;
  ShowPending();
}

void ErrorDialog::ShowPending() {
  // The queue is tested again after each exec, since ReportText may have added to it while the
  // window was open.
  while (!pending_.empty()) {
    technicalMessage_ = pending_.front();
    // Removed before it is shown, so a failure further down cannot bring the same error back on
    // the next pass.
    pending_.pop_front();
    memo_->setPlainText(QString::fromStdString(OperatorMessage(technicalMessage_)));
    memo_->setFocus();
    exec();
  }
}

std::string ErrorDialog::OperatorMessage(const std::string& raw) {
  try {
    db::Query q(database_(), "select orvex.pkg_erro__mensagem_erro(:1) as mensagem from dual");
    // Bound as a parameter, so quotes inside an error text cannot break the statement.
    q.Bind("1", raw).Open();
    return q.FieldByName("mensagem").AsString();
  } catch (const std::exception& e) {
    // Without the database (connection lost, not synchronised) the raw text is the best we have.
    qCWarning(lcStation) << "error wording unavailable:" << e.what();
    return raw;
  }
}

// The steps run in this order, each under its own RunLogged: a failed recording does not keep the
// list from being shown, nor a failed list the clearing from being done.
void ErrorDialog::ListAccountingInconsistencies() {
  RunLogged("recording the accounting inconsistencies",
            [this] { db::Query(database_(), "select orvex_fis.pkg_inconsistencia_contabil__grava_inconsistencia()").Open(); });
  RunLogged("showing the accounting inconsistencies", [this] {
    auto* form = new AccountingInconsistencyReport(database_());
    // Closing must not delete the form, because both paths below hand it to deleteLater
    // themselves.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    try {
      if (form->Load() > 0) form->exec();
    } catch (...) {
      form->deleteLater();
      throw;
    }
    form->deleteLater();
  });
  RunLogged("clearing the accounting inconsistencies", [this] {
    // The source is asked once, so the transaction and both statements work on the same
    // connection.
    auto& c = database_();
    db::Transaction tx(c);
    db::Query(c, "select orvex_fis.pkg_inconsistencia_contabil__zera_inconsistencia()").Open();
    db::Query(c,
              "delete from orvex_fis.inconsistencia_contabilizacao "
              "where sessao = (select orvex_fis.pkg_inconsistencia_contabil__sessao())")
        .ExecSQL();
    // Reached only when both statements succeeded, so the reset and the deletion are committed
    // together.
    tx.Commit();
  });
}

QString ErrorDialog::ShownMessage() const { return memo_->toPlainText(); }

}  // namespace ui
