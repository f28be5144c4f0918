#pragma once
// Transport management: cargo manifests (MDF-e).

namespace soap::WSMDFe {

// Registers the unit's port types and classes with the SOAP runtime.
void Register();

}  // namespace soap::WSMDFe
