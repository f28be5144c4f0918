// Transport management: cargo manifests (MDF-e).
#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"
#include "soap/TransportManagementTypes.h"

namespace soap {
namespace {

// The four listing operations that take inicio and limite return the same page type, whereas
// BuscarMDFePorProtocolo takes a single protocol number and returns one unpaged result. Dates
// aren't uniform: BuscarMDFesPorPeriodo declares its two as string, while dataEvento in
// AtualizarSituacaoMDFeAquaviario is XsDateTime. The digits that end many type names are part of
// the name, so they have to stay as written.
constexpr OperationRow kOperations[] = {
    {"BuscarMDFes", "protocoloIntegracaoCarga:Integer;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2"},
    {"BuscarMDFesPorCarga", "protocoloIntegracaoCarga:Integer;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2"},
    {"BuscarMDFesPorPeriodo", "dataInicial:string;dataFinal:string;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2"},
    {"BuscarMDFePorProtocolo", "protocoloMDFe:Integer;tipoDocumentoRetorno:TipoDocumentoRetorno", "RetornoOfMDFeUBGeyIFJ2"},
    {"SolicitarEncerramentoMDFePorChaveCTe", "chaveCTe:string", "RetornoOfboolean2"},
    {"EnviarArquivoXMLMDFe", "arquivo:StreamBody", "RetornoOfstring2"},
    {"ConsultaStatusMDFePorChaveCTe", "chaveCTe:string", "RetornoOfStatusMDFeCgwIm_SdB2"},
    {"SolicitarEmissaoMDFe", "mdfeManual:MDFeManual2", "RetornoOfProtocoloMDFeManualUBGeyIFJ2"},
    {"BuscarMDFesPorMDFeManual",
     "protocoloIntegracaoMDFeManual:Integer;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2"},
    {"EnviarMDFeAquaviario", "mdfeAquaviario:MDFeAquaviario2", "RetornoOfboolean2"},
    {"AtualizarSituacaoMDFeAquaviario",
     "chaveMDFe:string;statusMDFe:StatusMDFe;protocolo:string;dataEvento:XsDateTime;mensagemRetornoSefaz:string;motivo:string",
     "RetornoOfboolean2"},
};

constexpr const char* kGuid = "{9BE3ED48-289C-5318-8CE6-F67EB5D25F7A}";

}  // namespace

// Passes only unit, port type name, GUID and rows. Namespace, binding style and SOAP action aren't
// set here, so they can't be changed for this service alone in this table.
void RegisterCargoManifests() { RegisterTransportManagementPortType("WSMDFe", "IMDFe", kGuid, kOperations); }

}  // namespace soap
