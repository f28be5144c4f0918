#pragma once
// The registration of each outside service's binding, called by RegisterAll in the order the
// services' units were initialised. The unit names under which they register are the services'.

namespace soap {

void RegisterRouteMonitoring();           // unit WSIntegracaoRavex
void RegisterMeatTraceability();          // unit WSIntegracaoSafeTrace
void RegisterInvoiceCare();               // unit InvoiceCareServices1
void RegisterLoads();                     // unit WSCargas
void RegisterLoadInvoices();              // unit WSNFe
void RegisterTransportDocuments();        // unit WSCTe
void RegisterCargoManifests();            // unit WSMDFe
void RegisterPostalCode();                // unit WS_CEP
void RegisterReceivedInvoices();          // unit WS_MDE
void RegisterRoutePlanning();             // unit U_RoterizacaoVisilogWS
void RegisterRiskMonitoringProduction();  // unit ApisulLogProd
void RegisterRiskMonitoring();            // unit ApisulLog
void RegisterPaymentCard();               // unit WS_PamCard
void RegisterCargoInsurance();            // unit U_AverbacaoSeguroATM

}  // namespace soap
