#pragma once
// Toll and freight payment card: one generic transaction carried as key/value fields.
#include <memory>
#include <string>
#include <vector>

#include "soap/Remotable.h"
#include "soap/SoapClient.h"

namespace soap::WS_PamCard {

class fieldTO : public TRemotable {
  SOAP_OPTIONAL(std::string, key)
  SOAP_OPTIONAL(std::string, value)

 public:
  std::string ClassName() const override { return "fieldTO"; }
  void DefineProperties(PropertyVisitor& v) override {
    v.Scalar("key", Ref(Fkey), &Fkey_Specified);
    v.Scalar("value", Ref(Fvalue), &Fvalue_Specified);
  }
};

using responseTO = std::vector<std::unique_ptr<fieldTO>>;

class requestTO : public TRemotable {
  SOAP_OPTIONAL(std::string, context)
  SOAP_OPTIONAL_ARRAY(fieldTO, fields)

 public:
  std::string ClassName() const override { return "requestTO"; }
  void DefineProperties(PropertyVisitor& v) override {
    v.Scalar("context", Ref(Fcontext), &Fcontext_Specified);
    VisitArray(v, "fields", Ffields, &Ffields_Specified);
  }
};

// The port type WSTransacional at an endpoint the caller gives.
class WSTransacional {
 public:
  explicit WSTransacional(ClientOptions options) : client_("WSTransacional", std::move(options), "WS_PamCard") {}
  responseTO execute(const requestTO& arg0);
  SoapClient& Client() { return client_; }

 private:
  SoapClient client_;
};

// Registers the unit's port type and classes with the SOAP runtime.
void Register();

}  // namespace soap::WS_PamCard
