#pragma once
// The dialogs of the public API inside another program: the library's own set-up at the first
// dialog, and where a failure inside a dialog's handlers goes while it is on the screen.
#include <functional>

namespace ui {
class ErrorDialog;
}

namespace api {

class DialogScope {
 public:
  // Checks that the program made its QApplication (throws pesagemabate::Error if not) and sets the
  // library up once: Qt message boxes, failures of the handlers to the dialog in use.
  static void Prepare();

  // While it lives, a failure inside the handlers of the dialog on the screen is shown by the
  // error dialog `errors` gives (made when first needed), and the dialog stays open.
  explicit DialogScope(std::function<ui::ErrorDialog&()> errors);
  ~DialogScope();
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;
};

}  // namespace api
