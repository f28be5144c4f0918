/*
 * Shows errors to the operator in a modal window, one at a time. Translate gets the text out of an
 * exception and TranslateText routes it: text containing CTB_ONLINE starts the accounting steps,
 * and other text joins pending_, which ShowNext empties. ShowNext keeps the raw text in
 * sMensagemTecnica and puts the wording from MensagemOperador in the memo, so the copy command can
 * pair the two. As a Qt widget, it must be used from the GUI thread.
 */
#include "dialogs/U_Erro.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "dialogs/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/Log.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"

namespace {

constexpr const char* kDataBase = "Data_Base";

// Contains a std::exception from f in the log, so the caller goes on to its next step. Other
// exception types pass through.
void RunLogged(const char* what, const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    qCWarning(lcStation) << what << "failed:" << e.what();
  }
}

}  // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Mensagem");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(479, 208);
  setStyleSheet("TF_Erro, QDialog { background: white; border: 1px solid #1b2a4a; }");

  Image2 = new QLabel(this);
  Image2->setGeometry(164 - 140, 14, 53, 57);
  Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  // Works out to x 79, y 21, 385 wide and 140 high, so the memo ends at y 161, just above the
  // button at 169.
  Memo1->setGeometry(159 - 80, 71 - 50, 305 + 80, 90 + 50);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setStyleSheet("QPlainTextEdit { color: navy; background: white; font-size: 10pt; }");
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

  SpeedButton1 = new QPushButton("&OK", this);
  SpeedButton1->setGeometry(270, 169, 100, 25);
  SpeedButton1->setFlat(true);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);  // the memo is the only control that takes the focus
  SpeedButton1->setCursor(Qt::PointingHandCursor);
  SpeedButton1->setStyleSheet("QPushButton { font-weight: bold; color: navy; border: 1px solid navy; }");

  PopupMenu1 = new QMenu(this);
  Copiarinformaestcnicas1 = PopupMenu1->addAction("Copiar informações técnicas");
  Fechar1 = PopupMenu1->addAction("Fechar");
  Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  Fechar1->setShortcutContext(Qt::WindowShortcut);
  // An action held only by a closed popup menu does not answer its shortcut. Adding it to the
  // dialog lets Return and Enter close the message, which matters because the button never has the
  // focus.
  addAction(Fechar1);

  connect(SpeedButton1, &QPushButton::clicked, this, ui::Guarded([this](bool) { SpeedButton1Click(); }));
  connect(Fechar1, &QAction::triggered, this, ui::Guarded([this](bool) { SpeedButton1Click(); }));
  connect(Copiarinformaestcnicas1, &QAction::triggered, this, ui::Guarded([this](bool) { Copiarinformaestcnicas1Click(); }));
  connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(Memo1->mapToGlobal(p)); });
}

// Ends the exec() call in ShowNext, whose loop then moves on to the next waiting error.
void TF_Erro::SpeedButton1Click() { accept(); }

void TF_Erro::Copiarinformaestcnicas1Click() {
  const QString text = QStringList{"****** Mensagem Exibida ******", Memo1->toPlainText(), "", "****** Mensagem Técnica ******",
                                   QString::fromStdString(sMensagemTecnica)}
                           .join("\r\n") +
                       "\r\n";
  ui::Current().SetClipboard(text.toStdString());
}

// An exception leaving a noexcept function would end the program, so a failure while showing an
// error is logged and dropped.
void TF_Erro::Translate(const std::exception_ptr& e) noexcept {
  try {
    TranslateText(ui::ExceptionText(e));
  } catch (...) {
    qCCritical(lcStation) << "error dialog failed";
  }
}

void TF_Erro::TranslateText(const std::string& text) {
  // This branch bypasses the queue: the raw text is not displayed, and the accounting steps run
  // even while another message is on the screen.
  if (text.find("CTB_ONLINE") != std::string::npos) {
    TratarInconsistenciaContabil();
    return;
  }
  // A second error while one is on the screen waits for it instead of stacking dialogs.
  pending_.push_back(text);
  // exec() runs a nested event loop, so this can be reached while A is displayed. B then stays in
  // pending_, and the ShowNext call already running shows it once A is closed.
  if (isVisible()) return;
  ShowNext();
}

void TF_Erro::ShowNext() {
  while (!pending_.empty()) {
    sMensagemTecnica = pending_.front();
    pending_.pop_front();
    Memo1->setPlainText(QString::fromStdString(MensagemOperador(sMensagemTecnica)));
    Memo1->setFocus();
    exec();
  }
}

std::string TF_Erro::MensagemOperador(const std::string& raw) {
  try {
    // The raw text is bound as a parameter, so quotes inside it cannot break the statement.
    db::Query q(kDataBase, "select orvex.pkg_erro__mensagem_erro(:1) as mensagem from dual");
    q.Bind("1", raw).Open();
    return q.FieldByName("mensagem").AsString();
  } catch (const std::exception& e) {
    // Without the database (connection lost, not synchronised) the raw text is the best we have.
    qCWarning(lcStation) << "error wording unavailable:" << e.what();
    return raw;
  }
}

// The three steps must keep this order, because the last one deletes the rows that the form lists.
// Each is guarded separately, so a failure in one does not stop the next.
void TF_Erro::TratarInconsistenciaContabil() {
  RunLogged("recording the accounting inconsistencies",
            [] { db::Query(kDataBase, "select orvex_fis.pkg_inconsistencia_contabil__grava_inconsistencia()").Open(); });
  RunLogged("showing the accounting inconsistencies", [] {
    auto* form = new TF_ProcessarContabilizacaoInconsistencia();
    // The form is released by deleteLater on both the normal and the failing path, so closing it
    // must not delete it as well.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    try {
      form->Q_Inconsistencia.Close();
      form->AbreInconsistencias();
      if (form->Q_Inconsistencia.RecordCount() > 0) form->exec();
    } catch (...) {
      form->deleteLater();
      throw;
    }
    form->deleteLater();
  });
  RunLogged("clearing the accounting inconsistencies", [] {
    auto& c = db::Session::Default().Get(kDataBase);
    // The function call and the delete share this connection and are committed together.
    db::Transaction tx(c);
    db::Query(c, "select orvex_fis.pkg_inconsistencia_contabil__zera_inconsistencia()").Open();
    db::Query(c, "delete from orvex_fis.inconsistencia_contabilizacao").ExecSQL();
    tx.Commit();
  });
}
