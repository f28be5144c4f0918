#include "ui/StationWindowOpener.h"

#include <QCoreApplication>
#include <QDialog>
#include <memory>

#include "platform/text/Text.h"
#include "platform/ui/Dialogs.h"

namespace ui {

void StationWindowOpener::Open(bool modal, const std::function<bool()>& check) {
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

void StationWindowOpener::Release() {
  // Once the application object is going, its windows are torn down and none can be deleted any
  // more: they are left to the process, as Qt leaves the host's own.
  if (!QCoreApplication::closingDown())
    for (auto& w : modeless_) delete w.data();
  modeless_.clear();
}

void WarnClockDiffers() {
  Current().Message(text::Translate("Lifecycle", "Data/hora do servidor é muito diferente do computador local."), Icon::Warning,
                    Buttons::Ok);
}

}  // namespace ui
