// The public library as another program of the system uses it: linked as the shared library, its
// headers only, every failure caught as pesagemabate::Error across the library boundary. The Pix
// provider and the SOAP service are loopback servers.
#include <gtest/gtest.h>
#include <httplib.h>
#include <pesagemabate/BrCode.h>
#include <pesagemabate/Error.h>
#include <pesagemabate/Pix.h>
#include <pesagemabate/Soap.h>
#include <sys/stat.h>

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include "pix/FakePixProvider.h"
#include "support/SoapServer.h"

namespace {

using pixtest::Certificates;
using pixtest::FakePixProvider;
using testsupport::SoapEnvelope;
using testsupport::SoapServer;

// One provider for the suite: the library reads the installation settings that point at it once.
class PublicPix : public ::testing::Test {
 protected:
  // The order matters: the provider is built from the certificates, the settings file needs the
  // provider's URL, and the file and XDG_CONFIG_HOME must both be in place before the first test
  // makes the library read its settings.
  static void SetUpTestSuite() {
    certs_ = new Certificates;
    psp_ = new FakePixProvider(*certs_);
    const std::string xdg = certs_->PathOf("xdg");
    QDir().mkpath(QString::fromStdString(xdg + "/pesagem-abate"));
    const std::string file = xdg + "/pesagem-abate/pesagem-abate.conf";
    {
      // The inner block closes the stream, so the settings are on disk before the mode is changed
      // and before the library opens the file.
      std::ofstream f(file, std::ios::trunc);
      // These keys supply what Account() leaves unset: both addresses, the CA file and the key
      // password. The [log] rule deliberately contradicts the filter rule set below, so a test can
      // tell which of the two is in force.
      f << "[pix_itau]\nurl_token_teste=" << psp_->URL() << "/token\nurl_api_teste=" << psp_->URL() << "/\nca_file=" << certs_->ca
        << "\nkey_password=" << Certificates::kKeyPassword << "\n[log]\nrules=pesagem.*.debug=true\n";
    }
    // The file holds the private key's password, so access is cut down to its owner.
    chmod(file.c_str(), 0600);
    // The last argument makes this replace a value already in the environment; otherwise the
    // settings of the user running the tests could be read instead.
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    QLoggingCategory::setFilterRules("pesagem.*.debug=false");  // the program's own rules
  }
  // Deletion runs in reverse order of creation, because the provider was constructed from the
  // certificates.
  static void TearDownTestSuite() {
    delete psp_;
    delete certs_;
  }

  // Gives a complete account except for tokenUrl, apiUrl, caFile and privateKeyPassword, which
  // then come from the installation settings. It is returned by value, so a test can change its
  // own copy without affecting the others.
  static pesagemabate::PixAccount Account() {
    pesagemabate::PixAccount a;
    a.pixKey = "7d9f0335-8dcc-4054-9bf9-0dbd61d36906";
    a.receiverName = "Frigorífico São João";
    a.receiverPostalCode = "78.000-000";
    a.receiverCity = "Várzea Grande";
    a.receiverState = "MT";
    // Puts a limit of five seconds on the account's calls, so a provider that stops answering
    // fails the test instead of hanging it.
    a.timeout = std::chrono::milliseconds(5000);
    a.clientId = FakePixProvider::kClientId;
    a.clientSecret = FakePixProvider::kClientSecret;
    a.certificateFile = certs_->clientCert;
    a.privateKeyFile = certs_->clientKey;
    return a;
  }

