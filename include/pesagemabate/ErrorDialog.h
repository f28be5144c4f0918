#pragma once
// The error dialog of the enterprise system's screens (libpesagemabate-dialogs): shows the
// operator's wording of an error, which the database gives (orvex.pkg_erro__mensagem_erro), and
// keeps the raw text behind its context menu ("Copiar informações técnicas" copies both). An error
// that carries "CTB_ONLINE" lists the accounting inconsistencies instead. A QApplication must exist;
// use it on its thread. The QDialog is owned as the lookups' are (pesagemabate/Lookup.h): deleted
// with this object, or by the parent when that goes first, after which Show does nothing (the log
// says so), the other calls throw pesagemabate::UsageError and Widget() is null.
#include <pesagemabate/Export.h>
#include <pesagemabate/Session.h>

#include <exception>
#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace pesagemabate {

class PESAGEMABATE_EXPORT ErrorDialog {
 public:
  // Throws pesagemabate::Error when there is no QApplication.
  explicit ErrorDialog(Session session, QWidget* parent = nullptr);
  ~ErrorDialog();
  ErrorDialog(const ErrorDialog&) = delete;
  ErrorDialog& operator=(const ErrorDialog&) = delete;

  // Modal until the operator closes it; without the database the raw text is shown. Never throws.
  void Show(const std::string& text) noexcept;
  // The same for a caught exception (std::current_exception()).
  void Show(const std::exception_ptr& error) noexcept;
  // The wording shown last, and the raw text behind it. Widget() is never to be deleted by the caller.
  std::string ShownMessage() const;
  std::string TechnicalMessage() const;
  QDialog* Widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pesagemabate
