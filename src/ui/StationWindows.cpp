/*
 * Shows station windows: modal ones run to their end, modeless ones are kept until release.
 */
#include "ui/StationWindows.h"

#include <QDialog>
#include <memory>

namespace ui {

void StationWindows::Open(bool modal, const std::function<bool()>& check) {
  // Held by unique_ptr so that a check that throws still frees the window.
  std::unique_ptr<QDialog> window(factory_());
  newest_ = window.get();
  const bool mayShow = check();
  if (!modal) {
    QDialog* w = window.release();
    modeless_.emplace_back(w);
    w->show();
    return;
  }
  if (mayShow) window->exec();
}

void StationWindows::Release() {
  for (auto& w : modeless_) delete w.data();
  modeless_.clear();
}

}  // namespace ui
