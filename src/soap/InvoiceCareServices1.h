#pragma once
// Electronic invoice (NF-e) data and listing retrieval.

namespace soap::InvoiceCareServices1 {

// Registers the unit's port types and classes with the SOAP runtime.
void Register();

}  // namespace soap::InvoiceCareServices1
