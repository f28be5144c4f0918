// Calls over a loopback SOAP server answering canned envelopes.
#include <gtest/gtest.h>
#include <httplib.h>
#include <pugixml.hpp>

#include <cstring>

#include "soap/CargoInsuranceClient.h"
#include "soap/InvocationRegistry.h"
#include "soap/PaymentCardClient.h"
#include "soap/PostalCodeClient.h"
#include "soap/ReceivedInvoiceClient.h"
#include "soap/RouteMonitoringClient.h"
#include "soap/SoapClient.h"
#include "soap/SoapRegistration.h"
#include "support/SoapServer.h"

namespace {

using testsupport::SoapServer;
using Seen = SoapServer::Seen;

// Only the address is set; the other options keep their defaults. The server has to stay alive
// while a client made with these options makes its calls.
soap::ClientOptions Options(const SoapServer& server) { return {.url = server.Url()}; }
std::string Envelope(const std::string& body) { return testsupport::SoapEnvelope(body); }

// Turns "ns2:execute" into "execute", and returns a name without a prefix whole. The writer is
// free to choose prefixes, so the tests compare the local name and the namespace separately.
std::string LocalName(const char* qname) {
  const char* colon = std::strchr(qname, ':');
  return colon ? colon + 1 : qname;
}

// The first element of the request's SOAP body, with the namespace its prefix stands for.
pugi::xml_node Operation(const pugi::xml_document& doc) { return doc.document_element().first_child().first_child(); }
// Resolves the element's prefix as an XML parser would: "NS1:x" looks for xmlns:NS1, a name
// without a prefix for plain xmlns. The result is empty when no declaration is found.
std::string NamespaceOf(pugi::xml_node el) {
  std::string name = el.name();
  auto colon = name.find(':');
  std::string attr = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
  // The search starts at the element itself, which may declare its own prefix, and climbs; the
  // nearest declaration wins.
  for (auto n = el; n; n = n.parent())
    if (auto a = n.attribute(attr.c_str())) return a.value();
  return {};
}
// Finds the first direct child with this local name, whatever its prefix. Without a match it
// returns an empty node, which pugixml lets callers query further, so nested Child calls end in
// empty text and not in a crash.
pugi::xml_node Child(pugi::xml_node el, const std::string& local) {
  for (auto c : el.children())
    if (LocalName(c.name()) == local) return c;
  return {};
}

// Before each test the bindings are registered and two provider hosts are set. Tests that share a
// process therefore register repeatedly, which RegisterAll has to bear.
class SoapCall : public ::testing::Test {
 protected:
  void SetUp() override {
    soap::RegisterAll();
    // The namespaces the tests expect for these two providers start with the hosts given here, so
    // the hosts must be set before a client is used.
    soap::Invocations().SetProviderHost("WS_PamCard", "http://webservice.cartao.example");
    soap::Invocations().SetProviderHost("WSIntegracaoRavex", "http://ravex.example");
  }
};

TEST_F(SoapCall, DocumentLiteralRequestAndTypedAnswer) {
  // The second field of the answer has a key but no value element; the checks at the end tell that
  // apart from a value that is present.
  SoapServer server(Envelope(R"(<ns2:executeResponse xmlns:ns2="http://webservice.cartao.example"><return>)"
                             R"(<fields><key>mensagem.codigo</key><value>0</value></fields>)"
                             R"(<fields><key>mensagem.descricao</key></fields></return></ns2:executeResponse>)"));
  soap::RequestTO req;
  req.Setcontext("FindCard");
  std::vector<std::unique_ptr<soap::FieldTO>> fields;
  fields.push_back(std::make_unique<soap::FieldTO>());
  fields.back()->Setkey("viagem.cartao.numero");
  fields.back()->Setvalue("4321");
  fields.push_back(std::make_unique<soap::FieldTO>());
  fields.back()->Setkey("viagem.contratante.documento.numero");  // value never assigned
  req.Setfields(std::move(fields));

  auto answer = soap::PaymentCardClient(Options(server)).Execute(req);

  Seen seen = server.Last();
  // The header is sent even though this operation has no action: its value is a pair of quotes
  // with nothing between them.
  EXPECT_EQ(seen.soapAction, "\"\"");
  EXPECT_EQ(seen.contentType, "text/xml; charset=utf-8");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(seen.body.c_str()));
  auto op = Operation(doc);
  EXPECT_EQ(LocalName(op.name()), "execute");
  EXPECT_EQ(NamespaceOf(op), "http://webservice.cartao.example");
  auto arg0 = op.child("arg0");  // unqualified, as the provider's schema wants
  ASSERT_TRUE(arg0);
  EXPECT_STREQ(arg0.child("context").text().get(), "FindCard");
  std::vector<pugi::xml_node> sent;
  for (auto f : arg0.children("fields")) sent.push_back(f);
  // An assertion, because the checks below index both entries.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_STREQ(sent[0].child("value").text().get(), "4321");
  EXPECT_STREQ(sent[1].child("key").text().get(), "viagem.contratante.documento.numero");
  EXPECT_FALSE(sent[1].child("value")) << "an optional element never assigned is left out";

  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0]->key(), "mensagem.codigo");
  // value_Specified tells an element that was there from one that was not; the text alone would
  // not show the difference.
  EXPECT_EQ(answer[0]->value(), "0");
  EXPECT_TRUE(answer[0]->value_Specified());
  EXPECT_EQ(answer[1]->key(), "mensagem.descricao");
  EXPECT_FALSE(answer[1]->value_Specified());
}

