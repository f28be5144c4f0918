#pragma once
// What every dialog of the public API holds: the library set up first, the ui dialog over the
// session, and the error dialog that shows a failure inside it while it is on the screen.
#include <memory>

#include "api/DialogScope.h"
#include "api/OwnedWidget.h"
#include "api/SessionAccess.h"
#include "ui/ErrorDialog.h"

namespace api {

struct LibraryPrepared {
  LibraryPrepared() { DialogScope::Prepare(); }
};

template <class Dialog>
struct PublicDialog : LibraryPrepared {
  PublicDialog(const pesagemabate::Session& session, QWidget* parent)
      : source(pesagemabate::SessionAccess::Source(session)), dialog(source, parent) {}

  ui::ErrorDialog& Errors() {
    // A child of the dialog: Qt deletes it with the dialog, whoever deletes that.
    if (!errors) errors = new ui::ErrorDialog(source, dialog.operator->());
    return *errors;
  }
  DialogScope OnScreen() {
    return DialogScope([this]() -> ui::ErrorDialog& { return Errors(); });
  }

  ui::DatabaseSource source;
  OwnedWidget<Dialog> dialog;
  QPointer<ui::ErrorDialog> errors;
};

}  // namespace api
