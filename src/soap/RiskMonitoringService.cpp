// Risk-management monitoring requests (SMP) for trips: the port type ISMP, declared alike (same
// GUID) by the test unit ApisulLog and the production unit ApisulLogProd.
#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"

namespace soap {
namespace {

// ParseParams splits each middle column. For InsereSMP it gives "token" of type Integer and "smp"
// of type SMPModeloIntegracao2, and the answer is expected in "InsereSMPResult". Class types are
// written by code name, with the final 2, because RegisterPortType looks them up by that name to
// find their namespace; a name missing from kClasses and kArrays would leave the parameter without
// one. The array in InserePontoSMP is found through kArrays.
constexpr OperationRow kOperations[] = {
    {"InsereSMP", "token:Integer;smp:SMPModeloIntegracao2", "RetornoInsereSMP2"},
    {"BuscaSMP", "token:Integer;buscaSMPModeloIntegracao:BuscaSMPModeloIntegracao2", "RetornoBuscaSMP2"},
    {"BuscaListaSMP", "token:Integer", "RetornoBuscaListaSMP2"},
    {"CancelaSMP", "token:Integer;cancelaSMPModeloIntegracao:CancelaSMPModeloIntegracao2", "RetornoCancelaSMP2"},
    {"InserePontoSMP", "token:Integer;listPontoSMP:ArrayOfSMPPontoModeloIntegracao;idSMP:Int64", "RetornoInserePontoSMP2"},
    {"FinalizaSMP", "token:Integer;finalizaSMPModeloIntegracao:FinalizaSMPModeloIntegracao2", "RetornoFinalizaSMP2"},
    {"BuscaTiposCarga", "token:Integer;buscaTiposCargaModeloIntegracao:BuscaTiposCargaModeloIntegracao2", "RetornoBuscaTiposCarga2"},
    {"BuscaTipoCarga", "token:Integer;buscaTipoCargaModeloIntegracao:BuscaTipoCargaModeloIntegracao2", "RetornoBuscaTipoCarga2"},
    {"BuscaSMPPlanoViagem", "token:Integer;buscaSMPPlanoViagem:BuscaSMPPlanoViagemModeloIntegracao2", "RetornoBuscaSMPPlanoViagem2"},
    {"AtualizaPreSMPCarregamento", "token:Integer;preSMPModeloIntegracao:PreSMPCarregamentoModeloIntegracao2",
     "RetornoAtualizaPreSMPCarregamento2"},
    {"ReprogramaSMP", "token:Integer;reprogramacaoModeloIntegracao:ReprogramaSMPModeloIntegracao2", "RetornoReprogramaSMP2"},
    {"InserePreSMP", "token:Integer;preSMP:PreSMPModeloIntegracao2", "RetornoInserePreSMP2"},
};

// Each name stands beside its twin ending in 2, and the pair must stay together: XmlNameByRule
// drops the 2 only if the plain name is in this same list. With both present, "Coordenada2" is
// written as "Coordenada"; without the plain entry it would go out as "Coordenada2". No factory is
// set for these names, so Create returns a GenericRemotable.
constexpr const char* kClasses[] = {
    "BaseModeloIntegracao",
    "BaseModeloIntegracao2",
    "BuscaSMPModeloIntegracao",
    "BuscaSMPModeloIntegracao2",
    "BuscaSMPPlanoViagemModeloIntegracao",
    "BuscaSMPPlanoViagemModeloIntegracao2",
    "BuscaTipoCargaModeloIntegracao",
    "BuscaTipoCargaModeloIntegracao2",
    "BuscaTiposCargaModeloIntegracao",
    "BuscaTiposCargaModeloIntegracao2",
    "CancelaSMPModeloIntegracao",
    "CancelaSMPModeloIntegracao2",
    "Coordenada",
    "Coordenada2",
    "FiltroBuscaSMPPlanoViagem",
    "FiltroBuscaSMPPlanoViagem2",
    "FinalizaSMPModeloIntegracao",
    "FinalizaSMPModeloIntegracao2",
    "MotoristaModeloIntegracao",
    "MotoristaModeloIntegracao2",
    "PreSMPCarregamentoModeloIntegracao",
    "PreSMPCarregamentoModeloIntegracao2",
    "PreSMPModeloIntegracao",
    "PreSMPModeloIntegracao2",
    "PreSMPMotoristaModeloIntegracao",
    "PreSMPMotoristaModeloIntegracao2",
    "PreSMPPontoCargaModeloIntegracao",
    "PreSMPPontoCargaModeloIntegracao2",
    "PreSMPPontoModeloIntegracao",
    "PreSMPPontoModeloIntegracao2",
    "PreSMPRastreadorModeloIntegracao",
    "PreSMPRastreadorModeloIntegracao2",
    "PreSMPVeiculoModeloIntegracao",
    "PreSMPVeiculoModeloIntegracao2",
    "RastreadorModeloIntegracao",
    "RastreadorModeloIntegracao2",
    "ReprogramaSMPModeloIntegracao",
    "ReprogramaSMPModeloIntegracao2",
    "RetornoAtualizaPreSMPCarregamento",
    "RetornoAtualizaPreSMPCarregamento2",
    "RetornoBuscaListaSMP",
    "RetornoBuscaListaSMP2",
    "RetornoBuscaSMP",
    "RetornoBuscaSMP2",
    "RetornoBuscaSMPPlanoViagem",
    "RetornoBuscaSMPPlanoViagem2",
    "RetornoBuscaTipoCarga",
    "RetornoBuscaTipoCarga2",
    "RetornoBuscaTiposCarga",
    "RetornoBuscaTiposCarga2",
    "RetornoCancelaSMP",
    "RetornoCancelaSMP2",
    "RetornoFinalizaSMP",
    "RetornoFinalizaSMP2",
    "RetornoInserePontoSMP",
    "RetornoInserePontoSMP2",
    "RetornoInserePreSMP",
    "RetornoInserePreSMP2",
    "RetornoInsereSMP",
    "RetornoInsereSMP2",
    "RetornoMensagem",
    "RetornoMensagem2",
    "RetornoMensagemModelo",
    "RetornoMensagemModelo2",
    "RetornoModelo",
    "RetornoModelo2",
    "RetornoReprogramaSMP",
    "RetornoReprogramaSMP2",
    "SMPModeloIntegracao",
    "SMPModeloIntegracao2",
    "SMPPlanoViagemModeloIntegracao",
    "SMPPlanoViagemModeloIntegracao2",
    "SMPPlanoViagemPontoInteresseModeloIntegracao",
    "SMPPlanoViagemPontoInteresseModeloIntegracao2",
    "SMPPontoCargaModeloIntegracao",
    "SMPPontoCargaModeloIntegracao2",
    "SMPPontoDocumentoSMPModeloIntegracao",
    "SMPPontoDocumentoSMPModeloIntegracao2",
    "SMPPontoModeloIntegracao",
    "SMPPontoModeloIntegracao2",
    "SMPPontoReprogramacaoModeloIntegracao",
    "SMPPontoReprogramacaoModeloIntegracao2",
    "SMPResumidaModeloIntegracao",
    "SMPResumidaModeloIntegracao2",
    "TipoCargaModeloIntegracao",
    "TipoCargaModeloIntegracao2",
    "VeiculoModeloIntegracao",
    "VeiculoModeloIntegracao2",
};

// The SOAP action puts the port type's name between namespace and operation, so for InsereSMP it
// ends in "ISMP/InsereSMP", unlike the pattern of AsmxPortType. The last two values are
// qualifiedElements and dataContracts, in that order; the second makes RegisterPortType look up a
// namespace for each parameter type.
constexpr PortTypeRow kISMP = {"ISMP",
                               "{48A2FE0B-B9BC-5319-8726-C6DDAC95FAE1}",
                               "http://tempuri.org/",
                               "%namespace%ISMP/%operationName%",
                               BindingStyle::Document,
                               "utf-8",
                               ReturnElement::OperationResult,
                               true,
                               true};

// Listed by hand because the item class is SMPPontoModeloIntegracao2 while its element is named
// without the 2. RegisterClassNames would derive the same text for both. The namespace equals the
// one ContractNamespace gives the item class.
constexpr ArrayRow kArrays[] = {
    {"ArrayOfSMPPontoModeloIntegracao", "ArrayOfSMPPontoModeloIntegracao", "SMPPontoModeloIntegracao2", "SMPPontoModeloIntegracao",
     "http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo"},
};

// Data-contract namespace of a class, by the kind its name tells.
std::string ContractNamespace(const std::string& name) {
  // Names that match no test below keep this path, for example SMPModeloIntegracao2 and
  // Coordenada.
  std::string path = "ApisulLog.Integracao.Modelo";
  auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  // The first match wins, so the narrower Retorno tests must precede the general one.
  // RetornoInserePreSMP2 contains "PreSMP" and gets the Negocio return path, RetornoInsereSMP2
  // falls through to ApisulLog.Integracao.Modelo.Retorno, and RetornoMensagem2 is taken before
  // either. The tests look at the start or inside of a name, so the final 2 does not change the
  // outcome.
  if (name.rfind("FiltroBuscaSMPPlanoViagem", 0) == 0)
    path = "ApisulLog.Modelo.Filtro.SMPPlanoViagem";
  else if (name.rfind("RetornoMensagem", 0) == 0 || name.rfind("RetornoModelo", 0) == 0)
    path = "ApisulLog.Modelo.Retorno";
  else if (name.rfind("Retorno", 0) == 0 && has("PreSMP"))
    path = "ApisulLog.Negocio.Integracao.Modelo.Retorno";
  else if (name.rfind("Retorno", 0) == 0)
    path = "ApisulLog.Integracao.Modelo.Retorno";
  else if (name.rfind("PreSMP", 0) == 0)
    path = "ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP";
  else if (name.rfind("Busca", 0) == 0 || name.rfind("Cancela", 0) == 0 || name.rfind("Finaliza", 0) == 0 ||
           name.rfind("Reprograma", 0) == 0)
    path = "ApisulLog.Integracao.Modelo.Chamada";
  // This prefix followed by the .NET namespace is the default naming of data contracts, so the
  // paths above must keep their exact spelling and case.
  return "http://schemas.datacontract.org/2004/07/" + path;
}

// The port type goes last: its parameters take their namespaces from classes and arrays already
// registered under the same unit. Registered earlier, it would find none of them.
void RegisterISMP(const std::string& unit) {
  RegisterClassNames(unit, kClasses, ContractNamespace);
  RegisterArrays(unit, kArrays);
  RegisterPortType(unit, kISMP, kOperations);
}

}  // namespace

// Both units declare the same names, so each gets its own set of types. Lookups should name the
// unit, because without one Find returns whichever was registered first.
void RegisterRiskMonitoringProduction() { RegisterISMP("ApisulLogProd"); }
void RegisterRiskMonitoring() { RegisterISMP("ApisulLog"); }

}  // namespace soap
