#pragma once
// The SOAP runtime's exceptions: the caller's mistakes, transport failures and faults apart, so
// that the public API can say which one a caller got.
#include <stdexcept>
#include <string>
#include <utility>

namespace soap {

// Misuse of the runtime, a transport failure or an answer that is not a SOAP message.
class SoapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The caller's mistake, found before anything is sent: an unknown port type or operation, a wrong
// number or type of arguments.
class SoapUsageError : public SoapError {
 public:
  using SoapError::SoapError;
};

// The HTTP layer failed (no answer, or an error status without a SOAP fault).
class SoapHttpError : public SoapError {
 public:
  SoapHttpError(const std::string& message, long status) : SoapError(message), status_(status) {}
  long StatusCode() const { return status_; }

 private:
  long status_;
};

// A SOAP fault answered by the service.
class SoapFault : public SoapError {
 public:
  SoapFault(std::string faultCode, std::string faultString, std::string faultDetail)
      : SoapError(faultString), code_(std::move(faultCode)), detail_(std::move(faultDetail)) {}
  const std::string& FaultCode() const { return code_; }
  std::string FaultString() const { return what(); }
  const std::string& FaultDetail() const { return detail_; }

 private:
  std::string code_, detail_;
};

}  // namespace soap
