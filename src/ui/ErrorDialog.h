#pragma once
// The module-wide error dialog: every exception that leaves an event handler ends here. The
// operator's wording comes from the database; the raw text stays behind the context menu.
#include <QDialog>
#include <deque>
#include <exception>
#include <string>

#include "ui/DatabaseSource.h"

class QMenu;
class QPlainTextEdit;

namespace ui {

class ErrorDialog : public QDialog {
 public:
  explicit ErrorDialog(DatabaseSource database, QWidget* parent = nullptr);

  // Shows the error now, in the dialog's own event loop. Never throws.
  void Report(const std::exception_ptr& e) noexcept;
  // The application's exception handler: a slot's escaping exception is shown once the event at
  // hand has ended, so the dialog's event loop never runs inside the work that failed (a scale text
  // or a timer's refresh would be handled again inside it). Never throws.
  void ReportLater(const std::exception_ptr& e) noexcept;
  // An error text that carries "CTB_ONLINE" lists the accounting inconsistencies instead.
  void ReportText(const std::string& text);
  // "Copiar informações técnicas": the operator message and the raw text, on the clipboard.
  void CopyTechnicalInformation();

  QString ShownMessage() const;
  // The raw text of the error shown last.
  const std::string& TechnicalMessage() const { return technicalMessage_; }

 protected:
  // The language changed: the fixed texts follow it.
  void changeEvent(QEvent* e) override;

 private:
  std::string OperatorMessage(const std::string& raw);
  void ListAccountingInconsistencies();
  void ShowPending();

  DatabaseSource database_;
  QPlainTextEdit* memo_;
  QMenu* menu_;
  std::string technicalMessage_;
  std::deque<std::string> pending_;  // errors that arrived while the dialog was on the screen
};

}  // namespace ui
