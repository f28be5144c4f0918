#pragma once
// A silent cancellation: the operator was already told why, so the application's error dialog
// shows nothing for it; a caller that catches every error still sees a failure.
#include <stdexcept>

namespace ui {

class Abort : public std::runtime_error {
 public:
  Abort() : std::runtime_error("Operação abortada") {}
};

}  // namespace ui
