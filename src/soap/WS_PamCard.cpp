/*
 * Sends one generic SOAP operation whose request and answer both carry lists of key/value fields,
 * and tells the runtime how to map them. Register has to run before the mapping is available to
 * calls.
 */
#include "soap/WS_PamCard.h"

#include "soap/RegistrationTables.h"

namespace soap::WS_PamCard {
namespace {

const std::string kUnit = "WS_PamCard";

// The result type named here is no class of its own: Register declares responseTO as an array of
// fieldTO.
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

responseTO WSTransacional::execute(const requestTO& arg0) {
  auto res = client_.Call("execute", arg0);
  // Moves the items out of the answer into a vector of unique_ptr, so the caller owns the fields.
  return TakeArray<fieldTO>(res.result);
}

void Register() {
  RegisterTypedClass<requestTO>(kUnit, "requestTO", "requestTO", "");
  RegisterTypedClass<fieldTO>(kUnit, "fieldTO", "fieldTO", "");
  // The answer's field list is collapsed into an array of its items, named "fields".
  constexpr ArrayRow arrays[] = {{"responseTO", "responseTO", "fieldTO", "fields", ""}};
  // Without this row the runtime would have no description of the responseTO that the execute row
  // names.
  RegisterArrays(kUnit, arrays);
  GetRemClassRegistry().RegisterExternalPropName("requestTO", "fields", "fields");
  RegisterPortType(kUnit, kWSTransacional, kOperations);
}

}  // namespace soap::WS_PamCard
