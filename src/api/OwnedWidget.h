#pragma once
// The widget behind a public dialog: made by the public object, deleted with it, unless the Qt
// parent the caller gave deleted it first (Qt deletes a parent's children). After that every use
// through the public object is a pesagemabate::UsageError instead of a dangling pointer.
#include <pesagemabate/Error.h>

#include <QPointer>
#include <utility>

#include "platform/text/Text.h"

namespace api {

template <class W>
class OwnedWidget {
 public:
  template <class... A>
  explicit OwnedWidget(A&&... a) : widget_(new W(std::forward<A>(a)...)) {}
  ~OwnedWidget() { delete widget_.data(); }
  OwnedWidget(const OwnedWidget&) = delete;
  OwnedWidget& operator=(const OwnedWidget&) = delete;

  W& operator*() const { return Get(); }
  W* operator->() const { return &Get(); }
  // Null once the parent deleted it.
  W* Pointer() const { return widget_.data(); }

 private:
  W& Get() const {
    if (!widget_)
      throw pesagemabate::UsageError(text::Translate("OwnedWidget", "O diálogo já foi destruído junto com a janela que o continha."));
    return *widget_;
  }

  QPointer<W> widget_;
};

}  // namespace api
