#pragma once
// Transport management: transport documents (CT-e), corrections, payments, insurance data.

namespace soap::WSCTe {

// Registers the unit's port types and classes with the SOAP runtime.
void Register();

}  // namespace soap::WSCTe