TEST_F(SoapCall, DataContractCallWithGenericAnswer) {
  // The answer's members carry the prefix a of their data contract, while the elements around them
  // are in the service's namespace. The reader has to find the members by name all the same.
  SoapServer server(Envelope(R"(<AgruparCargasResponse xmlns="http://tempuri.org/"><AgruparCargasResult )"
                             R"(xmlns:a="http://schemas.datacontract.org/2004/07/SGT.WebService"><a:CodigoMensagem>200</a:CodigoMensagem>)"
                             R"(<a:Mensagem>ok</a:Mensagem><a:Objeto>77</a:Objeto><a:Status>true</a:Status></AgruparCargasResult>)"
                             R"(</AgruparCargasResponse>)"));
  soap::SoapClient client("ICargas", Options(server));
  std::vector<soap::Value> ids;
  ids.push_back(soap::Value::Int(10));
  ids.push_back(soap::Value::Int(11));
  // The argument is given by position only; its element name, ProtocoloCargas, has to come from
  // the registered operation.
  auto res = client.Call("AgruparCargas", soap::Value::Array(std::move(ids)));

  Seen seen = server.Last();
  // The action is put together from the service's namespace, the port type and the operation.
  EXPECT_EQ(seen.soapAction, "\"http://tempuri.org/ICargas/AgruparCargas\"");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(seen.body.c_str()));
  auto op = Operation(doc);
  EXPECT_EQ(NamespaceOf(op), "http://tempuri.org/");
  auto list = Child(op, "ProtocoloCargas");
  ASSERT_TRUE(list);
  EXPECT_EQ(NamespaceOf(list), "http://tempuri.org/");
  auto first = list.first_child();
  // Two namespaces meet here: the list element belongs to the service, but its items are named
  // after their type, int, and belong to the serializer's array namespace.
  EXPECT_EQ(LocalName(first.name()), "int");
  EXPECT_EQ(NamespaceOf(first), "http://schemas.microsoft.com/2003/10/Serialization/Arrays");
  EXPECT_STREQ(first.text().get(), "10");
  EXPECT_STREQ(first.next_sibling().text().get(), "11");

  // RetornoOfint2 is registered by name only: its members come back in a generic object.
  const auto* ret = dynamic_cast<const soap::GenericRemotable*>(res.result.AsObject());
  ASSERT_TRUE(ret);
  EXPECT_EQ(ret->ClassName(), "RetornoOfint2");
  // The canned answer carries no xsi:type, so the text 77 is turned into a number only when it is
  // asked for as one.
  EXPECT_EQ(ret->Get("Objeto")->AsInteger(), 77);
  EXPECT_TRUE(ret->Get("Status")->AsBoolean());
  EXPECT_EQ(ret->Get("Mensagem")->AsString(), "ok");
}

