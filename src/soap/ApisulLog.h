#pragma once
// Risk-management monitoring requests (SMP) for trips.
#include <string>

namespace soap::ApisulLog {

// The port type ISMP and its classes under a unit name; ApisulLogProd declares the same.
void RegisterISMP(const std::string& unit);

// Registers the unit's port types and classes with the SOAP runtime.
void Register();

}  // namespace soap::ApisulLog
