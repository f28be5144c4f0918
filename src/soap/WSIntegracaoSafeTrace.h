#pragma once
// Meat traceability service: submits one XML document.

namespace soap::WSIntegracaoSafeTrace {

// Registers the unit's port types and classes with the SOAP runtime.
void Register();

}  // namespace soap::WSIntegracaoSafeTrace
