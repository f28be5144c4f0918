// The public error dialog over the ui layer's, asking the caller's Session for the wording.
#include <pesagemabate/ErrorDialog.h>

#include "api/Errors.h"
#include "api/PublicDialog.h"
#include "platform/Log.h"

namespace pesagemabate {
namespace {

// Nothing leaves the error dialog: a failure of its own (its parent deleted it, the database is
// away) goes to the log.
template <class F>
void Guarded(F&& show) noexcept {
  try {
    std::forward<F>(show)();
  } catch (const std::exception& e) {
    qCWarning(lcStation) << "error dialog failed:" << e.what();
  } catch (...) {
    qCWarning(lcStation) << "error dialog failed";
  }
}

}  // namespace

struct ErrorDialog::Impl : api::LibraryPrepared {
  Impl(const Session& session, QWidget* parent) : dialog(SessionAccess::Source(session), parent) {}
  api::OwnedWidget<ui::ErrorDialog> dialog;
};

ErrorDialog::ErrorDialog(Session session, QWidget* parent)
    : impl_(api::Translated([&] { return std::make_unique<Impl>(session, parent); })) {}
ErrorDialog::~ErrorDialog() = default;

void ErrorDialog::Show(const std::string& text) noexcept {
  Guarded([&] { impl_->dialog->ReportText(text); });
}

void ErrorDialog::Show(const std::exception_ptr& error) noexcept {
  Guarded([&] { impl_->dialog->Report(error); });
}

std::string ErrorDialog::ShownMessage() const { return impl_->dialog->ShownMessage().toStdString(); }
std::string ErrorDialog::TechnicalMessage() const { return impl_->dialog->TechnicalMessage(); }
QDialog* ErrorDialog::Widget() const { return impl_->dialog.Pointer(); }

}  // namespace pesagemabate
