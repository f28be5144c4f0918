// Transport management: transport documents (CT-e), corrections, payments, insurance data.
#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"
#include "soap/TransportManagementTypes.h"

namespace soap {
namespace {

// Each row gives an operation's name, its parameters as name:type pairs split by semicolons, and
// its result type. GerarCCe, for example, takes camposCCe of type CamposCCe2, then protocoloCTe of
// type Integer, and answers RetornoOfboolean2. Long lists are spread over adjacent literals that
// C++ joins with nothing between: in BuscarCTesPorPeriodo the break falls inside a pair, right
// after "codigoTipoOperacao:", so a space or semicolon added there would corrupt it. The Tk
// variants place token differently: before inicio in BuscarCTesTk, last in BuscarCTesPorPeriodoTk.
// A misspelt name or type inside these strings still builds.
constexpr OperationRow kOperations[] = {
    {"BuscarAverbacaoCTes", "protocolo:Protocolos2;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU2"},
    {"BuscarCTes", "protocolo:Protocolos2;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2"},
    {"BuscarCTesTk", "protocolo:Protocolos2;tipoDocumentoRetorno:TipoDocumentoRetorno;token:string;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2"},
    {"BuscarCTesPorCarga", "protocoloIntegracaoCarga:Integer;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2"},
    {"BuscarCTesPorOcorrencia",
     "protocoloIntegracaoOcorrencia:Integer;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2"},
    {"BuscarCTesPorBoleto",
     "nossoNumeroBoleto:string;numeroBanco:string;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2"},
    {"BuscarCTesPorPeriodo",
     "dataInicial:string;dataFinal:string;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer;codigoTipoOperacao:"
     "string;situacao:string",
     "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2"},
    {"BuscarCTesPorPeriodoTk",
     "dataInicial:string;dataFinal:string;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer;codigoTipoOperacao:"
     "string;situacao:string;token:string",
     "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2"},
    {"BuscarCTesComplementaresAguardandoIntegracao",
     "tipoDocumentoRetorno:TipoDocumentoRetorno;codificarUTF8:string;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU2"},
    {"ConfirmarIntegracaoCTeComplementar", "protocoloCTe:Integer", "RetornoOfboolean2"},
    {"GerarCCe", "camposCCe:CamposCCe2;protocoloCTe:Integer", "RetornoOfboolean2"},
    {"EnviarCCe", "cce:CCe2", "RetornoOfboolean2"},
    {"ConfirmarRecebimentoCancelamentoCTeComplementar", "protocoloCTe:Integer", "RetornoOfboolean2"},
    {"BuscarCTePorProtocolo", "protocoloCTe:Integer;tipoDocumentoRetorno:TipoDocumentoRetorno", "RetornoOfCTepIzbOyUQ2"},
    {"InformarPrevisaoPagamentoCTe", "protocoloCTe:Integer;dataPrevisaoPagamento:string;observacao:string", "RetornoOfboolean2"},
    {"ConfirmarPagamentoCTe", "protocoloCTe:Integer;dataPagamento:string;observacao:string", "RetornoOfboolean2"},
    {"BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta", "inicio:Integer;limite:Integer", "RetornoOfPaginacaoOfint51p1vPsU2"},
    {"BuscarTitulosPorPeriodo", "inicio:Integer;limite:Integer;dataInicial:string;dataFinal:string",
     "RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU2"},
    {"BuscarCTeCanceladoPorProtocolo", "protocoloCTe:Integer;statusCTe:string", "RetornoOfCTepIzbOyUQ2"},
    {"ConfirmarConsultaCTeCancelado", "protocoloCTe:Integer", "RetornoOfboolean2"},
    {"BuscarOutrosDocsPorPeriodo",
     "dataInicial:string;dataFinal:string;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2"},
    {"BuscarFaturaCTes", "protocolo:Protocolos2;tipoDocumentoRetorno:TipoDocumentoRetorno;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU2"},
    {"QuitarTituloCTe", "codigoTitulo:Integer;dataPagamento:string;observacao:string;valorAcrescimo:XsDecimal;valorDesconto:XsDecimal",
     "RetornoOfboolean2"},
    {"BuscarFaturasCTePorProtocolo", "protocoloCTe:Integer", "RetornoOfFaturasCTepIzbOyUQ2"},
    {"BuscarNotaFiscal", "chaveNFe:string", "RetornoOfDocumentosCTepIzbOyUQ2"},
    {"BuscarCTesFaturadosPendenteDeIntegracao", "inicio:Integer;limite:Integer", "RetornoOfPaginacaoOfint51p1vPsU2"},
    {"ConfirmarIntegracaoCTeFaturado", "protocoloCTe:Integer", "RetornoOfboolean2"},
    {"VerificarSituacaoCTe", "chavesCTe:ArrayOfstring", "RetornoOfArrayOfSituacaoCTepIzbOyUQ2"},
    {"EnviarArquivoXMLCTe", "arquivo:StreamBody", "RetornoOfstring2"},
    {"AnularCTe",
     "protocoloCTe:Integer;dataEventoDesacordo:string;valorCTeSustituicao:XsDecimal;cnpjTomador:string;observacaoCTeAnulacao:string;"
     "observacaoCTeSustituicao:string",
     "RetornoOfboolean2"},
    {"IntegrarDadosCTesAnteriores", "protocolo:Protocolos2;Ctes:ArrayOfCTe2", "RetornoOfboolean2"},
    {"IntegrarCTesAnteriores", "protocolo:Protocolos2;TokensXMLCtes:ArrayOfTokenCte", "RetornoOfboolean2"},
    {"ReemitirCTesRejeitados", "protocoloCarga:Integer", "RetornoOfboolean2"},
    {"RetornarIntegracaoPagamento", "retornoIntegracaoPagamento:RetornoIntegracaoPagamento2", "RetornoOfboolean2"},
    {"BuscarCTePorChave", "chaveCTe:string", "RetornoOfCTe_S2VakUsz2"},
    {"EnviarCTeAnterior", "cte:CTe3;numeroCarga:string;numeroBooking:string;numeroOS:string", "RetornoOfboolean2"},
    {"EnviarDadosAverbacao", "dadosAverbacao:DadosAverbacao2;numeroCarga:string;numeroBooking:string;numeroOS:string", "RetornoOfboolean2"},
    {"BuscarDadosAverbacao", "chaveCTe:string", "RetornoOfArrayOfDadosAverbacao_S2VakUsz2"},
    {"SalvarDadosDoMercante", "dadosDoMercante:DadosDoMercante2", "RetornoOfboolean2"},
    {"IntegrarDadosCTeAnteriores", "dadosCtes:DadosCTes2", "RetornoOfboolean2"},
    {"RealizarAnulacaoGerencial", "requestAnulacao:RequestAnulacaoGerencial2", "RetornoOfboolean2"},
    {"EnviarCTe", "cte:CTe3;protocoloCarga:Integer", "RetornoOfboolean2"},
};

// Identifies the ICTe interface when it is registered, so it belongs to this port type alone:
// another port type of the family needs a value of its own. Being a constexpr pointer to a
// literal, it is ready before any dynamic initialiser runs, which matters because registration may
// happen while a shared object is still loading. The same holds for the operation table above.
constexpr const char* kGuid = "{48C49064-3736-500D-AFAF-0C4A7EA89403}";

}  // namespace

// Binds the table to port type ICTe of unit WSCTe; the shared helper adds the namespace, binding
// style and result naming common to the family, so none of that is set here. By those rules
// GerarCCe gets an action ending in "ICTe/GerarCCe" and its answer is looked for in
// GerarCCeResult, so renaming the port type or an operation changes the messages themselves and
// not just a label. The array converts to a span that carries its own length: a row added to the
// table is registered with no count to update.
void RegisterTransportDocuments() { RegisterTransportManagementPortType("WSCTe", "ICTe", kGuid, kOperations); }

}  // namespace soap
