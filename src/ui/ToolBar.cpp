#include "ui/ToolBar.h"

#include <QPushButton>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace ui {

void SetToolBarOrder(QWidget* child, int order) { child->setProperty("Tag", order); }

void ArrangeToolBar(QWidget* toolBar) {
  const auto children = toolBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  const int n = static_cast<int>(children.size());
  int left = 0;
  for (int tag = 0; tag < n; ++tag) {
    for (QWidget* child : children) {
      const QVariant t = child->property("Tag");
      if (!t.isValid() || t.toInt() != tag) continue;
      // Hidden children keep their place and take no room; the tool bar may not be shown yet.
      if (!child->isHidden()) {
        // A button is never narrower than its caption, in whatever language it is.
        if (auto* button = qobject_cast<QPushButton*>(child))
          button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
        child->move(left, child->y());
        left += child->width();
      }
      break;
    }
  }
}

QPushButton* NewToolBarButton(QWidget* toolBar, SourceText caption, SourceText hint, int order, int width) {
  auto* b = new QPushButton(toolBar);
  SetText(b, caption);
  SetToolTip(b, hint);
  b->setFlat(true);
  b->setFocusPolicy(Qt::TabFocus);
  b->setCursor(Qt::PointingHandCursor);
  b->resize(width, 28);
  b->setStyleSheet(
      "QPushButton { font-weight: bold; color: #1b2a4a; padding: 2px 8px; }"
      "QPushButton:hover { background: #e4ecf7; }");
  SetToolBarOrder(b, order);
  return b;
}

}  // namespace ui
