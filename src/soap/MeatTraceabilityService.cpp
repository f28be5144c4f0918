// Meat traceability service: submits one XML document.
#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"

namespace soap {
namespace {

// The operation and its first parameter are both called xml.
constexpr OperationRow kOperations[] = {
    {"xml", "xml:WideString;codigoEmpresa:WideString;senha:WideString", "WideString"},
};

// The whole namespace is the placeholder, so it becomes the host exactly as supplied, less
// trailing slashes, and stays unresolved until SetProviderHost runs for this unit. The empty
// action pattern yields an empty SOAP action.
constexpr PortTypeRow kLeitorCarnesWS = {"LeitorCarnesWS",
                                         "{ED4CD513-42A8-5493-8C49-46C2406FD7C8}",
                                         "%providerHost%",
                                         "",
                                         BindingStyle::Document,
                                         "UTF-8",
                                         ReturnElement::Return,
                                         false,
                                         false};

}  // namespace

void RegisterMeatTraceability() { RegisterPortType("WSIntegracaoSafeTrace", kLeitorCarnesWS, kOperations); }

}  // namespace soap
