// The public error dialog over the ui layer's, asking the caller's Session for the wording.
#include <pesagemabate/ErrorDialog.h>

#include "api/Errors.h"
#include "api/PublicDialog.h"
#include "platform/Log.h"

namespace pesagemabate {

struct ErrorDialog::Impl : api::LibraryPrepared {
  Impl(const Session& session, QWidget* parent) : dialog(SessionAccess::Source(session), parent) {}
  ui::ErrorDialog dialog;
};

ErrorDialog::ErrorDialog(Session session, QWidget* parent)
    : impl_(api::Translated([&] { return std::make_unique<Impl>(session, parent); })) {}
ErrorDialog::~ErrorDialog() = default;

void ErrorDialog::Show(const std::string& text) noexcept {
  try {
    impl_->dialog.ReportText(text);
  } catch (const std::exception& e) {
    qCWarning(lcStation) << "error dialog failed:" << e.what();  // nothing leaves the error dialog
  } catch (...) {
    qCWarning(lcStation) << "error dialog failed";
  }
}

void ErrorDialog::Show(const std::exception_ptr& error) noexcept { impl_->dialog.Report(error); }

std::string ErrorDialog::ShownMessage() const { return impl_->dialog.ShownMessage().toStdString(); }
std::string ErrorDialog::TechnicalMessage() const { return impl_->dialog.TechnicalMessage(); }
QDialog* ErrorDialog::Widget() const { return &impl_->dialog; }

}  // namespace pesagemabate
