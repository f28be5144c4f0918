/*
 * Describes three SOAP operations, with text arguments and text results throughout, and hands them
 * with their port type to the SOAP runtime when Register is called.
 */
#include "soap/U_RoterizacaoVisilogWS.h"

#include "soap/RegistrationTables.h"

namespace soap::U_RoterizacaoVisilogWS {
namespace {

// getRotas takes a single date, while getRotasPer takes the pair dateI and dateF in its place.
constexpr OperationRow kOperations[] = {
    {"getRotas", "SeacAut:string;Lote:string;status:string;codRota:string;date:string", "string"},
    {"deletePedidosLote", "SeacAut:string;Lote:string;Justificativa:string", "string"},
    {"getRotasPer", "SeacAut:string;Lote:string;status:string;codRota:string;dateI:string;dateF:string", "string"},
};

constexpr PortTypeRow kVisiLog_Rotas_PRO_WSSoap = AsmxPortType("VisiLog_Rotas_PRO_WSSoap", "{07098B0B-7B55-5FB5-B903-ADE360C50529}");

}  // namespace

void Register() { RegisterPortType("U_RoterizacaoVisilogWS", kVisiLog_Rotas_PRO_WSSoap, kOperations); }

}  // namespace soap::U_RoterizacaoVisilogWS
