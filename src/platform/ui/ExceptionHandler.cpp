/*
 * The last stop for exceptions that Guarded() catches: their text is logged, then the installed
 * handler, if there is one, receives them.
 */
#include "platform/ui/ExceptionHandler.h"

#include "platform/Log.h"
#include "platform/text/Text.h"

namespace ui {
namespace {
ExceptionHandler& Handler() {
  static ExceptionHandler h;
  return h;
}
}  // namespace

void SetExceptionHandler(ExceptionHandler handler) { Handler() = std::move(handler); }

std::string ExceptionText(const std::exception_ptr& e) {
  try {
    // Rethrowing is how the held exception's type is reached; `e` must not be null.
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return text::Translate("ExceptionHandler", "Erro desconhecido");
  }
}

void HandleException(const std::exception_ptr& e) noexcept {
  try {
    qCWarning(lcStation).noquote() << "unhandled exception:" << QString::fromStdString(ExceptionText(e));
    // Runs after the log line, so the text is kept even if the handler throws; the catch below
    // stops that from ending the program, as this function is noexcept.
    if (Handler()) Handler()(e);
  } catch (...) {
    qCCritical(lcStation) << "the exception handler itself failed";
  }
}

}  // namespace ui
