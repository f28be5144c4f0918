#pragma once
// Transport management: invoices of loads and their delivery receipts.

namespace soap::WSNFe {

// Registers the unit's port types and classes with the SOAP runtime.
void Register();

}  // namespace soap::WSNFe
