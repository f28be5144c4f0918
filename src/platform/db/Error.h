#pragma once
#include <stdexcept>
#include <string>

namespace db {

// A statement or connection failure, with the server's message as the operator-facing raw text.
class Error : public std::runtime_error {
 public:
  Error(const std::string& message, std::string sqlstate = {}) : std::runtime_error(message), sqlstate_(std::move(sqlstate)) {}
  const std::string& SqlState() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

// The server connection broke. The connection has been re-established (or tried to) when this is
// thrown; work of an open transaction is gone and must be redone by the caller.
class ConnectionLost : public Error {
 public:
  using Error::Error;
};

}  // namespace db
