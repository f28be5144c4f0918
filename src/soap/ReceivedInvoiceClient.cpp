/*
 * Registers a port type for stored and received invoices and wraps its two own operations. One
 * returns a small number, the other a list of NFeStruct records converted by TakeArray. As both
 * calls pass arguments by position, the wrappers and the operation table have to keep the same
 * order.
 */
#include "soap/ReceivedInvoiceClient.h"

#include "soap/DataProviderOperations.h"
#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"

namespace soap {
namespace {

// Constant-initialised: registration may run from a load-time constructor before dynamic initialisers.
constexpr const char* kUnit = "WS_MDE";
// Used for the record and the array; the port type's namespace is longer, ending in -ISDM.
constexpr const char* kTypesNs = "urn:U_SDM";

// Dates are declared as WideString, so they're sent as the caller's text, with no conversion in
// the wrapper.
constexpr OperationRow kOperations[] = {
    {"XmlArmazenado", "grupo:WideString;chave:WideString", "Byte"},
    {"ConsultaNotasDestinadas",
     "grupo:WideString;cnpj:WideString;datainicial:WideString;datafinal:WideString;limit:Integer;customwhere:WideString", "NFeStructArray"},
};

constexpr PortTypeRow kISDM = {"ISDM",
                               "{EBE2991A-2F02-5D14-99A7-5CBCC1FE39A8}",
                               "urn:U_SDM-ISDM",
                               "urn:U_SDM-ISDM#%operationName%",
                               BindingStyle::Rpc,
                               "utf-8",
                               ReturnElement::Return,
                               false,
                               false};

}  // namespace

uint8_t ReceivedInvoiceClient::XmlArmazenado(const std::string& grupo, const std::string& chave) {
  auto res = client_.Call("XmlArmazenado", Value::Wide(grupo), Value::Wide(chave));
  // The declared result is a Byte, 0 to 255, so the cast from the wider integer loses nothing
  // within that range.
  return static_cast<uint8_t>(res.result.AsInteger());
}

NFeStructArray ReceivedInvoiceClient::ConsultaNotasDestinadas(const std::string& grupo, const std::string& cnpj,
                                                              const std::string& datainicial, const std::string& datafinal, int limit,
                                                              const std::string& customwhere) {
  auto res = client_.Call("ConsultaNotasDestinadas", Value::Wide(grupo), Value::Wide(cnpj), Value::Wide(datainicial),
                          Value::Wide(datafinal), limit, Value::Wide(customwhere));
  return TakeArray<NFeStruct>(res.result);
}

void RegisterReceivedInvoices() {
  RegisterTypedClass<NFeStruct>(kUnit, "NFeStruct", "NFeStruct", kTypesNs);
  constexpr ArrayRow arrays[] = {{"NFeStructArray", "NFeStructArray", "NFeStruct", "item", kTypesNs}};
  RegisterArrays(kUnit, arrays);
  // Nine operations in all: the seven shared ones and the two above, under one unit and port type.
  RegisterPortType(kUnit, kISDM, {kDataProviderOperations, kOperations});
}

}  // namespace soap