// One operation of each transport-management port type: the parameter element is in the service's
// namespace, the members of its object (and the items of its array) in the type's data contract.
TEST_F(SoapCall, TransportManagementMembersInTheirContractNamespaces) {
  // The ns column of the table holds only the end of each contract's namespace; this is the part
  // they share.
  const std::string root = "http://schemas.datacontract.org/2004/07/";
  struct Row {
    const char* portType;
    const char* op;
    const char* param;
    const char* className;
    const char* item;  // non-empty: the parameter is a list, its items named so
    const char* member;
    const char* ns;
  } rows[] = {
      {"ICargas", "ConfirmarIntegracaoCarga", "protocolo", "Protocolos4", "", "protocoloIntegracaoCarga",
       "Dominio.ObjetosDeValor.WebService.Carga"},
      {"INFe", "InformarDadosContabeisNotaFiscal", "notasFiscais", "NotaFiscal2", "NotaFiscal", "Chave",
       "Dominio.ObjetosDeValor.Embarcador.NFe"},
      {"ICTe", "GerarCCe", "camposCCe", "CamposCCe2", "", "Observacao", "Dominio.ObjetosDeValor.WebService.CTe"},
      {"IMDFe", "SolicitarEmissaoMDFe", "mdfeManual", "MDFeManual2", "", "Observacao", "Dominio.ObjetosDeValor.WebService.MDFe"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.op);
    const std::string op = r.op;
    // The canned answer follows the operation's name, for instance GerarCCeResponse around
    // GerarCCeResult, so that each row of the table gets a result its operation can read.
    SoapServer server(Envelope("<" + op + R"(Response xmlns="http://tempuri.org/"><)" + op + "Result><Status>true</Status></" + op +
                               "Result></" + op + "Response>"));
    // The object is generic and gets its class name as text, so the namespace of its member must
    // be found through that name.
    auto obj = std::make_unique<soap::GenericRemotable>(r.className);
    obj->Set(r.member, soap::Value::Text("7"));
    soap::Value arg = soap::Value::Object(std::move(obj));
    // For a list parameter the object becomes the only item of an array; otherwise it is the
    // argument itself. Only INFe takes the first way.
    if (*r.item) {
      std::vector<soap::Value> items;
      items.push_back(std::move(arg));
      arg = soap::Value::Array(std::move(items));
    }
    std::vector<soap::NamedValue> args;
    args.push_back({r.param, std::move(arg)});
    soap::SoapClient(r.portType, Options(server)).InvokeNamed(op, std::move(args));

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(server.Last().body.c_str()));
    auto param = Child(Operation(doc), r.param);
    ASSERT_TRUE(param);
    EXPECT_EQ(NamespaceOf(param), "http://tempuri.org/");
    // holder is the element that directly contains the member: the parameter itself, or the first
    // item when the parameter is a list.
    auto holder = param;
    if (*r.item) {
      holder = param.first_child();
      EXPECT_EQ(LocalName(holder.name()), r.item);
      EXPECT_EQ(NamespaceOf(holder), root + r.ns);
    }
    auto member = Child(holder, r.member);
    ASSERT_TRUE(member);
    // The parameter was in the service's namespace, yet what is inside it must be in the
    // contract's. Checking only one of the two would let a request through that uses a single
    // namespace all the way down.
    EXPECT_EQ(NamespaceOf(member), root + r.ns);
    EXPECT_STREQ(member.text().get(), "7");
  }
}

TEST_F(SoapCall, OperationWithParametersOfTheProviderTakesNamedArguments) {
  SoapServer server(Envelope(R"(<BuscarCargaResponse xmlns="http://tempuri.org/"><BuscarCargaResult><Status>false</Status>)"
                             R"(</BuscarCargaResult></BuscarCargaResponse>)"));
  soap::SoapClient client("ICargas", Options(server));
  // The positional form is refused for this operation, even with a single argument. InvokeNamed
  // takes the element's name from the caller, so the value 5 arrives as protocolo.
  EXPECT_THROW(client.Call("BuscarCarga", 1), soap::SoapError);
  std::vector<soap::NamedValue> args;
  args.push_back({"protocolo", soap::Value::Int(5)});
  auto res = client.InvokeNamed("BuscarCarga", std::move(args));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(server.Last().body.c_str()));
  EXPECT_STREQ(Child(Operation(doc), "protocolo").text().get(), "5");
  EXPECT_FALSE(static_cast<const soap::GenericRemotable*>(res.result.AsObject())->Get("Status")->AsBoolean());
}

TEST_F(SoapCall, RpcRequestAndEncodedArrayAnswer) {
  // The array announces two items, and the second holds nothing but a cep. The members it lacks
  // must read as empty text and not fail the call.
  SoapServer server(Envelope(
      R"(<NS1:ConsultaCepResponse xmlns:NS1="urn:U_SDM-ISDMCep" xmlns:NS2="urn:ActionWebService">)"
      R"(<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:CepStruct[2]">)"
      R"(<item xsi:type="NS2:CepStruct"><cod_munic xsi:type="xsd:string">4205407</cod_munic><cep xsi:type="xsd:string">88000000</cep>)"
      R"(<endereco xsi:type="xsd:string">Rua São José</endereco><uf xsi:type="xsd:string">SC</uf>)"
      R"(<nome_munic xsi:type="xsd:string">Florianópolis</nome_munic><bairro xsi:type="xsd:string">Centro</bairro></item>)"
      R"(<item xsi:type="NS2:CepStruct"><cep xsi:type="xsd:string">88000001</cep></item></return></NS1:ConsultaCepResponse>)"));
  auto ceps = soap::PostalCodeClient(Options(server)).ConsultaCep("hash", "88000000", "info");

  Seen seen = server.Last();
  EXPECT_EQ(seen.soapAction, "\"urn:U_SDM-ISDMCep#ConsultaCep\"");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(seen.body.c_str()));
  auto op = Operation(doc);
  EXPECT_EQ(LocalName(op.name()), "ConsultaCep");
  EXPECT_EQ(NamespaceOf(op), "urn:U_SDM-ISDMCep");
  // The attribute is looked up with its prefix spelled out, so this check also depends on the
  // envelope using the prefix SOAP-ENV.
  EXPECT_STREQ(op.attribute("SOAP-ENV:encodingStyle").value(), "http://schemas.xmlsoap.org/soap/encoding/");
  // RPC parameters are plain elements without a prefix, expected in exactly this order and each
  // marked with its type.
  const char* names[] = {"pHashAut", "cep", "pInfo"};
  size_t i = 0;
  for (auto p : op.children()) {
    // Stops the test at a fourth parameter, before names is read past its end; the count after the
    // loop catches a missing one.
    ASSERT_LT(i, 3u);
    EXPECT_STREQ(p.name(), names[i++]);
    EXPECT_STREQ(p.attribute("xsi:type").value(), "xsd:string");
  }
  EXPECT_EQ(i, 3u);

  ASSERT_EQ(ceps.size(), 2u);
  EXPECT_EQ(ceps[0]->endereco(), "Rua São José");
  EXPECT_EQ(ceps[0]->nome_munic(), "Florianópolis");
  EXPECT_EQ(ceps[1]->cep(), "88000001");
  EXPECT_EQ(ceps[1]->uf(), "");
}

