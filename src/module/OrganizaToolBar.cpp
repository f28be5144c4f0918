#include <QVariant>
#include <QWidget>

#include "module/U_RotinasGlobais.h"

void OrganizaToolBar(QWidget* toolBar) {
  const auto children = toolBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  const int n = static_cast<int>(children.size());
  int left = 0;
  for (int tag = 0; tag < n; ++tag) {
    for (QWidget* child : children) {
      const QVariant t = child->property("Tag");
      if (!t.isValid() || t.toInt() != tag) continue;
      // Hidden children keep their place and take no room; the tool bar may not be shown yet.
      if (!child->isHidden()) {
        child->move(left, child->y());
        left += child->width();
      }
      break;
    }
  }
}
