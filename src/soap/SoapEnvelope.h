#pragma once
// SOAP 1.1 envelopes: requests in document/literal (wrapped) or RPC/encoded form, answers read
// back into the remotable object model (multi-reference values of encoded answers followed to
// their body-level elements), faults of SOAP 1.1 and 1.2 raised as SoapFault.
#include <string>
#include <utility>
#include <vector>

#include "soap/InvocationRegistry.h"
#include "soap/SoapTypes.h"

namespace soap {

struct NamedValue {
  std::string name;
  Value value;
};

struct InvokeResult {
  Value result;
  std::vector<NamedValue> outs;  // in-out and out parameters, by name
  const Value* Out(const std::string& name) const;
};

// The request text in the port type's encoding; arguments by parameter name, in order.
std::string BuildRequest(const PortTypeInfo& port, const OperationInfo& op, const std::vector<NamedValue>& args);

// Reads an answer; throws SoapFault for a fault and SoapError for anything that is not
// a SOAP answer to the operation.
InvokeResult ParseResponse(const PortTypeInfo& port, const OperationInfo& op, const std::string& body);

// True, with the fault's parts, when the text is a SOAP fault.
bool ReadFault(const std::string& body, std::string& code, std::string& text, std::string& detail);

// A plain XML document (HTTP GET/POST bindings) whose root element is the result.
Value ParseDocument(const PortTypeInfo& port, const std::string& typeName, const std::string& body);

}  // namespace soap