TEST_F(SoapCall, RpcInOutAndOutParametersComeBackByName) {
  // The answer gives its out values in a different order from the request's parameters, so they
  // have to be matched by name.
  SoapServer server(Envelope(R"(<NS1:AS_GetRecordsResponse xmlns:NS1="urn:U_SDM-ISDMCep"><return xsi:type="xsd:string">pacote</return>)"
                             R"(<Params xsi:type="xsd:string">p2</Params><OwnerData xsi:type="xsd:int">3</OwnerData>)"
                             R"(<RecsOut xsi:type="xsd:int">42</RecsOut></NS1:AS_GetRecordsResponse>)"));
  soap::SoapClient cep("ISDMCep", Options(server));
  // RecsOut takes no place among the arguments, as it only comes back. The last two values are
  // Params, sent as "p1", and OwnerData, sent as a null.
  auto res = cep.Call("AS_GetRecords", soap::Value::Wide("prov"), -1, 0, soap::Value::Wide("select"),
                      soap::Value::Text("p1", soap::XsType::Variant), soap::Value());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(server.Last().body.c_str()));
  auto op = Operation(doc);
  EXPECT_STREQ(op.child("Params").text().get(), "p1");
  // A null argument is still sent, as an element marked nil; only a pure out parameter is left out
  // of the request.
  EXPECT_STREQ(op.child("OwnerData").attribute("xsi:nil").value(), "true");
  EXPECT_FALSE(op.child("RecsOut")) << "an out parameter is not sent";
  EXPECT_EQ(res.result.AsString(), "pacote");
  // Out gives a pointer, so its presence is asserted before it is used.
  ASSERT_TRUE(res.Out("RecsOut"));
  EXPECT_EQ(res.Out("RecsOut")->AsInteger(), 42);
  // Both in-out parameters come back changed: OwnerData went out as a null and returns as 3,
  // Params went out as "p1" and returns as "p2".
  EXPECT_EQ(res.Out("OwnerData")->AsInteger(), 3);
  EXPECT_EQ(res.Out("Params")->AsString(), "p2");
}

