#pragma once
// Between the public SoapValue tree and the SOAP runtime's values, for one port type: arguments
// take the types the registry declares for their parameters and members (a value that does not
// fit is refused before anything is sent), results keep their kinds, nulls and structure.
#include <pesagemabate/Soap.h>

#include <string>

#include "soap/InvocationRegistry.h"
#include "soap/Remotable.h"
#include "soap/SoapTypes.h"

namespace api {

class WireValues {
 public:
  explicit WireValues(const soap::PortTypeInfo& port) : port_(port) {}

  // `declaredType` may be empty (a parameter the provider's description names): the value's own
  // kind is written. `path` names the argument in a refusal ("protocolo.numero").
  soap::Value Argument(const pesagemabate::SoapValue& v, const std::string& declaredType, const std::string& path) const;
  static pesagemabate::SoapValue Result(const soap::Value& v);
  // A simple member as the runtime holds it (its lexical form; the bytes of a base64 member).
  static pesagemabate::SoapValue ResultScalar(soap::XsType kind, const std::string& text);
  // The lexical form of a simple value ("12", "true", the text itself).
  static std::string Lexical(const pesagemabate::SoapValue& v);

 private:
  class MemberFiller;

  soap::Value Scalar(soap::XsType kind, const pesagemabate::SoapValue& v, const std::string& path) const;
  void Fill(soap::Remotable& obj, const pesagemabate::SoapValue& v, const std::string& path) const;
  static pesagemabate::SoapValue ResultObject(const soap::Remotable& obj);

  const soap::PortTypeInfo& port_;
};

}  // namespace api
