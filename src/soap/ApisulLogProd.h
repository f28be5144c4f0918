#pragma once
// Risk-management monitoring requests (SMP), production endpoint: the same port type as ApisulLog.

namespace soap::ApisulLogProd {

// Registers the unit's port types and classes with the SOAP runtime.
void Register();

}  // namespace soap::ApisulLogProd
