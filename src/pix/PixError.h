#pragma once
// Failures of the Pix client that reach the caller; the text is for the operator.
#include <QLoggingCategory>
#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcPix)

namespace pix {

class PixError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pix