  // Static because the framework makes a new fixture object for each test. Recorded calls,
  // registered charges and configured answers therefore carry over from one test to the next, and
  // tests must compare counts or read the latest call rather than assume an empty provider.
  static Certificates* certs_;
  static FakePixProvider* psp_;
};

Certificates* PublicPix::certs_ = nullptr;
FakePixProvider* PublicPix::psp_ = nullptr;

TEST_F(PublicPix, ImmediateChargeReachesTheProviderAndGivesItsCode) {
  pesagemabate::PixChargeRequest request;
  request.amount = 10.5;
  request.expirationSeconds = 3600;
  request.debtorDocument = "123.456.789-09";
  request.debtorName = "João da Silva";
  const pesagemabate::PixChargeCode code = pesagemabate::PixCharges(Account()).CreateImmediateCharge(request);
  // The txid must be 32 lowercase hexadecimal digits. It is also the last segment of the PUT path
  // checked below, so the returned value has to be the one that was sent.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(QString::fromStdString(code.txid)).hasMatch()) << code.txid;
  EXPECT_EQ(code.brCode, "00020101021226830014copia-e-cola");
  const auto calls = psp_->ApiCalls();
  // A fatal check, since back() on an empty list would be undefined behaviour.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().method, "PUT");
  // The configured API address ends in a slash, yet the path arrives with a single one before
  // "cob", so joining the two must not double it.
  EXPECT_EQ(calls.back().path, "/cob/" + code.txid);
  const auto body = nlohmann::json::parse(calls.back().body);
  // The amount travels as text with two decimals: the double 10.5 becomes "10.50", not 10.5.
  EXPECT_EQ(body["valor"]["original"], "10.50");
  EXPECT_EQ(body["devedor"]["nome"], "João da Silva");
}

TEST_F(PublicPix, TheInstallationsLogRulesNeverReplaceTheProgramsOwn) {
  pesagemabate::PixCharges(Account()).CreateLocation();  // reads the installation settings, [log] too
  // The category name matches the pattern in both rules. Had the library installed the [log] rule
  // from the settings file, debug would be enabled here.
  EXPECT_FALSE(QLoggingCategory("pesagem.probe").isDebugEnabled());
}

// Amounts in centavos reach the provider exact, whatever a double would make of them.
TEST_F(PublicPix, AmountsInCentavosReachTheProviderExact) {
  // The values cover padding and rounding: 1 needs leading zeros to become "0.01", and 29 is a
  // case where 0.29 * 100 gives 28.999999999999996 as a double, so truncating would lose a
  // centavo. 123456789 shows that no thousands separator is written.
  struct Case {
    std::int64_t cents;
    const char* sent;
  } cases[] = {{1050, "10.50"}, {1, "0.01"}, {123456789, "1234567.89"}, {29, "0.29"}};
  for (const auto& c : cases) {
    pesagemabate::PixChargeRequest request;
    // The amount is given in amountCents alone; the floating-point field used by the other tests
    // is left at its default.
    request.amountCents = c.cents;
    pesagemabate::PixCharges(Account()).CreateImmediateCharge(request);
    // Calls accumulate over the cases, so the last one recorded belongs to the charge just
    // created.
    const auto body = nlohmann::json::parse(psp_->ApiCalls().back().body);
    EXPECT_EQ(body["valor"]["original"], c.sent) << c.cents;
  }
}

TEST_F(PublicPix, ARefusalIsThrownAndAChargeIsQueriedByItsTxid) {
  // The provider answers with a well-formed JSON error, so the refusal has to be recognised as
  // such and not read as a location with nothing in it.
  psp_->SetLocAnswer(400, R"({"title":"Requisição inválida","status":400,"detail":"tipoCob inválido"})");
  EXPECT_THROW(pesagemabate::PixCharges(Account()).CreateLocation(), pesagemabate::Error) << "not an empty code";
  // The configured answer lives in the shared provider, so the 400 must be replaced or later
  // location requests would be refused too.
  psp_->SetLocAnswer(201, "");

  pesagemabate::PixChargeRequest request;
  request.amountCents = 1050;
  const std::string txid = pesagemabate::PixCharges(Account()).CreateImmediateCharge(request).txid;
  // Registers the paid state under the txid just created. The payment is an entry of the "pix"
  // list, and its identifier and time are what endToEndId and paidAt must return.
  psp_->SetCharge(txid, {{"txid", txid},
                         {"status", "CONCLUIDA"},
                         {"valor", {{"original", "10.50"}}},
                         {"pix",
                          {{{"endToEndId", "E34112233202612151000abcdefghijk"},
                            {"txid", txid},
                            {"valor", "10.50"},
                            {"horario", "2026-12-15T10:00:00.000Z"}}}}});
  // A new PixCharges object asks for a charge created through another one, so the lookup depends
  // on the txid and not on anything the first object remembered.
  const pesagemabate::PixChargeState state = pesagemabate::PixCharges(Account()).QueryCharge(txid);
  EXPECT_EQ(state.status, pesagemabate::PixChargeStatus::Completed);
  // The decimal text "10.50" comes back as the whole number 1050, the same unit in which the
  // charge was requested.
  EXPECT_EQ(state.paidCents, 1050);
  EXPECT_EQ(state.endToEndId, "E34112233202612151000abcdefghijk");
  EXPECT_EQ(state.paidAt, "2026-12-15T10:00:00.000Z");
  // No charge was registered under this txid. The query must throw, because a default state could
  // be mistaken for a real answer.
  EXPECT_THROW(pesagemabate::PixCharges(Account()).QueryCharge("0000000000000000000000000000000f"), pesagemabate::Error);
}

// The account's own provider addresses win over the installation's (which point at psp_).
TEST_F(PublicPix, TheAccountsProviderAddressesComeBeforeTheInstallations) {
  // A second provider made from the same certificates, so the client certificate in Account() and
  // the same CA file serve for both and the addresses are what differs.
  FakePixProvider own(*certs_);
  pesagemabate::PixAccount account = Account();
  account.tokenUrl = own.URL() + "/token";
  account.apiUrl = own.URL() + "/";
  account.caFile = certs_->ca;
  account.privateKeyPassword = Certificates::kKeyPassword;
  // The shared provider already holds calls from other tests, so the check is that its count stays
  // the same, not that it is zero.
  const std::size_t before = psp_->Calls().size();
  pesagemabate::PixChargeRequest request;
  request.amountCents = 990;
  const std::string txid = pesagemabate::PixCharges(account).CreateImmediateCharge(request).txid;
  ASSERT_FALSE(own.ApiCalls().empty());
  EXPECT_EQ(own.ApiCalls().back().path, "/cob/" + txid);
  EXPECT_EQ(psp_->Calls().size(), before) << "the installation's provider was not asked";
}

TEST_F(PublicPix, AnActiveChargeIsCancelledAndAnyOtherRefused) {
  const std::string txid = "5a1e0c7b9d2f4e6a8b0c1d2e3f405162";
  // The charge is placed in the provider directly with the status ATIVA, which gives the test a
  // known starting state without creating one through the library.
  psp_->SetCharge(txid, {{"txid", txid}, {"status", "ATIVA"}, {"valor", {{"original", "10.50"}}}});
  pesagemabate::PixCharges charges(Account());
  charges.CancelCharge(txid);
  // Reads the state back from the provider, which shows that the cancellation took effect there.
  // It also sets up the next line, where the same txid is no longer active.
  EXPECT_EQ(charges.QueryCharge(txid).status, pesagemabate::PixChargeStatus::RemovedByReceiver);
  EXPECT_THROW(charges.CancelCharge(txid), pesagemabate::Error) << "no longer active";
  EXPECT_THROW(charges.CancelCharge("0000000000000000000000000000000e"), pesagemabate::Error) << "unknown";
}

TEST_F(PublicPix, FailuresReachTheCallerAsTheLibrarysError) {
  const std::size_t before = psp_->Calls().size();
  pesagemabate::PixChargeRequest request;
  // A valid amount leaves the missing document as the reason for refusal.
  request.amount = 1;
  request.debtorName = "João da Silva";  // a name without a document
  // The message itself is checked, so the exception is caught by hand. ADD_FAILURE marks the test
  // as failed when the call returns normally.
  try {
    pesagemabate::PixCharges(Account()).CreateImmediateCharge(request);
    ADD_FAILURE() << "no failure";
  } catch (const pesagemabate::Error& e) {
    EXPECT_STREQ(e.what(), "Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ");
  }
  EXPECT_EQ(psp_->Calls().size(), before) << "nothing reaches the provider";
  // The fourth value is the location and the fifth the identifier, in the order used by the
  // payload test below. A code without a location would lead a payer nowhere, so it is refused.
  EXPECT_THROW(pesagemabate::DynamicBrCode({"Frigorífico", "Cuiabá", "", "", "TX"}), pesagemabate::Error) << "no location";
}

TEST(PublicBrCode, PayloadCarriesTheLocationAndEndsWithItsChecksum) {
  const std::string code =
      pesagemabate::DynamicBrCode({"Frigorífico São João", "Várzea Grande", "78000-000", "https://pix.example.com/qr/v2/9d36b84f", "TX42"});
  std::map<std::string, std::string> fields;
  // Fills the map by field number, with a dot for nested fields: "26.25" is subfield 25 inside
  // field 26.
  ASSERT_TRUE(pixtest::IsValidBrCode(code, &fields)) << code;
  EXPECT_EQ(fields["26.25"], "pix.example.com/qr/v2/9d36b84f");
  // Accented letters are reduced to plain ones, so "Frigorífico São João" becomes "Frigorifico Sao
  // Joao".
  EXPECT_EQ(fields["59"], "Frigorifico Sao Joao");
  EXPECT_EQ(fields["62.05"], "TX42");
  // Four hexadecimal digits and the terminating zero.
  char crc[5];
  // The checksum covers everything before its own four digits, including the identifier and length
  // of the checksum field, hence the cut at size - 4.
  std::snprintf(crc, sizeof crc, "%04X", pesagemabate::BrCodeChecksum(std::string_view(code).substr(0, code.size() - 4)));
  EXPECT_EQ(code.substr(code.size() - 4), crc);
}

TEST(PublicSoap, RegistryListsThePortTypesAndAClientCallsOne) {
  const auto all = pesagemabate::RegisteredSoapPortTypes();
  const auto routes = std::find_if(all.begin(), all.end(), [](const auto& p) { return p.name == "VisiLog_Rotas_PRO_WSSoap"; });
  // Fatal, because the iterator is dereferenced on the next lines.
  ASSERT_NE(routes, all.end());
  EXPECT_EQ(routes->unit, "U_RoterizacaoVisilogWS");
  ASSERT_FALSE(routes->operations.empty());
  EXPECT_EQ(routes->operations[0].name, "getRotas");
  // This is also the positional order of the arguments to Invoke: in the call below "token" goes
  // to SeacAut, "L7" to Lote, "A" to status, an empty text to codRota and the date to date.
  EXPECT_EQ(routes->operations[0].parameters, (std::vector<std::string>{"SeacAut", "Lote", "status", "codRota", "date"}));
  const auto invoices = std::find_if(all.begin(), all.end(), [](const auto& p) { return p.name == "ISDM"; });
  ASSERT_NE(invoices, all.end());
  const auto query = std::find_if(invoices->operations.begin(), invoices->operations.end(),
                                  [](const auto& o) { return o.name == "ConsultaNotasDestinadas"; });
  ASSERT_NE(query, invoices->operations.end());
  // The size is checked before index 4 is read. Later tests rely on this position when they pass
  // the limit as the fifth of six arguments.
  ASSERT_EQ(query->signature.size(), 6u);
  EXPECT_EQ(query->signature[4].name, "limit");
  EXPECT_EQ(query->signature[4].type, "Integer");
  EXPECT_EQ(query->returnType, "NFeStructArray");

  SoapServer server(SoapEnvelope(R"(<getRotasResponse xmlns="http://tempuri.org/"><getRotasResult>rota 12</getRotasResult>)"
                                 R"(</getRotasResponse>)"));
  pesagemabate::SoapService service("VisiLog_Rotas_PRO_WSSoap", {.url = server.Url()});
  const pesagemabate::SoapAnswer answer = service.Invoke("getRotas", {"token", "L7", "A", "", "2026-12-15"});
  EXPECT_EQ(answer.result, "rota 12");
  // Searching for the text between the angle brackets finds the element's value whatever prefix or
  // attributes its tag carries.
  EXPECT_NE(server.Last().body.find(">L7<"), std::string::npos) << server.Last().body;
  // An unknown port type fails in the constructor, so no server is needed at that address.
  EXPECT_THROW(pesagemabate::SoapService("NoSuchPortType", {.url = "http://127.0.0.1:1/"}), pesagemabate::Error);
  EXPECT_THROW(service.Invoke("noSuchOperation", {}), pesagemabate::Error);
}

// The received invoices, answered by RPC/encoded multi-references: the array and each struct
// written once at body level and pointed at with href, a member too.
TEST(PublicSoap, AnArrayOfStructsByMultiReferenceArrivesWhole) {
  // Builds one body-level struct. Its cnpj is a reference to "#c", so both structs share a single
  // value written once at the end of the body.
  auto nota = [](const char* id, const char* chave, int nnf) {
    return std::string(R"(<NS2:NFeStruct xsi:type="NS2:NFeStruct" id=")") + id + R"("><chave xsi:type="xsd:string">)" + chave +
           R"(</chave><nnf xsi:type="xsd:int">)" + std::to_string(nnf) + R"(</nnf><cnpj href="#c"/></NS2:NFeStruct>)";
  };
  // The references form a chain: return points to "#lista", its items to "#2" and "#1", and each
  // struct to "#c". The items name the second struct first, so a reader that followed document
  // order instead of the references would return A before B.
  SoapServer server(SoapEnvelope(R"(<NS1:ConsultaNotasDestinadasResponse xmlns:NS1="urn:U_SDM-ISDM" xmlns:NS2="urn:U_SDM">)"
                                 R"(<return href="#lista"/></NS1:ConsultaNotasDestinadasResponse>)"
                                 R"(<SOAP-ENC:Array id="lista" SOAP-ENC:arrayType="NS2:NFeStruct[2]"><item href="#2"/><item href="#1"/>)"
                                 R"(</SOAP-ENC:Array>)" +
                                 nota("1", "A", 1) + nota("2", "B", 2) + R"(<cnpj id="c" xsi:type="xsd:string">12345678000195</cnpj>)"));
  pesagemabate::SoapService invoices("ISDM", {.url = server.Url()}, "WS_MDE");
  const std::vector<std::string> text = {"g", "c", "d1", "d2", "10", ""};
  // Invoke gives its result as text, and this operation is declared to return an array. The
  // mismatch is known from the registry, so it is raised before a request is made.
  EXPECT_THROW(invoices.Invoke("ConsultaNotasDestinadas", text), pesagemabate::UsageError) << "a text cannot hold the array";
  EXPECT_EQ(server.Requests(), 0) << "refused before sending";

  // The same texts are converted to SoapValue one by one; Call returns a typed value and can
  // therefore hold the array.
  const pesagemabate::SoapReply reply = invoices.Call("ConsultaNotasDestinadas", {text.begin(), text.end()});
  // Fatal, since Items() below needs an array.
  ASSERT_EQ(reply.result.Type(), pesagemabate::SoapValue::Kind::Array);
  using Nota = std::tuple<std::string, std::string, std::int64_t, std::string>;
  std::vector<Nota> got;
  for (const pesagemabate::SoapValue& n : reply.result.Items())
    got.emplace_back(n.TypeName(), n.Member("chave")->Text(), n.Member("nnf")->AsInteger(), n.Member("cnpj")->Text());
  // The type name comes without its "NS2" prefix, nnf is read as an integer, and both entries
  // carry the one shared cnpj.
  EXPECT_EQ(got, (std::vector<Nota>{{"NFeStruct", "B", 2, "12345678000195"}, {"NFeStruct", "A", 1, "12345678000195"}}));
}

// A null, an empty text and an absent member are three answers.
TEST(PublicSoap, ANullIsNotAnEmptyText) {
  // A default-constructed SoapValue stands for null and differs from SoapValue(""). The last case
  // shows that spaces around a text are kept.
  struct Case {
    const char* result;
    pesagemabate::SoapValue expected;
  } cases[] = {
      {R"(<getRotasResult xsi:nil="true"/>)", pesagemabate::SoapValue()},
      {"<getRotasResult/>", pesagemabate::SoapValue("")},
      {"<getRotasResult>  rota 12 </getRotasResult>", pesagemabate::SoapValue("  rota 12 ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // Each case has its own server, since the answer is fixed when the server is constructed.
    SoapServer server(SoapEnvelope(std::string(R"(<getRotasResponse xmlns="http://tempuri.org/">)") + c.result + "</getRotasResponse>"));
    pesagemabate::SoapService service("VisiLog_Rotas_PRO_WSSoap", {.url = server.Url()});
    EXPECT_EQ(service.Call("getRotas", {"token", "L7", "A", "", "2026-12-15"}).result, c.expected);
  }

  // The host is part of this service's namespace, as the answer below shows, and it has to be set
  // before the service is made.
  pesagemabate::SetSoapProviderHost("WSIntegracaoRavex", "http://ravex.example");
  SoapServer server(SoapEnvelope(R"(<AutenticarResponse xmlns="http://ravex.example/sivirafull/Service.asmx"><AutenticarResult>)"
                                 R"(<Id>5</Id><Mensagem></Mensagem></AutenticarResult></AutenticarResponse>)"));
  const pesagemabate::SoapValue retorno =
      pesagemabate::SoapService("SiviraFullWebServiceSoap", {.url = server.Url()}).Call("Autenticar", {"login", "senha"}).result;
  // The answer carries no type attribute, so this name comes from the declared return type.
  EXPECT_EQ(retorno.TypeName(), "Retorno2");
  EXPECT_EQ(retorno.Member("Id")->AsInteger(), 5);
  EXPECT_EQ(*retorno.Member("Mensagem"), pesagemabate::SoapValue(""));
  // Member returns a null pointer for an absent member, unlike Mensagem above, which is present
  // and empty. Callers must check before dereferencing an optional member.
  EXPECT_EQ(retorno.Member("Identificador"), nullptr) << "an optional member the answer left out";
  EXPECT_THROW(retorno.Member("Id")->Text(), pesagemabate::UsageError) << "an integer is not read as text";
}

// Each argument takes its parameter's declared type: an RPC message names it (xsi:type), and a
// value that does not fit is refused before anything is sent.
TEST(PublicSoap, ArgumentsGoOutWithTheirDeclaredTypes) {
  using pesagemabate::SoapValue;
  // An array of zero elements is enough here, because the test looks at what is sent; it compares
  // equal to SoapValue::Array() below.
  SoapServer server(SoapEnvelope(R"(<NS1:ConsultaNotasDestinadasResponse xmlns:NS1="urn:U_SDM-ISDM" xmlns:NS2="urn:U_SDM">)"
                                 R"(<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:NFeStruct[0]"/>)"
                                 R"(</NS1:ConsultaNotasDestinadasResponse>)"));
  pesagemabate::SoapService invoices("ISDM", {.url = server.Url()}, "WS_MDE");
  // The limit is declared as an integer, so the text "10" is accepted and sent as xsd:int, while
  // "dez" is not. 1LL << 40 is 1099511627776, beyond the 2147483647 that xsd:int can hold, and
  // must be refused instead of cut short.
  struct Case {
    const char* name;
    SoapValue limit;
    const char* written;  // nullptr: refused
  } cases[] = {
      {"text of an integer", "10", R"(<limit xsi:type="xsd:int">10</limit>)"},
      {"integer", SoapValue::Integer(-3), R"(<limit xsi:type="xsd:int">-3</limit>)"},
      {"null", SoapValue(), R"(<limit xsi:nil="true"/>)"},
      {"text of no integer", "dez", nullptr},
      {"beyond xsd:int", SoapValue::Integer(1LL << 40), nullptr},
      {"a real", SoapValue::Double(2.5), nullptr},
      {"a struct", SoapValue::Struct("NFeStruct"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One server serves all the cases, so a refusal is proved by an unchanged count.
    const int before = server.Requests();
    const std::vector<SoapValue> arguments = {"g", "c", "d1", "d2", c.limit, ""};
    if (!c.written) {
      EXPECT_THROW(invoices.Call("ConsultaNotasDestinadas", arguments), pesagemabate::UsageError);
      EXPECT_EQ(server.Requests(), before);
      continue;
    }
    EXPECT_EQ(invoices.Call("ConsultaNotasDestinadas", arguments).result, SoapValue::Array());
    EXPECT_NE(server.Last().body.find(c.written), std::string::npos) << server.Last().body;
    // The neighbouring argument keeps its own declared type, whatever was passed as the limit.
    EXPECT_NE(server.Last().body.find(R"(<grupo xsi:type="xsd:string">g</grupo>)"), std::string::npos) << server.Last().body;
  }
}

// A struct argument fills the registered class by its members' wire names (a decimal, a date, an
// array of structs inside); a member the class does not have is refused, never dropped.
TEST(PublicSoap, StructArgumentsGoOutWholeOrNotAtAll) {
  using pesagemabate::SoapValue;
  pesagemabate::SetSoapProviderHost("WSIntegracaoRavex", "http://ravex.example");
  // Codigo holds a digit but is expected back as text, and the nil Mensagem as null rather than an
  // empty text.
  SoapServer server(SoapEnvelope(R"(<sgrAdicionarProgramacaoResponse xmlns="http://ravex.example/sivirafull/Service.asmx">)"
                                 R"(<sgrAdicionarProgramacaoResult><Codigo>0</Codigo><Mensagem xsi:nil="true"/>)"
                                 R"(</sgrAdicionarProgramacaoResult></sgrAdicionarProgramacaoResponse>)"));
  pesagemabate::SoapService routes("SiviraFullWebServiceSoap", {.url = server.Url()});
  // Builds the struct with one weight and, when extraMember is not null, one further member. The
  // outer struct is given no type name and must take the parameter's declared type; the inner one
  // names its type.
  auto programacao = [](SoapValue weight, const char* extraMember) {
    SoapValue p = SoapValue::Struct();
    p.Add("nrProgramacao", "P-1").Add("vlPeso", std::move(weight)).Add("dtPrevIniCarreg", SoapValue::DateTime("2024-05-01T08:00:00Z"));
    p.Add("destinatarios", SoapValue::Array({SoapValue::Struct("DestinatarioProgramacao", {{"CNPJ", "12345678000199"}})}));
    if (extraMember) p.Add(extraMember, "x");
    return p;
  };
  // The first two cases must produce the same message: a decimal may be given as a typed value or
  // as text that parses as one. The other two each spoil a single thing.
  struct Case {
    const char* name;
    SoapValue programacao;
    bool sent;
  } cases[] = {
      {"whole", programacao(SoapValue::Decimal("12500.50"), nullptr), true},
      {"weight as text of a decimal", programacao("12500.50", nullptr), true},
      {"weight not a decimal", programacao("doze", nullptr), false},
      {"a member the type does not have", programacao(SoapValue::Decimal("12500.50"), "naoExiste"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = server.Requests();
    const std::vector<SoapValue> arguments = {"login", "senha", "cnpj", SoapValue::Integer(7), c.programacao};
    if (!c.sent) {
      EXPECT_THROW(routes.Call("sgrAdicionarProgramacao", arguments), pesagemabate::UsageError);
      EXPECT_EQ(server.Requests(), before);
      continue;
    }
    const SoapValue result = routes.Call("sgrAdicionarProgramacao", arguments).result;
    EXPECT_EQ(*result.Member("Codigo"), SoapValue("0"));
    EXPECT_TRUE(result.Member("Mensagem")->IsNull());
    const std::string body = server.Last().body;
    // The fragments reach every level of the argument: the plain integer, the struct's own members
    // and the CNPJ inside the nested array. The decimal keeps its trailing zero and the date its
    // exact form.
    for (const char* written : {">7<", ">P-1<", ">12500.50<", ">2024-05-01T08:00:00Z<", ">12345678000199<"})
      EXPECT_NE(body.find(written), std::string::npos) << written << " in " << body;
  }
}

// The provider's host belongs to a service: given in its endpoint, or the default when it is made;
// a later default never changes a service already made (another thread may be calling it).
TEST(PublicSoap, TheProviderHostBelongsToEachService) {
  SoapServer server(SoapEnvelope(R"(<AutenticarResponse><AutenticarResult><Id>1</Id></AutenticarResult></AutenticarResponse>)"));
  pesagemabate::SetSoapProviderHost("WSIntegracaoRavex", "http://a.example");
  // Takes a.example when it is constructed, so the change to c.example two lines below must not
  // show in its calls.
  pesagemabate::SoapService byDefault("SiviraFullWebServiceSoap", {.url = server.Url()});
  // The host given here ends in a slash, while the expected action has one slash after it.
  // Requests still go to .url; the host shows up in the action.
  pesagemabate::SoapService own("SiviraFullWebServiceSoap", {.url = server.Url(), .providerHost = "http://b.example/"});
  pesagemabate::SetSoapProviderHost("WSIntegracaoRavex", "http://c.example");
  struct Case {
    pesagemabate::SoapService* service;
    const char* action;
  } cases[] = {{&byDefault, "\"http://a.example/sivirafull/Service.asmx/Autenticar\""},
               {&own, "\"http://b.example/sivirafull/Service.asmx/Autenticar\""}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.service->Call("Autenticar", {"login", "senha"}).result.Member("Id")->AsInteger(), 1);
    // The quotation marks are part of the header's value.
    EXPECT_EQ(server.Last().soapAction, c.action);
  }
  // The default is shared by the whole process, so it is put back to the value other tests use.
  pesagemabate::SetSoapProviderHost("WSIntegracaoRavex", "http://ravex.example");
}

TEST(PublicSoap, AMovedFromServiceSaysSoOnUseAndWorksOnceAssignedAgain) {
  // No server listens for this test: the calls made here must fail before a connection is tried.
  pesagemabate::SoapService service("VisiLog_Rotas_PRO_WSSoap", {.url = "http://127.0.0.1:1/ws"});
  pesagemabate::SoapService taken(std::move(service));
  EXPECT_THROW(service.Invoke("getRotas", {"token", "L7", "A", "", "2026-12-15"}), pesagemabate::UsageError);
  EXPECT_THROW(service.InvokeNamed("getRotas", {{"Lote", "L7"}}), pesagemabate::UsageError);
  // Moving the service back restores the original object, which must then behave like a newly made
  // one.
  service = std::move(taken);
  try {
    // An unknown operation is a failure that needs no server. Its message names the operation,
    // which tells it apart from the error of a moved-from service.
    service.Invoke("noSuchOperation", {});
    ADD_FAILURE() << "no error";
  } catch (const pesagemabate::Error& e) {
    EXPECT_NE(std::string(e.what()).find("noSuchOperation"), std::string::npos) << "the service again: " << e.what();
  }
}

// The exception of kind E `call` throws; none, and a failure, when it throws another or none.
template <class E>
std::optional<E> Caught(const std::function<void()>& call) {
  // The handler for E comes first, since the std::exception handler would otherwise take it. It
  // also accepts types derived from E, and the returned copy keeps the E part alone.
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const E& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "another kind of error: " << e.what();
  }
  // Reached after a recorded failure, which does not stop the test, so callers must check the
  // optional before using it.
  return std::nullopt;
}

// Each failure of a call says what failed, by its kind; its operator text stays the message.
TEST(PublicSoap, FailuresAreToldApartByKind) {
  const std::vector<std::string> arguments = {"token", "L7", "A", "", "2026-12-15"};
  // Makes a new service for each address, so the cases differ in the server's behaviour alone.
  auto call = [&](const std::string& url) {
    pesagemabate::SoapService("VisiLog_Rotas_PRO_WSSoap", {.url = url}).Invoke("getRotas", arguments);
  };

  // The fault arrives with HTTP status 500, yet must be reported as a SoapFault with its contents
  // and not as a transport error.
  SoapServer fault(
      SoapEnvelope(R"(<soap:Fault><faultcode>soap:Server.userException</faultcode><faultstring>Lote não encontrado</faultstring>)"
                   R"(<detail><erro xmlns="urn:rotas">L7</erro></detail></soap:Fault>)"),
      500);
  const auto f = Caught<pesagemabate::SoapFault>([&] { call(fault.Url()); });
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Code(), "soap:Server.userException");
  EXPECT_STREQ(f->what(), "Lote não encontrado");
  EXPECT_EQ(f->Text(), "Lote não encontrado");
  // The detail is handed over as the XML inside the element, with its namespace declaration kept.
  EXPECT_EQ(f->Detail(), R"(<erro xmlns="urn:rotas">L7</erro>)");

  // An HTML body has no fault to read, so the HTTP status is what the caller gets.
  SoapServer busy("<html>ocupado</html>", 503, "text/html");
  const auto refused = Caught<pesagemabate::TransportError>([&] { call(busy.Url()); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->HttpStatus(), 503);
  std::string nobody;
  {
    // The server exists just long enough to yield an address; once the block ends nothing listens
    // there, which gives a refused connection without guessing a free port.
    SoapServer gone("");
    nobody = gone.Url();
  }
  const auto unanswered = Caught<pesagemabate::TransportError>([&] { call(nobody); });
  ASSERT_TRUE(unanswered);
  EXPECT_EQ(unanswered->HttpStatus(), 0) << "nothing answered";

  pesagemabate::SoapService service("VisiLog_Rotas_PRO_WSSoap", {.url = busy.Url()});
  // The earlier call to this server has already been counted, so the later check compares with
  // this number.
  const int before = busy.Requests();
  EXPECT_THROW(service.Invoke("noSuchOperation", {}), pesagemabate::UsageError);
  // The operation takes five arguments, so a list of one is refused by its length.
  EXPECT_THROW(service.Invoke("getRotas", {"one argument"}), pesagemabate::UsageError);
  EXPECT_THROW(pesagemabate::SoapService("NoSuchPortType", {.url = busy.Url()}), pesagemabate::UsageError);
  EXPECT_EQ(busy.Requests(), before) << "a mistake of the caller sends nothing";
}

}  // namespace
