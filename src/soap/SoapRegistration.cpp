/*
 * Calls the registration functions one after another under std::call_once, so concurrent callers
 * wait for the first to finish; if one throws, the next call starts again from the top.
 */
#include "soap/SoapRegistration.h"

#include <mutex>

#include "soap/ServiceRegistrations.h"

namespace soap {

void RegisterAll() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterRouteMonitoring();
    RegisterMeatTraceability();
    RegisterInvoiceCare();
    RegisterLoads();
    RegisterLoadInvoices();
    RegisterTransportDocuments();
    RegisterCargoManifests();
    RegisterPostalCode();
    RegisterReceivedInvoices();
    RegisterRoutePlanning();
    RegisterRiskMonitoringProduction();
    RegisterRiskMonitoring();
    RegisterPaymentCard();
    RegisterCargoInsurance();
  });
}

}  // namespace soap
