// libFuzzer target of the SOAP answer reader: the first byte picks a registered operation (RPC with
// multi-references, document/literal typed or generic, the plain HTTP binding's document), the
// rest is the answer's body. The reader and the public value tree built from it may refuse an
// answer (soap::SoapError) but never crash, hang or trip the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "api/WireValues.h"
#include "soap/InvocationRegistry.h"
#include "soap/SoapEnvelope.h"
#include "soap/SoapRegistration.h"

namespace {

struct Target {
  const char* portType;
  const char* operation;
};

constexpr Target kTargets[] = {
    {"ISDM", "ConsultaNotasDestinadas"},         // RPC/encoded, an array of typed structs
    {"ISDM", "XmlArmazenado"},                   // RPC/encoded, a byte
    {"ISDMCep", "ConsultaCep"},                  // RPC/encoded, another typed array
    {"SiviraFullWebServiceSoap", "Autenticar"},  // document/literal, a typed struct
    {"SiviraFullWebServiceSoap", "sgrAdicionarProgramacao"},
    {"ICargas", "BuscarCarga"},                            // WCF data contracts, a generic struct
    {"VisiLog_Rotas_PRO_WSSoap", "getRotas"},              // document/literal, a string
    {"SiviraFullWebServiceHttpGet", "RetornarAnomalias"},  // plain HTTP: an XML document
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    soap::RegisterAll();
    soap::Invocations().SetProviderHost("WSIntegracaoRavex", "http://ravex.example");
    return true;
  }();
  (void)registered;
  if (size == 0) return 0;
  const Target& t = kTargets[data[0] % (sizeof kTargets / sizeof kTargets[0])];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const soap::PortTypeInfo* port = soap::Invocations().Find(t.portType);
  const soap::OperationInfo* op = port ? port->FindOperation(t.operation) : nullptr;
  if (!op) __builtin_trap();  // the registrations changed: the target must follow them
  try {
    std::string code, text, detail;
    soap::ReadFault(body, code, text, detail);
    if (port->style == soap::BindingStyle::HttpGet) {
      api::WireValues::Result(soap::ParseDocument(*port, op->returnType, body));
    } else {
      const soap::InvokeResult r = soap::ParseResponse(*port, *op, body);
      api::WireValues::Result(r.result);
      for (const soap::NamedValue& out : r.outs) api::WireValues::Result(out.value);
    }
  } catch (const soap::SoapError&) {
  }
  return 0;
}
