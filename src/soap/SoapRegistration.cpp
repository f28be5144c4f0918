#include "soap/SoapRegistration.h"

#include <mutex>

#include "soap/ApisulLog.h"
#include "soap/ApisulLogProd.h"
#include "soap/InvoiceCareServices1.h"
#include "soap/U_AverbacaoSeguroATM.h"
#include "soap/U_RoterizacaoVisilogWS.h"
#include "soap/WSCTe.h"
#include "soap/WSCargas.h"
#include "soap/WSIntegracaoRavex.h"
#include "soap/WSIntegracaoSafeTrace.h"
#include "soap/WSMDFe.h"
#include "soap/WSNFe.h"
#include "soap/WS_CEP.h"
#include "soap/WS_MDE.h"
#include "soap/WS_PamCard.h"

namespace soap {

void RegisterAll() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSIntegracaoRavex::Register();
    WSIntegracaoSafeTrace::Register();
    InvoiceCareServices1::Register();
    WSCargas::Register();
    WSNFe::Register();
    WSCTe::Register();
    WSMDFe::Register();
    WS_CEP::Register();
    WS_MDE::Register();
    U_RoterizacaoVisilogWS::Register();
    ApisulLogProd::Register();
    ApisulLog::Register();
    WS_PamCard::Register();
    U_AverbacaoSeguroATM::Register();
  });
}

}  // namespace soap
