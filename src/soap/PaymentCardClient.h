/*
 * Carries a request with a context and a list of key/value fields to a single operation, and
 * returns the answer as a list of the same field type. DefineProperties ties each XML element name
 * to its member and its Specified flag.
 */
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
    v.Scalar("key", Ref(key_), &keySpecified_);
    v.Scalar("value", Ref(value_), &valueSpecified_);
  }
};

using ResponseTO = std::vector<std::unique_ptr<FieldTO>>;

class RequestTO : public Remotable {
  SOAP_OPTIONAL(std::string, context)
  SOAP_OPTIONAL_ARRAY(FieldTO, fields)

 public:
  std::string ClassName() const override { return "requestTO"; }
  void DefineProperties(PropertyVisitor& v) override {
    v.Scalar("context", Ref(context_), &contextSpecified_);
    // The element name matches the item name registered for requestTO.
    VisitArray(v, "fields", fields_, &fieldsSpecified_);
  }
};

// The port type PaymentCardClient at an endpoint the caller gives.
class PaymentCardClient {
 public:
  // Port type and unit have to match the names used at registration.
  explicit PaymentCardClient(ClientOptions options) : client_("WSTransacional", std::move(options), "WS_PamCard") {}
  ResponseTO Execute(const RequestTO& arg0);
  SoapClient& Client() { return client_; }

 private:
  SoapClient client_;
};

}  // namespace soap
