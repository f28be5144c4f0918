#include "soap/PaymentCardClient.h"

#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"

namespace soap {
namespace {

// Constant-initialised: registration may run from a load-time constructor before dynamic initialisers.
constexpr const char* kUnit = "WS_PamCard";

constexpr OperationRow kOperations[] = {
    {"execute", "arg0:requestTO", "responseTO"},
};

constexpr PortTypeRow kWSTransacional = {"WSTransacional",
                                         "{9B270A01-760B-53C3-A76C-4B98A1300BFB}",
                                         "%providerHost%",
                                         "",
                                         BindingStyle::Document,
                                         "utf-8",
                                         ReturnElement::Return,
                                         false,
                                         false};

}  // namespace

ResponseTO PaymentCardClient::Execute(const RequestTO& arg0) {
  auto res = client_.Call("execute", arg0);
  return TakeArray<FieldTO>(res.result);
}

void RegisterPaymentCard() {
  RegisterTypedClass<RequestTO>(kUnit, "requestTO", "requestTO", "");
  RegisterTypedClass<FieldTO>(kUnit, "fieldTO", "fieldTO", "");
  // The answer's field list is collapsed into an array of its items, named "fields".
  constexpr ArrayRow arrays[] = {{"responseTO", "responseTO", "fieldTO", "fields", ""}};
  RegisterArrays(kUnit, arrays);
  RemotableTypes().AddItemName("requestTO", "fields", "fields");
  RegisterPortType(kUnit, kWSTransacional, kOperations);
}

}  // namespace soap
