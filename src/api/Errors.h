#pragma once
// The public API's calls into the system's own code: whatever that throws reaches the caller as
// pesagemabate::Error with the same text.
#include <pesagemabate/Error.h>

#include <exception>
#include <utility>

namespace api {

template <class F>
auto Translated(F&& call) -> decltype(call()) {
  try {
    return std::forward<F>(call)();
  } catch (const pesagemabate::Error&) {
    throw;
  } catch (const std::exception& e) {
    throw pesagemabate::Error(e.what());
  }
}

}  // namespace api
