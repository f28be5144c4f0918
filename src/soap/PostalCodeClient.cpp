/*
 * Registers a lookup service and wraps its two address queries, each of which returns a list of
 * CepStruct records. The wrappers send arguments by position, in the order of the operation table,
 * and convert the result with TakeArray. The data-provider operations are registered too but have
 * no wrapper here.
 */
#include "soap/PostalCodeClient.h"

#include "soap/DataProviderOperations.h"
#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"

namespace soap {
namespace {

// Constant-initialised: registration may run from a load-time constructor before dynamic initialisers.
constexpr const char* kUnit = "WS_CEP";
// The namespace of the record and array types, which differs from the port type's own.
constexpr const char* kTypesNs = "urn:ActionWebService";

constexpr OperationRow kOperations[] = {
    {"ConsultaCep", "pHashAut:WideString;cep:WideString;pInfo:WideString", "CepStructArray"},
    {"ConsultaEndereco",
     "pHashAut:WideString;endereco:WideString;bairro:WideString;nome_munic:WideString;uf:WideString;limit:Integer;pInfo:WideString",
     "CepStructArray"},
};

constexpr PortTypeRow kISDMCep = {"ISDMCep",
                                  "{84911531-1C43-5EB2-861E-3A5E96201655}",
                                  "urn:U_SDM-ISDMCep",
                                  "urn:U_SDM-ISDMCep#%operationName%",
                                  BindingStyle::Rpc,
                                  "utf-8",
                                  ReturnElement::Return,
                                  false,
                                  false};

}  // namespace

CepStructArray PostalCodeClient::ConsultaCep(const std::string& pHashAut, const std::string& cep, const std::string& pInfo) {
  auto res = client_.Call("ConsultaCep", Value::Wide(pHashAut), Value::Wide(cep), Value::Wide(pInfo));
  // The vector holds unique_ptr items, so the caller owns the records.
  return TakeArray<CepStruct>(res.result);
}

CepStructArray PostalCodeClient::ConsultaEndereco(const std::string& pHashAut, const std::string& endereco, const std::string& bairro,
                                                  const std::string& nome_munic, const std::string& uf, int limit,
                                                  const std::string& pInfo) {
  // limit is the one Integer in the row, hence the only argument not wrapped as a wide string.
  auto res = client_.Call("ConsultaEndereco", Value::Wide(pHashAut), Value::Wide(endereco), Value::Wide(bairro), Value::Wide(nome_munic),
                          Value::Wide(uf), limit, Value::Wide(pInfo));
  return TakeArray<CepStruct>(res.result);
}

void RegisterPostalCode() {
  RegisterTypedClass<CepStruct>(kUnit, "CepStruct", "CepStruct", kTypesNs);
  // Names CepStruct as the element type and "item" as the element name.
  constexpr ArrayRow arrays[] = {{"CepStructArray", "CepStructArray", "CepStruct", "item", kTypesNs}};
  RegisterArrays(kUnit, arrays);
  // Joins both tables into one port type: seven shared operations plus these two, nine in all.
  RegisterPortType(kUnit, kISDMCep, {kDataProviderOperations, kOperations});
}

}  // namespace soap
