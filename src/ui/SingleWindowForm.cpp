/*
 * Gives a form its exit button and turns Enter into a move to the next control. The constructor
 * installs the form as an event filter on the whole application; eventFilter narrows the key
 * presses down to the form's focused widget, and MoveFocusOnEnter decides whether Enter moves on
 * or stays with the control.
 */
#include "ui/SingleWindowForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "platform/ui/ExceptionHandler.h"
#include "ui/ToolBar.h"

namespace ui {

SingleWindowForm::SingleWindowForm(QWidget* parent) : BaseForm(parent) {
  exitButton_ = NewToolBarButton(ToolBar(), Source("SingleWindowForm", "&Sair"), Source("SingleWindowForm", "Fechar a tela"), 4);
  exitButton_->move(120, 0);  // its design place, kept when the tool bar has fewer than five children
  exitButton_->setObjectName("B_Sair");
  connect(exitButton_, &QPushButton::clicked, this, Guarded([this] { close(); }));

  auto* exit = new QAction(this);
  SetText(exit, Source("SingleWindowForm", "&Sair"));
  exit->setShortcut(Qt::Key_Escape);
  exit->setShortcutContext(Qt::WindowShortcut);
  addAction(exit);
  // Esc clicks the button instead of closing the form, so whatever the button is connected to
  // applies to both.
  connect(exit, &QAction::triggered, exitButton_, &QPushButton::click);
  qApp->installEventFilter(this);  // key preview: the form sees Enter before its controls
}

bool SingleWindowForm::eventFilter(QObject* watched, QEvent* event) {
  // Tested first because the filter sees the events of every object in the application's main
  // thread.
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // Leaves other windows alone, including dialogs above the form. A press that a memo ignores is
  // passed to its parents and seen here again; the focus test keeps it from being handled for
  // them.
  if (!w || w->window() != this || w != QApplication::focusWidget()) return false;
  return MoveFocusOnEnter(w);
}

bool SingleWindowForm::MoveFocusOnEnter(QWidget* focused) {
  if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused)) return false;
  for (QWidget* p = focused->parentWidget(); p && p != this; p = p->parentWidget())
    if (qobject_cast<QAbstractItemView*>(p)) return false;  // a grid cell editor
  if (auto* grid = qobject_cast<QAbstractItemView*>(focused)) {
    const QModelIndex cur = grid->currentIndex();
    if (grid->model() && grid->model()->columnCount() > 0) {
      // Wraps within the row: in a grid of 4 columns, column 3 goes to (3+1)%4 = 0 of the same
      // row. Without a current cell it starts at row 0, column 0.
      const int next = cur.isValid() ? (cur.column() + 1) % grid->model()->columnCount() : 0;
      grid->setCurrentIndex(grid->model()->index(cur.isValid() ? cur.row() : 0, next));
    }
    return true;
  }
  // Applies to push buttons too: there Enter moves on and does not press them.
  focusNextChild();
  return true;
}

}  // namespace ui
