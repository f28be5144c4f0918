/*
 * Adds leaving and Enter handling to the base form. The Esc action clicks B_Sair, so both ways out
 * run B_SairClick. Key presses reach eventFilter through the application object, and those it
 * accepts go to FormKeyPress, which decides whether the key moves the focus or stays with the
 * control.
 */
#include "module/U_Single_Form5.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/ui/ExceptionHandler.h"

QPushButton* NovoBotaoToolBar(QWidget* toolBar, const QString& caption, const QString& hint, int tag, int width) {
  auto* b = new QPushButton(caption, toolBar);
  b->setToolTip(hint);
  b->setFlat(true);
  b->setFocusPolicy(Qt::TabFocus);
  b->setCursor(Qt::PointingHandCursor);
  b->resize(width, 28);
  b->setStyleSheet(
      "QPushButton { font-weight: bold; color: #1b2a4a; padding: 2px 8px; }"
      "QPushButton:hover { background: #e4ecf7; }");
  SetTag(b, tag);
  return b;
}

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
  B_Sair = NovoBotaoToolBar(ToolBar1, "&Sair", "Fechar a tela", 4);
  B_Sair->move(120, 0);  // its design place, kept when the tool bar has fewer than five children
  B_Sair->setObjectName("B_Sair");
  connect(B_Sair, &QPushButton::clicked, this, ui::Guarded([this](bool) { B_SairClick(); }));

  PopupMenu1 = new QMenu(this);
  QAction* sair = PopupMenu1->addAction("&Sair");
  sair->setShortcut(Qt::Key_Escape);
  sair->setShortcutContext(Qt::WindowShortcut);
  // A shortcut inside a closed popup menu does not fire; adding the action to the form makes Esc
  // work at any time.
  addAction(sair);
  connect(sair, &QAction::triggered, B_Sair, &QPushButton::click);
  qApp->installEventFilter(this);  // key preview: the form sees Enter before its controls
}

void TF_Single_Form5::B_SairClick() { close(); }

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  // The filter sees the events of the whole application, and an ignored key press is offered to
  // the parents in turn. Requiring this window and the focused widget makes Enter act once, in
  // this form only.
  if (!w || w->window() != this || w != QApplication::focusWidget()) return false;
  return FormKeyPress(w);
}

bool TF_Single_Form5::FormKeyPress(QWidget* focused) {
  if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused)) return false;
  for (QWidget* p = focused->parentWidget(); p && p != this; p = p->parentWidget())
    if (qobject_cast<QAbstractItemView*>(p)) return false;  // a grid cell editor
  if (auto* grid = qobject_cast<QAbstractItemView*>(focused)) {
    const QModelIndex cur = grid->currentIndex();
    if (grid->model() && grid->model()->columnCount() > 0) {
      // Wraps within the row: with 5 columns, column 4 goes to (4 + 1) % 5 = 0. Without a current
      // cell it starts at row 0, column 0.
      const int next = cur.isValid() ? (cur.column() + 1) % grid->model()->columnCount() : 0;
      grid->setCurrentIndex(grid->model()->index(cur.isValid() ? cur.row() : 0, next));
    }
    return true;
  }
  focusNextChild();
  // True consumes the key, so Enter does not also press the dialog's default button.
  return true;
}
