#pragma once
// The registrations of every SOAP binding, run once when the module is loaded.

namespace soap {

// Registers the units in their initialisation order; later calls do nothing.
void RegisterAll();

}  // namespace soap
