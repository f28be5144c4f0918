// The registrations against the services' catalogs: port types, operation counts, classes,
// XML names, SOAP actions.
#include <gtest/gtest.h>

#include "soap/InvocationRegistry.h"
#include "soap/RemotableTypeRegistry.h"
#include "soap/SoapRegistration.h"
#include "soap/TransportManagementTypes.h"

namespace {

using soap::Invocations;
using soap::RemotableTypes;
using soap::TypeKind;

struct PortCount {
  const char* unit;
  const char* portType;
  size_t operations;
};

// The order of the rows matters, because the test below compares them by index with what
// PortTypes() returns. ISMP is listed under two units, so a name alone does not identify a port
// type. A new port type needs its row at the position where its unit registers.
constexpr PortCount kCatalog[] = {
    {"WSIntegracaoRavex", "SiviraFullWebServiceSoap", 27},
    {"WSIntegracaoRavex", "SiviraFullWebServiceHttpGet", 11},
    {"WSIntegracaoRavex", "SiviraFullWebServiceHttpPost", 11},
    {"WSIntegracaoSafeTrace", "LeitorCarnesWS", 1},
    {"InvoiceCareServices1", "InvoiceCareServicesSoap", 2},
    {"WSCargas", "ICargas", 101},
    {"WSNFe", "INFe", 34},
    {"WSCTe", "ICTe", 42},
    {"WSMDFe", "IMDFe", 11},
    {"WS_CEP", "ISDMCep", 9},
    {"WS_MDE", "ISDM", 9},
    {"U_RoterizacaoVisilogWS", "VisiLog_Rotas_PRO_WSSoap", 3},
    {"ApisulLogProd", "ISMP", 12},
    {"ApisulLog", "ISMP", 12},
    {"WS_PamCard", "WSTransacional", 1},
    {"U_AverbacaoSeguroATM", "ATMWebSvrPortType", 7},
};

// The registries keep their contents between calls, so tests that run in one process share them.
// SetUp registers again before each test, and the exact counts below hold only because repeated
// registration adds nothing.
class SoapRegistry : public ::testing::Test {
 protected:
  void SetUp() override { soap::RegisterAll(); }
};

TEST_F(SoapRegistry, KnowsEveryPortTypeWithItsOperationCount) {
  auto all = Invocations().PortTypes();
  // This has to be fatal: the loop runs to all.size() and uses the same index on kCatalog, so a
  // surplus port type would read past the end of the array.
  ASSERT_EQ(all.size(), std::size(kCatalog));
  for (size_t i = 0; i < all.size(); ++i) {
    // Registration runs in unit order.
    EXPECT_EQ(all[i]->unit, kCatalog[i].unit);
    EXPECT_EQ(all[i]->name, kCatalog[i].portType);
    EXPECT_EQ(all[i]->operations.size(), kCatalog[i].operations) << kCatalog[i].portType;
    // Each operation is counted by name within its own port type and must be found exactly once,
    // namely as itself. A duplicate would give 2 and would leave FindOperation, which takes only a
    // name, with two candidates.
    for (const auto& op : all[i]->operations)
      EXPECT_EQ(std::count_if(all[i]->operations.begin(), all[i]->operations.end(), [&](const auto& o) { return o.name == op.name; }), 1)
          << op.name;
  }
  // Both ISMP entries carry the same guid, so only the unit argument tells them apart in a lookup.
  EXPECT_EQ(Invocations().Find("ISMP", "ApisulLog")->guid, Invocations().Find("ISMP", "ApisulLogProd")->guid);
  EXPECT_NE(Invocations().Find("ICargas")->guid, Invocations().Find("INFe")->guid);
}

// SetUp has already registered everything, so the call here is at least the second. The
// transport-management types are then registered once more on their own, and their class count
// must stay at 586, the figure ClassesOfEachUnit expects for SGT.WebService.
TEST_F(SoapRegistry, SecondRegistrationChangesNothing) {
  soap::RegisterAll();
  soap::RegisterTransportManagementTypes();
  EXPECT_EQ(Invocations().PortTypes().size(), std::size(kCatalog));
  EXPECT_EQ(RemotableTypes().Count(soap::kTransportManagementUnit, TypeKind::Class), 586u);
}

TEST_F(SoapRegistry, ParametersInOrderWithTypesAndDirections) {
  const auto* cargas = Invocations().Find("ICargas");
  const auto* op = cargas->FindOperation("BuscarCargasPendentesIntegracao");
  ASSERT_TRUE(op);
  // The size is checked fatally before params is indexed. Positions are zero-based, so params[2]
  // is the third of the four parameters.
  ASSERT_EQ(op->params.size(), 4u);
  EXPECT_EQ(op->params[2].name, "codigoIntegracaoTipoOperacao");
  EXPECT_EQ(op->params[2].type, "string");
  EXPECT_EQ(op->returnType, "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2");
  EXPECT_EQ(op->returnName, "BuscarCargasPendentesIntegracaoResult");
  // The other operations take their parameters from the provider's description.
  EXPECT_FALSE(cargas->FindOperation("GerarEncaixeRetira")->paramsKnown);
  EXPECT_EQ(cargas->FindOperation("AdicionarCarga")->params[0].ns,
            "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga");

  // Output parameters sit in the same list as the inputs, at their place in the signature: of the
  // seven, index 4 goes both ways and index 6, the last, only comes back.
  const auto* getRecords = Invocations().Find("ISDMCep")->FindOperation("AS_GetRecords");
  ASSERT_EQ(getRecords->params.size(), 7u);
  EXPECT_EQ(getRecords->params[4].direction, soap::ParamDirection::InOut);
  EXPECT_EQ(getRecords->params[6].direction, soap::ParamDirection::Out);
  EXPECT_EQ(getRecords->params[6].name, "RecsOut");

  EXPECT_EQ(Invocations().Find("ATMWebSvrPortType")->FindOperation("averbaATM")->params.size(), 49u);
  const auto* httpGet = Invocations().Find("SiviraFullWebServiceHttpGet")->FindOperation("RetornarAnomalias");
  EXPECT_EQ(httpGet->params[3].type, "string");  // a Boolean in the SOAP binding
  EXPECT_EQ(httpGet->returnType, "ArrayOfAnomalia");
}

// Classes and arrays are separate kinds and are counted separately, so the 35 classes of
// WSIntegracaoRavex do not include its 16 arrays. ApisulLog and ApisulLogProd each hold 88 classes
// of their own, as a count covers one unit only.
TEST_F(SoapRegistry, ClassesOfEachUnit) {
  auto& reg = RemotableTypes();
  struct Row {
    const char* unit;
    size_t classes, arrays;
  } rows[] = {{"WSIntegracaoRavex", 35, 16}, {"WS_CEP", 1, 1},         {"WS_MDE", 1, 1},          {"WS_PamCard", 2, 1},
              {"ApisulLog", 88, 1},          {"ApisulLogProd", 88, 1}, {"SGT.WebService", 586, 7}};
  for (const auto& r : rows) {
    EXPECT_EQ(reg.Count(r.unit, TypeKind::Class), r.classes) << r.unit;
    EXPECT_EQ(reg.Count(r.unit, TypeKind::Array), r.arrays) << r.unit;
  }
  EXPECT_EQ(reg.Count("InvoiceCareServices1", TypeKind::SimpleAlias), 2u);
  // The item name is looked up by class and member, and it can differ from the member's own name:
  // the items of Table are called Table1.
  EXPECT_EQ(reg.ItemNameOf("sgrRetornaReservasCliente", "Table"), "Table1");
  EXPECT_EQ(reg.ItemNameOf("programacao", "destinatarios"), "DestinatarioProgramacao");
  EXPECT_EQ(reg.Find("TipoDocumentoRetorno")->kind, TypeKind::Enum);
  EXPECT_EQ(reg.Find("RetornoInsereSMP2", "ApisulLog")->ns, "http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno");
}

// The transport-management family registers each parameter with its type's data-contract namespace,
// looked up among the family's own classes.
TEST_F(SoapRegistry, TransportManagementParametersInTheirContractNamespaces) {
  const std::string root = "http://schemas.datacontract.org/2004/07/";
  // The namespace belongs to the parameter, not to the operation. IntegrarDadosNotasFiscais shows
  // this with two rows: parameter 0 is in the WebService.Carga namespace and parameter 1 in
  // Embarcador.NFe.
  struct Row {
    const char* portType;
    const char* op;
    size_t param;
    const char* ns;
  } rows[] = {
      {"INFe", "InformarNotasFiscaisPorNumeroControle", 0, "Dominio.ObjetosDeValor.Embarcador.NFe"},
      {"INFe", "InformarDadosContabeisNotaFiscal", 0, "Dominio.ObjetosDeValor.Embarcador.NFe"},
      {"INFe", "IntegrarDadosNotasFiscais", 1, "Dominio.ObjetosDeValor.Embarcador.NFe"},
      {"INFe", "IntegrarDadosNotasFiscais", 0, "Dominio.ObjetosDeValor.WebService.Carga"},
      {"INFe", "RemoverNotaFiscal", 0, "Dominio.ObjetosDeValor.WebService.Carga"},
      {"INFe", "IntegrarNotasFiscaisComAverbacaoeValePedagio", 2, "Dominio.ObjetosDeValor.Embarcador.Carga"},
      {"ICargas", "ConfirmarIntegracaoCarga", 0, "Dominio.ObjetosDeValor.WebService.Carga"},
      {"ICTe", "BuscarCTes", 0, "Dominio.ObjetosDeValor.WebService.Carga"},
      {"ICTe", "BuscarCTes", 1, "Dominio.ObjetosDeValor.Embarcador.Enumeradores"},
      {"ICTe", "GerarCCe", 0, "Dominio.ObjetosDeValor.WebService.CTe"},
      {"ICTe", "EnviarCTe", 0, "Dominio.ObjetosDeValor.Embarcador.CTe"},
      {"ICTe", "IntegrarCTesAnteriores", 1, "Dominio.ObjetosDeValor.Embarcador.CTe"},
      {"IMDFe", "SolicitarEmissaoMDFe", 0, "Dominio.ObjetosDeValor.WebService.MDFe"},
      {"IMDFe", "AtualizarSituacaoMDFeAquaviario", 1, "Dominio.Enumeradores"},
  };
  for (const auto& r : rows) {
    const auto* op = Invocations().Find(r.portType)->FindOperation(r.op);
    ASSERT_TRUE(op) << r.op;
    // A parameter index beyond the list ends the whole test here, before the next line would read
    // out of bounds, so the remaining rows go unchecked.
    ASSERT_LT(r.param, op->params.size()) << r.op;
    EXPECT_EQ(op->params[r.param].ns, root + r.ns) << r.op << " " << op->params[r.param].name;
  }
  // Arrays of simple values stay in the serialisation-arrays namespace.
  EXPECT_EQ(Invocations().Find("ICargas")->FindOperation("AgruparCargas")->params[0].ns,
            "http://schemas.microsoft.com/2003/10/Serialization/Arrays");
}

// A final digit is not always a suffix. Carga3 becomes Carga, but ArrayOfTable1 and
// PaginacaoOfProtocolosoGuvdyq5 keep theirs, and PaginacaoOfProtocolosoGuvdyq52 loses just the 2.
// Stripping all trailing digits would break those last three rows.
TEST_F(SoapRegistry, XmlNamesFollowTheSuffixRule) {
  struct Row {
    const char* unit;
    const char* name;
    const char* xml;
  } rows[] = {
      {"WSIntegracaoRavex", "Retorno2", "Retorno"},
      {"WSIntegracaoRavex", "Retorno", "Retorno"},
      {"WSIntegracaoRavex", "StatusVeiculo2", "StatusVeiculo"},
      {"WSIntegracaoRavex", "ArrayOfAnomalia2", "ArrayOfAnomalia"},
      {"WSIntegracaoRavex", "ArrayOfTable1", "ArrayOfTable1"},
      {"SGT.WebService", "Carga3", "Carga"},
      {"SGT.WebService", "Protocolos4", "Protocolos"},
      {"SGT.WebService", "RetornoOfboolean2", "RetornoOfboolean"},
      {"SGT.WebService", "PaginacaoOfProtocolosoGuvdyq5", "PaginacaoOfProtocolosoGuvdyq5"},
      {"SGT.WebService", "PaginacaoOfProtocolosoGuvdyq52", "PaginacaoOfProtocolosoGuvdyq5"},
      {"SGT.WebService", "UnidadeMedida3", "UnidadeMedida"},
      {"ApisulLog", "SMPModeloIntegracao2", "SMPModeloIntegracao"},
  };
  for (const auto& r : rows) {
    const auto* t = RemotableTypes().Find(r.name, r.unit);
    ASSERT_TRUE(t) << r.name;
    EXPECT_EQ(t->xmlName, r.xml) << r.name;
  }
  // The suffix is absent from the item name as well: ArrayOfAnomalia2 holds items called Anomalia.
  const auto* anomalias = RemotableTypes().Find("ArrayOfAnomalia2", "WSIntegracaoRavex");
  EXPECT_EQ(anomalias->kind, TypeKind::Array);
  EXPECT_EQ(anomalias->itemName, "Anomalia");
}

TEST_F(SoapRegistry, SoapActionsFromTheirPatterns) {
  struct Row {
    const char* portType;
    const char* op;
    const char* action;
  } rows[] = {
      {"ICargas", "AdicionarCarga", "http://tempuri.org/ICargas/AdicionarCarga"},
      {"IMDFe", "BuscarMDFes", "http://tempuri.org/IMDFe/BuscarMDFes"},
      {"ISMP", "InsereSMP", "http://tempuri.org/ISMP/InsereSMP"},
      {"InvoiceCareServicesSoap", "ObterDadosNFe", "http://tempuri.org/ObterDadosNFe"},
      {"VisiLog_Rotas_PRO_WSSoap", "getRotas", "http://tempuri.org/getRotas"},
      {"ISDMCep", "ConsultaCep", "urn:U_SDM-ISDMCep#ConsultaCep"},
      {"ISDM", "XmlArmazenado", "urn:U_SDM-ISDM#XmlArmazenado"},
      {"ATMWebSvrPortType", "averbaCTe", "urn:ATMWebSvr#averbaCTe"},
      {"WSTransacional", "execute", ""},
      {"LeitorCarnesWS", "xml", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(Invocations().Find(r.portType)->SoapActionOf(r.op), r.action) << r.portType;

  // This must come before SetProviderHost, since the namespace of this port type stays unresolved
  // until its unit has a host.
  EXPECT_FALSE(Invocations().Find("SiviraFullWebServiceSoap")->NamespaceResolved());
  // The host is set for a unit and read back through its port type. It ends in a slash, and the
  // expected namespace has a single slash before sivirafull. The action is that namespace, another
  // slash and the operation name.
  Invocations().SetProviderHost("WSIntegracaoRavex", "https://ravex.example.com.br/");
  const auto* ravex = Invocations().Find("SiviraFullWebServiceSoap");
  EXPECT_EQ(ravex->ns, "https://ravex.example.com.br/sivirafull/Service.asmx");
  EXPECT_EQ(ravex->SoapActionOf("Autenticar"), "https://ravex.example.com.br/sivirafull/Service.asmx/Autenticar");
  EXPECT_EQ(Invocations().Find("ATMWebSvrPortType")->encoding, "ISO-8859-1");
}

}  // namespace
