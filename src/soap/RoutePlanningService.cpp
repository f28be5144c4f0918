// Route planning: routes of a batch, deletion of a batch's orders.
#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"

namespace soap {
namespace {

// The three operations take SeacAut first, as an ordinary argument that the caller supplies with
// each call. The result is declared as a plain string, so it is not split into members.
constexpr OperationRow kOperations[] = {
    {"getRotas", "SeacAut:string;Lote:string;status:string;codRota:string;date:string", "string"},
    {"deletePedidosLote", "SeacAut:string;Lote:string;Justificativa:string", "string"},
    {"getRotasPer", "SeacAut:string;Lote:string;status:string;codRota:string;dateI:string;dateF:string", "string"},
};

constexpr PortTypeRow kRoutePlanningPortType = AsmxPortType("VisiLog_Rotas_PRO_WSSoap", "{07098B0B-7B55-5FB5-B903-ADE360C50529}");

}  // namespace

// A client that names a unit has to use this one.
void RegisterRoutePlanning() { RegisterPortType("U_RoterizacaoVisilogWS", kRoutePlanningPortType, kOperations); }

}  // namespace soap
