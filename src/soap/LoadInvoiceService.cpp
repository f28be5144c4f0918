// Transport management: invoices of loads and their delivery receipts.
#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"
#include "soap/TransportManagementTypes.h"

namespace soap {
namespace {

// Parameter names repeat with different types, so check the row before reusing an argument:
// protocolo is a Protocolos4 object in IntegrarNotasFiscais but a plain Integer in BuscarCanhoto.
// Likewise RemoverNotaFiscal takes one NotaFiscal3, while IntegrarDadosNotasFiscais takes an
// ArrayOfNotaFiscal. The four StreamBody operations have that as their sole parameter and return
// RetornoOfstring2. Queries with inicio and limite return a page type, but
// BuscarNotasPorNumeroCarga returns one without taking either. Capitals also vary, as in
// TokensXMLNotasFiscais beside notasFiscais, and XML names are case-sensitive, so the spelling has
// to be kept.
constexpr OperationRow kOperations[] = {
    {"BuscarNotasFiscaisVinculadas", "protocoloCarga:Integer;protocoloPedido:Integer;chaveCTe:string;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2"},
    {"EnviarStreamImagemCanhoto", "imagem:StreamBody", "RetornoOfstring2"},
    {"EnviarImagemCanhotoLeituraOCR", "usuario:Integer;tokenImagem:string", "RetornoOfboolean2"},
    {"EnviarImagemCanhoto",
     "latitude:string;longitude:string;usuario:Integer;canhoto:Integer;tokenImagem:string;dataEntregaNotaCliente:XsDateTime;chaveNFe:"
     "string;numeroNota:Integer;serieNota:Integer;cnpjCpfEmissor:string",
     "RetornoOfboolean2"},
    {"BuscarCargasAguardandoNotasFiscais", "inicio:Integer;limite:Integer;codigoTipoOperacao:string",
     "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2"},
    {"ConfirmarRecebimentoCargaAguardandoNotasFiscais", "protocolo:Protocolos4", "RetornoOfboolean2"},
    {"EnviarArquivoXMLNFe", "arquivo:StreamBody", "RetornoOfstring2"},
    {"IntegrarNotasFiscais", "protocolo:Protocolos4;TokensXMLNotasFiscais:ArrayOfTokenNF", "RetornoOfboolean2"},
    {"IntegrarNotasFiscaisComAverbacaoeValePedagio",
     "protocolo:Protocolos4;TokensXMLNotasFiscais:ArrayOfTokenNF;Averbacao:Averbacao2;ValePedagio:ValePedagio2", "RetornoOfboolean2"},
    {"IntegrarNotaFiscal", "tokenXML:TokenNF2", "RetornoOfint2"},
    {"InformarCancelamentoNotaFiscal", "protocoloNFe:Integer", "RetornoOfboolean2"},
    {"IntegrarNotaFiscalPorPedido", "Pedido:Pedido2;TokenXMLNotaFiscal:TokenNF2", "RetornoOfboolean2"},
    {"SolicitarNotasFiscais", "protocoloCarga:Integer", "RetornoOfboolean2"},
    {"BuscarCanhotosAvulsos", "protocoloIntegracaoCarga:Integer;inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2"},
    {"BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario", "inicio:Integer;limite:Integer",
     "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2"},
    {"ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario", "protocoloNFe:Integer", "RetornoOfboolean2"},
    {"ExcluirNotaFiscalPorChave", "protocolo:Protocolos4;chaveNFe:string", "RetornoOfboolean2"},
    {"ExcluirNotaFiscal", "protocolo:Protocolos4;protocoloNotaFiscal:Integer", "RetornoOfboolean2"},
    {"RemoverNotaFiscal", "notaFiscal:NotaFiscal3", "RetornoOfboolean2"},
    {"InformarNotasFiscaisPorNumeroControle", "notasFiscais:ArrayOfNotaFiscal;NumeroControle:string", "RetornoOfboolean2"},
    {"InformarDadosContabeisNotaFiscal", "notasFiscais:ArrayOfNotaFiscal", "RetornoOfboolean2"},
    {"IntegrarDadosNotasFiscais", "protocolo:Protocolos4;notasFiscais:ArrayOfNotaFiscal", "RetornoOfboolean2"},
    {"EnviarStreamImagemOcorrencia", "imagem:StreamBody", "RetornoOfstring2"},
    {"EnviarDigitalizacaoCanhoto", "canhotoIntegracao:Canhoto2", "RetornoOfboolean2"},
    {"EnviarImagemOcorrencia", "usuario:Integer;ocorrencia:Integer;tokenImagem:string", "RetornoOfboolean2"},
    {"BuscarCanhotosNotasFiscaisDigitalizados", "inicio:Integer;limite:Integer", "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU2"},
    {"ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais", "protocolo:Integer", "RetornoOfboolean2"},
    {"BuscarCanhoto", "protocolo:Integer", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx2"},
    {"BuscarCanhotoPorChaveNFe", "chaveNFe:string", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx2"},
    {"SolicitarCancelamentoDoPedido", "protocoloIntegracaoPedido:Integer;motivoDoCancelamento:string",
     "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2"},
    {"EnvioNFeColeta", "numeroOS:string;numeroContainer:string;taraContainer:XsDecimal;listaLacres:ArrayOfstring;listaChaves:ArrayOfstring",
     "RetornoOfboolean2"},
    {"BuscarNotasPorNumeroCarga",
     "numerosCarga:ArrayOfstring;dataCriacaoCargaInicial:string;dataCriacaoCargaFinal:string;codigoIntegracaoFilial:string;destinatario:"
     "string;codigoTipoOperacao:string",
     "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU2"},
    {"EnviarXMLNotaFiscal", "arquivo:StreamBody", "RetornoOfstring2"},
    {"VincularNotaFiscal", "protocolo:Protocolos4;listaNotasFiscaisChaves:ArrayOfNotaFiscalChave", "RetornoOfboolean2"},
};

// A constexpr pointer to a literal needs no dynamic initialiser, so the value is ready even if
// registration runs from a load-time constructor. The same holds for the operation table above it.
constexpr const char* kGuid = "{CCA6A1FF-5BAA-5523-A278-11D82F7D3A35}";

}  // namespace

// Unit WSNFe and port type INFe together identify the entry in the registry: registering the same
// pair again replaces the earlier description, while the same port type name under another unit
// would be kept beside it. The rows refer to their classes and arrays by name only, so a type
// renamed where it is registered has to be renamed in the table too. The compiler can't notice a
// mismatch, because both sides are strings.
void RegisterLoadInvoices() { RegisterTransportManagementPortType("WSNFe", "INFe", kGuid, kOperations); }

}  // namespace soap
