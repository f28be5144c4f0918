#pragma once
// Transport management: loads, orders, bookings, containers, toll vouchers, cancellations, receipts.

namespace soap::WSCargas {

// Registers the unit's port types and classes with the SOAP runtime.
void Register();

}  // namespace soap::WSCargas
