#pragma once
// No exception may cross Qt's event loop: every slot and event handler of the module runs inside
// Guarded(), which hands an escaping exception to the application's exception handler (the error
// dialog once the host has synchronised the module).
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace ui {

using ExceptionHandler = std::function<void(const std::exception_ptr&)>;

void SetExceptionHandler(ExceptionHandler handler);  // empty: log only
void HandleException(const std::exception_ptr& e) noexcept;
// The text of an exception as the operator-facing raw text.
std::string ExceptionText(const std::exception_ptr& e);

template <class F>
auto Guarded(F f) {
  return [f = std::move(f)](auto&&... args) noexcept {
    try {
      // Signals may carry more arguments than the slot takes (QTimer's private one).
      if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
        f(std::forward<decltype(args)>(args)...);
      else
        f();
    } catch (...) {
      HandleException(std::current_exception());
    }
  };
}

}  // namespace ui
