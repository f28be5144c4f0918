#include "api/DialogScope.h"

#include <pesagemabate/Error.h>

#include <QCoreApplication>
#include <vector>

#include "platform/text/Text.h"
#include "platform/ui/ExceptionHandler.h"
#include "ui/ErrorDialog.h"
#include "ui/QtDialogs.h"

namespace api {
namespace {

// Dialogs on the screen, innermost last: a lookup may be opened from a handler of another.
std::vector<std::function<ui::ErrorDialog&()>>& OnScreen() {
  static std::vector<std::function<ui::ErrorDialog&()>> dialogs;
  return dialogs;
}

}  // namespace

void DialogScope::Prepare() {
  if (!QCoreApplication::instance() || !QCoreApplication::instance()->inherits("QApplication"))
    throw pesagemabate::Error(text::Translate("DialogScope", "Os diálogos precisam de um QApplication criado pelo programa."));
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  static ui::QtDialogs messages;
  ui::SetCurrent(&messages);
  // Outside a dialog of ours nothing is shown: the failure is logged (ui::HandleException).
  ui::SetExceptionHandler([](const std::exception_ptr& e) {
    if (!OnScreen().empty()) OnScreen().back()().ReportLater(e);
  });
}

DialogScope::DialogScope(std::function<ui::ErrorDialog&()> errors) { OnScreen().push_back(std::move(errors)); }

DialogScope::~DialogScope() { OnScreen().pop_back(); }

}  // namespace api
