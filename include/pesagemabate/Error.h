#pragma once
// The exceptions of the public API. Every failure is a pesagemabate::Error whose what() is the text
// the operator would be shown (in the station's language); a caller that must act on the kind of
// failure catches one of the subclasses below, which carry what a program needs to decide.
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

// A SOAP fault answered by the service: what() is its text (faultstring, SOAP 1.2's Reason/Text).
class PESAGEMABATE_EXPORT SoapFault : public Error {
 public:
  SoapFault(const std::string& code, const std::string& text, const std::string& detail) : Error(text), code_(code), detail_(detail) {}
  ~SoapFault() override;
  // "soap:Server", "Server.userException"... as the service wrote it.
  const std::string& Code() const { return code_; }
  std::string Text() const { return what(); }
  // The detail element's content as XML text; empty when the fault has none.
  const std::string& Detail() const { return detail_; }

 private:
  std::string code_, detail_;
};

// A service could not be reached, or answered with an HTTP error and no SOAP fault.
class PESAGEMABATE_EXPORT TransportError : public Error {
 public:
  TransportError(const std::string& what, long httpStatus) : Error(what), httpStatus_(httpStatus) {}
  ~TransportError() override;
  // The answer's HTTP status; 0 when nothing answered (refused, timed out, TLS failure).
  long HttpStatus() const { return httpStatus_; }

 private:
  long httpStatus_;
};

// A statement the database refused.
class PESAGEMABATE_EXPORT DatabaseError : public Error {
 public:
  DatabaseError(const std::string& what, const std::string& sqlState) : Error(what), sqlState_(sqlState) {}
  ~DatabaseError() override;
  // The five-character SQLSTATE ("23505"...); empty when the server gave none.
  const std::string& SqlState() const { return sqlState_; }

 private:
  std::string sqlState_;
};

// The connection to the database broke during a statement; the work of an open transaction is
// gone and must be done again.
class PESAGEMABATE_EXPORT ConnectionLost : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
  ~ConnectionLost() override;
};

}  // namespace pesagemabate
