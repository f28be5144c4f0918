#pragma once
// The module-wide error dialog: every exception that leaves an event handler ends here. The
// operator's wording comes from the database; the raw text stays behind the context menu.
#include <QDialog>
#include <deque>
#include <exception>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TF_Erro : public QDialog {
 public:
  explicit TF_Erro(QWidget* parent = nullptr);

  // The application's exception handler. Never throws.
  void Translate(const std::exception_ptr& e) noexcept;
  void TranslateText(const std::string& text);

  void SpeedButton1Click();
  void Copiarinformaestcnicas1Click();

  QLabel* Image2;
  QPlainTextEdit* Memo1;
  QPushButton* SpeedButton1;
  QMenu* PopupMenu1;
  QAction* Copiarinformaestcnicas1;
  QAction* Fechar1;
  std::string sMensagemTecnica;

 private:
  std::string MensagemOperador(const std::string& raw);
  void TratarInconsistenciaContabil();
  void ShowNext();
  std::deque<std::string> pending_;  // errors that arrived while the dialog was on the screen
};