TEST_F(SoapCall, RpcInLatin1) {
  // Envelope starts with its own UTF-8 declaration. substr cuts off exactly that many characters
  // and an ISO-8859-1 declaration takes its place, so this depends on the wording of the helper's
  // first line. The bytes E7 and E3 are ç and ã in Latin-1; they stand in an ordinary literal
  // because a raw one does not interpret escapes.
  std::string answer = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                       Envelope(R"(<NS1:averbaCTeResponse xmlns:NS1="urn:ATMWebSvr"><return xsi:type="xsd:string">Averba)"
                                "\xE7\xE3o registrada</return></NS1:averbaCTeResponse>")
                           .substr(std::strlen("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
  SoapServer server(answer, 200, "text/xml; charset=ISO-8859-1");
  std::string result = soap::CargoInsuranceClient(Options(server)).AverbaCTe("usuario", "senha", "cod", "<CTe>Conceição</CTe>");

  Seen seen = server.Last();
  // The request's charset must be announced both in the header and in the XML declaration, and the
  // two must agree with the bytes of the body.
  EXPECT_EQ(seen.contentType, "text/xml; charset=ISO-8859-1");
  EXPECT_EQ(seen.soapAction, "\"urn:ATMWebSvr#averbaCTe\"");
  EXPECT_NE(seen.body.find("encoding=\"ISO-8859-1\""), std::string::npos);
  EXPECT_NE(seen.body.find("Concei\xE7\xE3o"), std::string::npos) << "text travels in Latin-1";
  // C3 A7 is how UTF-8 writes ç; finding it would mean that the text was sent without being
  // converted.
  EXPECT_EQ(seen.body.find("Concei\xC3\xA7"), std::string::npos);
  // The answer is converted the other way, so callers see UTF-8 whatever the service speaks.
  EXPECT_EQ(result, "Averbação registrada");
}

TEST_F(SoapCall, FaultsAndHttpErrorsRaise) {
  const std::string fault = Envelope(
      R"(<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Token inválido</faultstring><detail><codigo>17</codigo></detail></soap:Fault>)");
  // A fault must raise the same exception with either status: some services send it with 200, so
  // the body has to be examined even when HTTP reports success.
  for (int status : {500, 200}) {
    SoapServer server(fault, status);
    try {
      soap::SoapClient("ISDM", Options(server)).Call("XmlArmazenado", soap::Value::Wide("g"), soap::Value::Wide("k"));
      ADD_FAILURE() << "no exception for status " << status;
    } catch (const soap::SoapFault& e) {
      EXPECT_EQ(e.FaultCode(), "soap:Server");
      EXPECT_STREQ(e.what(), "Token inválido");
      // The detail is kept as the XML found inside the element, not as its bare text.
      EXPECT_EQ(e.FaultDetail(), "<codigo>17</codigo>");
    }
  }
  // An error status without an envelope has no fault to report, so the exception carries the
  // status instead.
  SoapServer notFound("<html>nada</html>", 404, "text/html");
  try {
    soap::SoapClient("ISDM", Options(notFound)).Call("XmlArmazenado", soap::Value::Wide("g"), soap::Value::Wide("k"));
    ADD_FAILURE() << "no exception for 404";
  } catch (const soap::SoapHttpError& e) {
    EXPECT_EQ(e.StatusCode(), 404);
  }
  // Success with a body that is not SOAP must raise too, or the caller would take an empty result
  // for an answer.
  SoapServer notSoap("<html>ok</html>", 200, "text/html");
  EXPECT_THROW(soap::SoapClient("ISDM", Options(notSoap)).Call("XmlArmazenado", soap::Value::Wide("g"), soap::Value::Wide("k")),
               soap::SoapError);
}

// An RPC/encoded answer may write a value once, at body level, and point at it with href="#id".
TEST_F(SoapCall, RpcMultiReferencesReadAsIfWrittenInline) {
  // An NFeStruct written as `element`, with an id when it stands at body level; its cnpj is referenced.
  auto nfe = [](const char* element, const char* id, const char* chave, int nnf) {
    const std::string e = element;
    // The id attribute is written only when one is given. The cnpj is always a reference, so even
    // the "inline" case has one to resolve, and each answer built with nfe must supply the shared
    // cnpj element.
    return "<" + e + R"( xsi:type="NS2:NFeStruct")" + (*id ? std::string(" id=\"") + id + "\"" : "") + R"(><chave xsi:type="xsd:string">)" +
           chave + R"(</chave><nnf xsi:type="xsd:int">)" + std::to_string(nnf) + R"(</nnf><cnpj href="#cnpj"/></)" + e + ">";
  };
  const std::string cnpj = R"(<cnpj id="cnpj" xsi:type="xsd:string">12345678000195</cnpj>)";
  // bodyLevel goes after the response element, as its sibling in the SOAP body, which is where the
  // referenced values stand.
  auto answer = [](const std::string& ret, const std::string& bodyLevel) {
    return Envelope(R"(<NS1:ConsultaNotasDestinadasResponse xmlns:NS1="urn:U_SDM-ISDM" xmlns:NS2="urn:U_SDM" )"
                    R"(SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">)" +
                    ret + "</NS1:ConsultaNotasDestinadasResponse>" + bodyLevel);
  };
  // Leaves the return element open; each case adds its items and closes it.
  const std::string arrayOpen = R"(<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:NFeStruct[2]">)";
  struct Case {
    const char* name;
    std::string answer;
    // The pairs are chave and nnf, in the order the array refers to them and not the order of the
    // values in the body: the nested case refers to #2 before #1 and so expects B first. In the
    // shared case one value must be given twice.
    std::vector<std::pair<std::string, int>> expected;
  } cases[] = {
      {"inline", answer(arrayOpen + nfe("item", "", "A", 1) + nfe("item", "", "B", 2) + "</return>", cnpj), {{"A", 1}, {"B", 2}}},
      {"items at body level",
       answer(arrayOpen + R"(<item href="#1"/><item href="#2"/></return>)",
              nfe("NFeStruct", "1", "A", 1) + nfe("NFeStruct", "2", "B", 2) + cnpj),
       {{"A", 1}, {"B", 2}}},
      {"nested: the array itself referenced, its items too",
       answer(R"(<return href="#lista"/>)", R"(<SOAP-ENC:Array id="lista" SOAP-ENC:arrayType="NS2:NFeStruct[2]">)"
                                            R"(<item href="#2"/><item href="#1"/></SOAP-ENC:Array>)" +
                                                nfe("NFeStruct", "1", "A", 1) + nfe("NFeStruct", "2", "B", 2) + cnpj),
       {{"B", 2}, {"A", 1}}},
      {"shared: one value referenced twice",
       answer(arrayOpen + R"(<item href="#1"/><item href="#1"/></return>)", nfe("NFeStruct", "1", "A", 7) + cnpj),
       {{"A", 7}, {"A", 7}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SoapServer server(c.answer);
    const auto notas = soap::ReceivedInvoiceClient(Options(server)).ConsultaNotasDestinadas("g", "c", "d1", "d2", 10, "");
    std::vector<std::pair<std::string, int>> got;
    for (const auto& n : notas) {
      got.emplace_back(n->chave(), n->nnf());
      EXPECT_EQ(n->cnpj(), "12345678000195") << "a member referenced from inside a referenced value";
    }
    EXPECT_EQ(got, c.expected);
  }

  // Answers whose references cannot be resolved. The error must name the id in question, so that a
  // faulty answer can be traced.
  struct Broken {
    const char* name;
    std::string answer;
    const char* message;
  } broken[] = {
      {"missing id", answer(arrayOpen + R"(<item href="#1"/><item href="#9"/></return>)", nfe("NFeStruct", "1", "A", 1) + cnpj), "#9"},
      {"an array that contains itself",
       answer(R"(<return href="#laco"/>)", R"(<SOAP-ENC:Array id="laco" SOAP-ENC:arrayType="NS2:NFeStruct[1]"><item href="#laco"/>)"
                                           R"(</SOAP-ENC:Array>)"),
       "#laco"},
      {"a member that points at its own value",
       answer(arrayOpen + R"(<item href="#1"/></return>)", R"(<NFeStruct id="1"><chave href="#1"/></NFeStruct>)"), "#1"},
  };
  for (const auto& b : broken) {
    SCOPED_TRACE(b.name);
    SoapServer server(b.answer);
    try {
      soap::ReceivedInvoiceClient(Options(server)).ConsultaNotasDestinadas("g", "c", "d1", "d2", 10, "");
      ADD_FAILURE() << "no error";
    } catch (const soap::SoapError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(SoapCall, FaultsOfBothSoapVersionsKeepCodeTextAndDetail) {
  // Both answers say the same thing in the two layouts. SOAP 1.1 has faultcode, faultstring and
  // detail; SOAP 1.2 nests the code in Code/Value and the text in Reason/Text.
  struct Case {
    const char* name;
    std::string answer;
  } cases[] = {
      {"SOAP 1.1", Envelope(R"(<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Token inválido</faultstring>)"
                            R"(<detail><codigo>17</codigo></detail></soap:Fault>)")},
      {"SOAP 1.2", R"(<?xml version="1.0"?><env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope"><env:Body><env:Fault>)"
                   R"(<env:Code><env:Value>env:Receiver</env:Value><env:Subcode><env:Value>m:Token</env:Value></env:Subcode></env:Code>)"
                   R"(<env:Reason><env:Text xml:lang="pt-BR">Token inválido</env:Text></env:Reason>)"
                   R"(<env:Detail><codigo>17</codigo></env:Detail></env:Fault></env:Body></env:Envelope>)"},
  };
  // Matched to cases by index. For SOAP 1.2 the outer code is expected, not the m:Token of the
  // Subcode.
  const char* codes[] = {"soap:Server", "env:Receiver"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    SoapServer server(cases[i].answer, 500);
    try {
      soap::SoapClient("ISDM", Options(server)).Call("XmlArmazenado", soap::Value::Wide("g"), soap::Value::Wide("k"));
      ADD_FAILURE() << "no fault";
    } catch (const soap::SoapFault& e) {
      EXPECT_EQ(e.FaultCode(), codes[i]);
      EXPECT_STREQ(e.what(), "Token inválido");
      EXPECT_EQ(e.FaultDetail(), "<codigo>17</codigo>");
    }
  }
}

// Numbers, flags and dates are collapsed as XML Schema says: blanks around them do not count.
TEST_F(SoapCall, TypedMembersAroundBlanks) {
  struct Case {
    const char* id;
    int expected;  // -1: the answer is refused
  } cases[] = {{"5", 5}, {" 5 ", 5}, {"\n\t 42\r\n", 42}, {"5 6", -1}, {" ", -1}};
  // Only the blanks around a number are dropped. "5 6" keeps the one in the middle and " "
  // collapses to nothing, so neither is a number and the call must throw, not return 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    SoapServer server(Envelope(R"(<AutenticarResponse xmlns="http://ravex.example/sivirafull/Service.asmx"><AutenticarResult><Id>)" +
                               std::string(c.id) + "</Id><Mensagem> ok </Mensagem></AutenticarResult></AutenticarResponse>"));
    soap::RouteMonitoringClient client(Options(server));
    if (c.expected < 0) {
      EXPECT_THROW(client.Autenticar("l", "s"), soap::SoapError);
      continue;
    }
    auto ret = client.Autenticar("l", "s");
    // The result object may be missing, so it is checked before its members are read.
    ASSERT_TRUE(ret);
    EXPECT_EQ(ret->Id(), c.expected);
    EXPECT_EQ(ret->Mensagem(), " ok ") << "strings keep their blanks";
  }
  // The same rule for a plain RPC result, here an unsigned byte with a blank on either side.
  SoapServer rpc(Envelope(R"(<NS1:XmlArmazenadoResponse xmlns:NS1="urn:U_SDM-ISDM"><return xsi:type="xsd:unsignedByte"> 1 </return>)"
                          R"(</NS1:XmlArmazenadoResponse>)"));
  EXPECT_EQ(soap::ReceivedInvoiceClient(Options(rpc)).XmlArmazenado("g", "k"), 1);
}

TEST_F(SoapCall, DateTimesKeepTheirMilliseconds) {
  // The fraction appears only when there are milliseconds, and then always with three digits: 7
  // becomes ".007", as ".7" would mean 700, and 250 keeps its last zero.
  struct Case {
    QTime time;
    const char* text;
  } cases[] = {{QTime(8, 0), "2024-05-01T08:00:00Z"},
               {QTime(8, 0, 0, 250), "2024-05-01T08:00:00.250Z"},
               {QTime(23, 59, 59, 999), "2024-05-01T23:59:59.999Z"},
               {QTime(8, 0, 0, 7), "2024-05-01T08:00:00.007Z"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The result element is empty on purpose; only the request matters here, and the call must
    // still go through.
    SoapServer server(Envelope(R"(<sgrAdicionarProgramacaoResponse xmlns="http://ravex.example/sivirafull/Service.asmx">)"
                               R"(<sgrAdicionarProgramacaoResult/></sgrAdicionarProgramacaoResponse>)"));
    soap::Programacao prog;
    // The time is given in UTC, so the hour is written unchanged and followed by Z.
    prog.SetdtConfirmacao(soap::XsDateTime::FromDateTime(QDateTime(QDate(2024, 5, 1), c.time, Qt::UTC)));
    soap::RouteMonitoringClient(Options(server)).AdicionarProgramacao("l", "s", "cnpj", 7, prog);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(server.Last().body.c_str()));
    EXPECT_STREQ(Child(Child(Operation(doc), "programacao"), "dtConfirmacao").text().get(), c.text);
  }
}

TEST_F(SoapCall, CallerMistakesAreRefusedBeforeSending) {
  // The answer is never meant to be used: the server is here only to show, at the end, that
  // nothing reached it.
  SoapServer server(Envelope("<x/>"));
  soap::SoapClient cep("ISDMCep", Options(server));
  EXPECT_THROW(cep.Call("ConsultaCep", "a", "b"), soap::SoapError);  // one argument short
  EXPECT_THROW(cep.Call("Inexistente"), soap::SoapError);            // no such operation
  soap::RequestTO req;
  // An argument of the wrong kind must be refused too, even when the number of arguments is right.
  EXPECT_THROW(cep.Call("ConsultaCep", req, "b", "c"), soap::SoapError);  // object for a text
  // An unregistered port type already fails in the constructor, before any operation is named.
  EXPECT_THROW(soap::SoapClient("NaoRegistrado", Options(server)), soap::SoapError);
  EXPECT_TRUE(server.Last().body.empty());
}

TEST_F(SoapCall, HttpGetBindingSendsFormFieldsAndReadsTheDocument) {
  // With the HTTP GET binding the answer is the bare result document, without an envelope or a
  // response element around it.
  SoapServer server(R"(<?xml version="1.0" encoding="utf-8"?><Retorno xmlns="http://ravex.example/sivirafull/Service.asmx">)"
                    R"(<Id>3</Id><Mensagem>Autenticado</Mensagem></Retorno>)");
  soap::SoapClient client("SiviraFullWebServiceHttpGet", Options(server));
  // Both values need encoding in a URL: the ã because it is not ASCII, and the & because it would
  // otherwise start another field.
  auto res = client.Call("Autenticar", "joão", "s&nha");
  EXPECT_EQ(server.Last().path, "/ws/Autenticar");
  // The server reports the decoded field values joined by "|". Two values show that the & inside
  // the second one did not split it.
  EXPECT_EQ(server.Last().query, "joão|s&nha");
  const auto* ret = dynamic_cast<const soap::Retorno*>(res.result.AsObject());
  ASSERT_TRUE(ret);
  EXPECT_EQ(ret->Id(), 3);
  EXPECT_EQ(ret->Mensagem(), "Autenticado");
  // The answer has no Identificador, and a missing member must be told apart from one sent empty.
  EXPECT_FALSE(ret->Identificador_Specified());
}

// A result frees what it holds; an object detached first outlives it.
TEST_F(SoapCall, ResultOwnsNestedObjectsAndArrays) {
  SoapServer server(Envelope(
      R"(<RetornarAnomaliasResponse xmlns="http://ravex.example/sivirafull/Service.asmx"><RetornarAnomaliasResult>)"
      R"(<Anomalia><Id>1</Id><Itens><ItemAnomalia><Codigo>A</Codigo></ItemAnomalia><ItemAnomalia><Codigo>B</Codigo></ItemAnomalia></Itens></Anomalia>)"
      R"(<Anomalia><Id>2</Id><Motorista><Nome>Zé</Nome></Motorista></Anomalia>)"
      R"(</RetornarAnomaliasResult></RetornarAnomaliasResponse>)"));
  // The count covers the whole process, so the checks compare against its value at the start and
  // not against zero.
  const long before = soap::Remotable::LiveCount();
  std::unique_ptr<soap::Remotable> kept;
  {
    soap::SoapClient client("SiviraFullWebServiceSoap", Options(server));
    auto res = client.Call("RetornarAnomalias", "l", "s", "cnpj", true, false, 24);
    ASSERT_TRUE(res.result.IsArray());
    ASSERT_EQ(res.result.Items().size(), 2u);
    // Two anomalies, two items inside the first, a driver inside the second.
    EXPECT_EQ(soap::Remotable::LiveCount() - before, 5);
    auto* second = static_cast<soap::GenericRemotable*>(res.result.Items()[1].AsObject());
    // Ownership moves in two steps: Detach takes the value out of the anomaly, and DetachObject
    // takes the object out of that value. When the block ends the other four objects are freed
    // with the result, and kept alone holds the driver.
    kept = second->Detach("Motorista").DetachObject();
  }
  EXPECT_EQ(soap::Remotable::LiveCount() - before, 1);
  EXPECT_EQ(static_cast<soap::GenericRemotable*>(kept.get())->Get("Nome")->AsString(), "Zé");
  kept.reset();
  EXPECT_EQ(soap::Remotable::LiveCount(), before);

  // A typed object frees its date-time and decimal objects and its array items.
  {
    soap::Programacao prog;
    prog.SetvlPeso(soap::XsDecimal::FromString("12500.50"));
    prog.SetdtConfirmacao(soap::XsDateTime::FromDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC)));
    std::vector<std::unique_ptr<soap::DestinatarioProgramacao>> dest;
    dest.push_back(std::make_unique<soap::DestinatarioProgramacao>());
    dest.back()->Set("CNPJ", soap::Value::Text("123"));
    prog.Setdestinatarios(std::move(dest));
    // The two are prog itself and its one destinatario; the decimal and the date-time add nothing
    // to this count.
    EXPECT_EQ(soap::Remotable::LiveCount() - before, 2);
  }
  // prog is destroyed at the end of the block and must take its array items with it, as they were
  // moved into it.
  EXPECT_EQ(soap::Remotable::LiveCount(), before);
}

TEST_F(SoapCall, TypedObjectWithDatesDecimalsAndWrappedArray) {
  SoapServer server(
      Envelope(R"(<sgrAdicionarProgramacaoResponse xmlns="http://ravex.example/sivirafull/Service.asmx">)"
               R"(<sgrAdicionarProgramacaoResult><Codigo>0</Codigo></sgrAdicionarProgramacaoResult></sgrAdicionarProgramacaoResponse>)"));
  soap::Programacao prog;
  prog.SetnrProgramacao("P-1");
  // Given as text so that the final zero is kept: the request must show 12500.50 and not 12500.5.
  prog.SetvlPeso(soap::XsDecimal::FromString("12500.50"));
  prog.SetdtPrevIniCarreg(soap::XsDateTime::FromDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC)));
  std::vector<std::unique_ptr<soap::DestinatarioProgramacao>> dest;
  dest.push_back(std::make_unique<soap::DestinatarioProgramacao>());
  dest.back()->Set("CNPJ", soap::Value::Text("12345678000199"));
  prog.Setdestinatarios(std::move(dest));

  soap::RouteMonitoringClient(Options(server)).AdicionarProgramacao("l", "s", "cnpj", 7, prog);

  Seen seen = server.Last();
  // The action names the operation sgrAdicionarProgramacao, while the client's method leaves out
  // the prefix sgr.
  EXPECT_EQ(seen.soapAction, "\"http://ravex.example/sivirafull/Service.asmx/sgrAdicionarProgramacao\"");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(seen.body.c_str()));
  auto p = Child(Operation(doc), "programacao");
  ASSERT_TRUE(p);
  EXPECT_EQ(NamespaceOf(p), "http://ravex.example/sivirafull/Service.asmx");
  // The names are collected in document order, so the comparison checks which members were sent
  // and also their sequence.
  std::vector<std::string> members;
  for (auto c : p.children()) members.push_back(LocalName(c.name()));
  // Optional members never assigned are left out; dates never set are absent too.
  EXPECT_EQ(members, (std::vector<std::string>{"nrProgramacao", "vlPeso", "dtPrevIniCarreg", "destinatarios"}));
  EXPECT_STREQ(Child(p, "vlPeso").text().get(), "12500.50");
  EXPECT_STREQ(Child(p, "dtPrevIniCarreg").text().get(), "2024-05-01T08:00:00Z");
  // The array has a wrapper: destinatarios is the member, and each item inside it is an element
  // named after its class.
  auto d = Child(Child(p, "destinatarios"), "DestinatarioProgramacao");
  ASSERT_TRUE(d);
  EXPECT_STREQ(Child(d, "CNPJ").text().get(), "12345678000199");
}

}  // namespace
