#pragma once
// Route planning: routes of a batch, deletion of a batch's orders.

namespace soap::U_RoterizacaoVisilogWS {

// Registers the unit's port types and classes with the SOAP runtime.
void Register();

}  // namespace soap::U_RoterizacaoVisilogWS
