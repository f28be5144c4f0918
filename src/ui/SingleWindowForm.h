#pragma once
// Single-window base form: the exit button "&Sair" (also Esc) and Enter moving the focus on.
#include "ui/BaseForm.h"

class QPushButton;

namespace ui {

class SingleWindowForm : public BaseForm {
 public:
  explicit SingleWindowForm(QWidget* parent = nullptr);

 protected:
  // "&Sair": closes the window unless a subclass connects it elsewhere.
  QPushButton* ExitButton() const { return exitButton_; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Enter: the next control gets the focus; in a grid the next column; memos keep the key.
  bool MoveFocusOnEnter(QWidget* focused);

  QPushButton* exitButton_;
};

}  // namespace ui
