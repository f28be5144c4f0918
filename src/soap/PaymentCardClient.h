#pragma once
// Toll and freight payment card: one generic transaction carried as key/value fields.
#include <memory>
#include <string>
#include <vector>

#include "soap/Remotable.h"
#include "soap/SoapClient.h"

namespace soap {

class FieldTO : public Remotable {
  SOAP_OPTIONAL(std::string, key)
  SOAP_OPTIONAL(std::string, value)

 public:
  std::string ClassName() const override { return "fieldTO"; }
  void DefineProperties(PropertyVisitor& v) override {
    v.Scalar("key", Ref(Fkey), &Fkey_Specified);
    v.Scalar("value", Ref(Fvalue), &Fvalue_Specified);
  }
};

using ResponseTO = std::vector<std::unique_ptr<FieldTO>>;

class RequestTO : public Remotable {
  SOAP_OPTIONAL(std::string, context)
  SOAP_OPTIONAL_ARRAY(FieldTO, fields)

 public:
  std::string ClassName() const override { return "requestTO"; }
  void DefineProperties(PropertyVisitor& v) override {
    v.Scalar("context", Ref(Fcontext), &Fcontext_Specified);
    VisitArray(v, "fields", Ffields, &Ffields_Specified);
  }
};

// The port type PaymentCardClient at an endpoint the caller gives.
class PaymentCardClient {
 public:
  explicit PaymentCardClient(ClientOptions options) : client_("WSTransacional", std::move(options), "WS_PamCard") {}
  ResponseTO Execute(const RequestTO& arg0);
  SoapClient& Client() { return client_; }

 private:
  SoapClient client_;
};

}  // namespace soap
