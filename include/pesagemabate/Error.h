#pragma once
// The exceptions of the public API. Every failure is a pesagemabate::Error whose what() is the text
// the operator would be shown (in the station's language); a wrong use of the API is a UsageError.
#include <pesagemabate/Export.h>

#include <stdexcept>
#include <string>

namespace pesagemabate {

class PESAGEMABATE_EXPORT Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what) : std::runtime_error(what) {}
  ~Error() override;
};

// The calling program used the API wrongly: a moved-from object, an argument of the wrong type or
// count, a value read as a kind it is not, a dialog whose Qt parent already deleted it.
class PESAGEMABATE_EXPORT UsageError : public Error {
 public:
  using Error::Error;
  ~UsageError() override;
};

}  // namespace pesagemabate
