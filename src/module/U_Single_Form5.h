#pragma once
// Single-window base form: the exit button "&Sair" (also Esc) and Enter moving the focus on.
#include <QPushButton>

#include "module/U_Global_Form5.h"

class QMenu;

class TF_Single_Form5 : public TF_Global_Form5 {
 public:
  explicit TF_Single_Form5(QWidget* parent = nullptr);

  QPushButton* B_Sair;
  QMenu* PopupMenu1;

  void B_SairClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Enter: the next control gets the focus; in a grid the next column; memos keep the key.
  bool FormKeyPress(QWidget* focused);
};

// A tool bar button of the module's forms (flat, with icon text), 116 pixels wide.
QPushButton* NovoBotaoToolBar(QWidget* toolBar, const QString& caption, const QString& hint, int tag, int width = 116);
