#pragma once
// Remotable classes of the transport-management service family (loads, invoices, transport
// documents, manifests), shared by its four units, in the family's data-contract namespaces.
#include <span>
#include <string>

#include "soap/RegistrationTables.h"

namespace soap {

// Constant-initialised, as every name the registrations use: RegisterAll may run from a shared
// object's load-time constructor, before any dynamic initialiser.
inline constexpr const char* kTransportManagementUnit = "SGT.WebService";
constexpr const char* kDataContractRoot = "http://schemas.datacontract.org/2004/07/";

// Idempotent: each of the family's units calls it before registering its port type.
void RegisterTransportManagementTypes();

// A port type of the family: the .NET default namespace, action namespace + port type + "/" +
// operation, document/literal, data contracts, results in operation + "Result".
void RegisterTransportManagementPortType(const std::string& unit, const char* portType, const char* guid,
                                         std::span<const OperationRow> ops);

}  // namespace soap
