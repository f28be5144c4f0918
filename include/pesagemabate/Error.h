#pragma once
// The one exception type of the public API: a refused argument, a service that cannot be reached
// or answers with a fault, a database error. what() is the text the operator would be shown.
#include <pesagemabate/Export.h>

#include <stdexcept>
#include <string>

namespace pesagemabate {

class PESAGEMABATE_EXPORT Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what) : std::runtime_error(what) {}
  ~Error() override;
};

}  // namespace pesagemabate
