/*
 * Runs the Pix client against a FakePixProvider on loopback and checks both sides: the requests
 * the provider recorded and the data, exceptions and log lines the client gave back. Each test
 * gets its own provider, and the settings file is rewritten and reloaded to point at it, while the
 * certificates are shared by the whole suite. The tests enter at three levels: the endpoint
 * components of ItauPixProvider, the free functions in pix, and BoletoTitle, which also keeps
 * state between calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QRegularExpression>
#include <fstream>
#include <functional>

#include "FakePixProvider.h"
#include "pix/BoletoTitle.h"
#include "platform/config/Settings.h"

namespace {

using pixtest::Certificates;
using pixtest::FakePixProvider;
using Json = nlohmann::ordered_json;

// Everything the Pix category logs while it lives.
class CapturedLog {
 public:
  CapturedLog() {
    // The lines are shared by all instances, so a new capture starts by dropping what an earlier
    // one left. Two captures must not be alive at once.
    lines_().clear();
    // Qt takes a plain function pointer here, so the lambda cannot capture and has to reach the
    // list through a static function. It ignores type and category and stores every message.
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines_().push_back(m); });
  }
  // Puts back the handler that was active before, so later tests log as usual.
  ~CapturedLog() { qInstallMessageHandler(previous_); }
  QString Text() const { return lines_().join('\n'); }

 private:
  static QStringList& lines_() {
    static QStringList l;
    return l;
  }
  QtMessageHandler previous_ = nullptr;
};

class PixPSP : public ::testing::Test {
 protected:
  // Making the certificates runs openssl several times, so it happens once for the suite and not
  // for each test.
  static void SetUpTestSuite() { certs_ = new Certificates; }
  static void TearDownTestSuite() {
    delete certs_;
    certs_ = nullptr;
  }

  void SetUp() override {
    // The provider must exist before Configure, which writes its port into the settings. Replacing
    // it for each test also starts with an empty call list and no charges.
    psp_ = std::make_unique<FakePixProvider>(*certs_);
    Configure({});
  }

  // The installation settings that point the Itaú provider at the test PSP; `overrides` overrides keys.
  void Configure(const std::map<std::string, std::string>& overrides) {
    std::map<std::string, std::string> keys = {{"url_token_teste", psp_->URL() + "/token"},
                                               {"url_api_teste", psp_->URL() + "/"},
                                               {"ca_file", certs_->ca},
                                               {"key_password", Certificates::kKeyPassword}};
    // Every call starts again from the defaults above, so an override lasts only until the next
    // Configure.
    for (const auto& [k, v] : overrides) keys[k] = v;
    const std::string xdg = certs_->PathOf("xdg");
    QDir().mkpath(QString::fromStdString(xdg + "/pesagem-abate"));
    const std::string file = xdg + "/pesagem-abate/pesagem-abate.conf";
    {
      // The inner block closes the stream, so the text is in the file before Reload runs.
      std::ofstream f(file, std::ios::trunc);
      f << "[pix_itau]\n";
      for (const auto& [k, v] : keys) f << k << "=" << v << "\n";
    }
    chmod(file.c_str(), 0600);
    // The variable has to name the new folder before the reload. It stays set for the rest of the
    // process, and each SetUp writes the same folder again.
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    config::Settings::Reload();
  }

  pix::PixConfiguration Config() const {
    pix::PixConfiguration c;
    // The name, city and postal code below carry accents, punctuation and more than 25 characters
    // on purpose: a code built from them is valid only if the client cleans them.
    c.ChavePIX = "7d9f0335-8dcc-4054-9bf9-0dbd61d36906";
    c.RecebedorNome = "Frigorífico São João Indústria de Carnes";
    c.RecebedorCEP = "78.000-000";
    c.RecebedorCidade = "Várzea Grande";
    c.RecebedorUF = "MT";
    c.Ambiente = pix::ambTeste;
    c.TimeOut = 5000;
    c.CodigoBanco = 341;
    c.ClientID = FakePixProvider::kClientId;
    c.ClientSecret = FakePixProvider::kClientSecret;
    c.ArqChavePrivada = certs_->clientKey;
    c.ArqCertificado = certs_->clientCert;
    return c;
  }

  pix::BoletoTitle MakeTitle() const {
    pix::BoletoTitle t;
    // Assigns just the PixConfiguration base of EmissaoQrCode; the charge's own members keep their
    // defaults until the lines below set them.
    static_cast<pix::PixConfiguration&>(t.EmissaoQrCode) = Config();
    t.EmissaoQrCode.Gerar = 1;
    t.EmissaoQrCode.ValorOriginal = 1530.25;
    t.EmissaoQrCode.Vencimento = QDate(2024, 6, 10);
    return t;
  }

  static Certificates* certs_;
  std::unique_ptr<FakePixProvider> psp_;
};

Certificates* PixPSP::certs_ = nullptr;

// A txid made by the client is exactly 32 lower-case hexadecimal digits. Stored ids in these tests
// can have that form too, so a test for a replaced txid also compares it with the old one.
bool IsNewTxId(const std::string& txid) { return QRegularExpression("^[0-9a-f]{32}$").match(QString::fromStdString(txid)).hasMatch(); }

TEST_F(PixPSP, CreateLocationSendsTheDefaultBodyOverMutualTlsAndLogsNoSecret) {
  CapturedLog log;
  pix::PixClient client;
  pix::ItauPixProvider itau;
  ASSERT_TRUE(pix::ConfigureProvider(Config(), client, itau));
  client.NivelLog = 4;
  auto& ep = itau.Loc();
  // With nothing requested the client sends its fixed default text, spaces around the colon
  // included; that is why the body is compared as a string and not as JSON.
  ep.LocSolicitada.Clear();
  ASSERT_TRUE(ep.CreateLocation("txid-do-log"));

  const auto calls = psp_->Calls();
  // The first operation costs two requests, the token and then the call itself.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].path, "/token");
  EXPECT_EQ(calls[1].method, "POST");
  EXPECT_EQ(calls[1].path, "/loc");
  EXPECT_EQ(calls[1].body, R"({"tipoCob" : "cob"})");
  EXPECT_EQ(calls[1].contentType, "application/json");
  EXPECT_EQ(calls[1].authorization, std::string("Bearer ") + FakePixProvider::kToken);

  EXPECT_EQ(ep.LocCompleta.id, 1234);
  EXPECT_EQ(ep.LocCompleta.location, FakePixProvider::kLocation);
  std::map<std::string, std::string> fields;
  // The /loc answer carries no copy-and-paste text, so this code was built by the client from the
  // location and the receiver's data. The name is cut at 25 characters, "Frigorifico Sao Joao
  // Indu", and the postal code keeps only its digits.
  ASSERT_TRUE(pixtest::IsValidBrCode(ep.CopiaECola, &fields)) << ep.CopiaECola;
  EXPECT_EQ(fields["26.25"], FakePixProvider::kLocation);
  EXPECT_EQ(fields["59"], "Frigorifico Sao Joao Indu");
  EXPECT_EQ(fields["61"], "78000000");

  const QString text = log.Text();
  // This line also gives the next check its meaning: on an empty log, the search for secrets would
  // pass without proving anything.
  EXPECT_TRUE(text.contains("CriarLocation( txid-do-log )")) << text.toStdString();
  for (const char* secret : {FakePixProvider::kClientSecret, Certificates::kKeyPassword, FakePixProvider::kToken})
    EXPECT_FALSE(text.contains(secret)) << secret;

  // A location asked for a due-date charge goes as the schema says.
  ep.LocSolicitada.tipoCob = "cobv";
  ASSERT_TRUE(ep.CreateLocation("x"));
  EXPECT_EQ(psp_->Calls().back().body, R"({"tipoCob":"cobv"})");
  EXPECT_EQ(psp_->Calls().size(), 3u) << "the token is reused within one component";
}

TEST_F(PixPSP, AnErrorAnswerFillsTheProblemAndGivesNoQrCode) {
  psp_->SetLocAnswer(400, R"({"type":"https://pix.bcb.gov.br/api/v2/error/LocOperacaoInvalida","title":"Location inválida",)"
                          R"("status":400,"detail":"tipoCob inválido","correlationId":"c-1",)"
                          R"("violacoes":[{"razao":"valor inválido","propriedade":"tipoCob","valor":"x"}]})");
  pix::PixClient client;
  pix::ItauPixProvider itau;
  ASSERT_TRUE(pix::ConfigureProvider(Config(), client, itau));
  auto& ep = itau.Loc();
  // An error from the provider is reported by the return value and the Problema member at this
  // level, not by an exception.
  EXPECT_FALSE(ep.CreateLocation("t"));
  EXPECT_EQ(ep.Problema.status, 400);
  EXPECT_EQ(ep.Problema.title, "Location inválida");
  EXPECT_EQ(ep.Problema.detail, "tipoCob inválido");
  EXPECT_EQ(ep.Problema.correlationId, "c-1");
  // ASSERT stops the test here, since the next line would index an empty vector.
  ASSERT_EQ(ep.Problema.violacoes.size(), 1u);
  EXPECT_EQ(ep.Problema.violacoes[0].propriedade, "tipoCob");
  EXPECT_TRUE(ep.CopiaECola.empty());

  // A 201 that is not JSON is no success either, and a plain-text error still leaves its status.
  psp_->SetLocAnswer(201, "<html>ok</html>");
  EXPECT_FALSE(ep.CreateLocation("t"));
  psp_->SetLocAnswer(503, "Service Unavailable");
  EXPECT_FALSE(ep.CreateLocation("t"));
  EXPECT_EQ(ep.Problema.status, 503);
  EXPECT_EQ(ep.Problema.detail, "Service Unavailable");

  // The provider still answers 503, so the free function meets the same failure and returns empty
  // data without throwing. The joined text is empty only if all four members are.
  const pix::QrCodeData data = pix::CreateLocation(Config(), {});
  EXPECT_EQ(data.idLocation + data.Location + data.QrCode + data.IdTX, "");
}

TEST_F(PixPSP, QueryLocationAsksOnlyWithAnIdAndKeepsItInsideThePath) {
  pix::PixClient client;
  pix::ItauPixProvider itau;
  ASSERT_TRUE(pix::ConfigureProvider(Config(), client, itau));
  EXPECT_FALSE(itau.Loc().QueryLocation(""));
  // Calls() counts token requests too: an empty id is refused before the client even
  // authenticates.
  EXPECT_TRUE(psp_->Calls().empty());

  // Slashes and dots are percent-encoded, so the id stays one path segment. The check reads
  // `target`, the request as sent, because `path` is already decoded. The encoded id fits no /loc
  // route of the provider and gets a 404.
  EXPECT_FALSE(itau.Loc().QueryLocation("1/../../token"));
  ASSERT_EQ(psp_->ApiCalls().size(), 1u);
  EXPECT_EQ(psp_->ApiCalls()[0].target, "/loc/1%2F%2E%2E%2F%2E%2E%2Ftoken");

  // The provider puts the txid of a known charge into its /loc answers, which is where data.IdTX
  // comes from; the charge passed in has only a location id.
  psp_->SetCharge("b3f1c0de0a6e4e7a9d0c2a1b5e6f7a8b", Json{{"status", "ATIVA"}});
  pix::Charge cob;
  cob.QR_IDLOCATION = "77";
  const pix::QrCodeData data = pix::QueryLocation(Config(), cob);
  EXPECT_EQ(psp_->ApiCalls().back().path, "/loc/77");
  EXPECT_EQ(data.idLocation, "77");
  EXPECT_EQ(data.Location, FakePixProvider::kLocation);
  EXPECT_EQ(data.IdTX, "b3f1c0de0a6e4e7a9d0c2a1b5e6f7a8b");
  EXPECT_TRUE(pixtest::IsValidBrCode(data.QrCode));
}

TEST_F(PixPSP, DebtorRule) {
  struct Case {
    std::string document, name;
    Json expectedDebtor;  // null: no debtor sent
    bool fails;
  };
  // Only the digits of the document count: 11 give a cpf, 14 a cnpj. A blank name means no debtor,
  // whatever the document says, while a name whose document has no digits is an error. Names are
  // trimmed but keep their accents, unlike those in the QR code.
  const std::vector<Case> cases = {
      {"123.456.789-09", "João da Silva", Json{{"cpf", "12345678909"}, {"nome", "João da Silva"}}, false},
      {"12.345.678/0001-95", "  Açougue Boi Gordo Ltda ", Json{{"cnpj", "12345678000195"}, {"nome", "Açougue Boi Gordo Ltda"}}, false},
      {"123.456.789-09", "   ", nullptr, false},
      {"", "João da Silva", nullptr, true},
      {"--./", "João da Silva", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document + " / " + c.name);
    // The provider keeps its list across the cases, so a refused charge is checked against the
    // count before it.
    const std::size_t before = psp_->Calls().size();
    pix::Charge cob;
    cob.CompradorDocumento = c.document;
    cob.CompradorNome = c.name;
    cob.ValorOriginal = 10.5;
    cob.TempoExpiracao = 3600;
    if (c.fails) {
      try {
        pix::CreateImmediateCharge(Config(), cob);
        // Reached only if nothing was thrown; without it a missing exception would go unnoticed.
        ADD_FAILURE() << "no failure";
      } catch (const pix::PixError& e) {
        EXPECT_STREQ(e.what(), pix::kMsgDebtorWithoutDocument);
      }
      EXPECT_EQ(psp_->Calls().size(), before) << "nothing reaches the provider";
      continue;
    }
    const pix::QrCodeData data = pix::CreateImmediateCharge(Config(), cob);
    const auto api = psp_->ApiCalls();
    ASSERT_FALSE(api.empty());
    const Json body = Json::parse(api.back().body);
    EXPECT_EQ(api.back().method, "PUT");
    // A body without "devedor" is read as null, to match the null that marks "no debtor" in the
    // table.
    EXPECT_EQ(body.contains("devedor") ? body["devedor"] : Json(nullptr), c.expectedDebtor);
    EXPECT_EQ(body["valor"]["original"], "10.50");
    EXPECT_EQ(body["calendario"]["expiracao"], 3600);
    EXPECT_TRUE(IsNewTxId(data.IdTX)) << data.IdTX;
    // The new txid is returned to the caller and used in the request path, and the two must agree
    // for the charge to be found later.
    EXPECT_EQ(api.back().path, "/cob/" + data.IdTX);
    EXPECT_EQ(data.QrCode, "00020101021226830014copia-e-cola") << "the copy-and-paste text, trimmed";
    EXPECT_EQ(data.idLocation, "1234");
  }
}

TEST_F(PixPSP, StoredActiveChargeIsReusedAndAConcludedOneReplaced) {
  const std::string active = "a1b2c3d4e5f60718293a4b5c6d7e8f90", concluded = "0f9e8d7c6b5a49382716f5e4d3c2b1a0";
  psp_->SetCharge(active, Json{{"txid", active}, {"status", "ATIVA"}});
  psp_->SetCharge(concluded, Json{{"txid", concluded}, {"status", "CONCLUIDA"}});

  pix::Charge cob;
  cob.ValorOriginal = 99;
  cob.QR_TXID = active;
  cob.QR_IDLOCATION = "55";
  cob.QR_LOCATION = "https://pix.example.com/qr/v2/guardada";
  // An active stored charge costs a single GET. The location id and the QR code come from what the
  // caller stored, with the scheme taken off the location: the provider's answer for this charge
  // has neither.
  pix::QrCodeData data = pix::CreateImmediateCharge(Config(), cob);
  auto api = psp_->ApiCalls();
  ASSERT_EQ(api.size(), 1u);
  EXPECT_EQ(api[0].method, "GET");
  EXPECT_EQ(api[0].path, "/cob/" + active);
  EXPECT_EQ(data.IdTX, active);
  EXPECT_EQ(data.idLocation, "55");
  std::map<std::string, std::string> fields;
  ASSERT_TRUE(pixtest::IsValidBrCode(data.QrCode, &fields)) << data.QrCode;
  EXPECT_EQ(fields["26.25"], "pix.example.com/qr/v2/guardada");

  cob.QR_TXID = concluded;
  data = pix::CreateImmediateCharge(Config(), cob);
  api = psp_->ApiCalls();
  // One call from the first part plus two now, the last of them the PUT. It goes under a fresh
  // txid and does not reuse the concluded one.
  ASSERT_EQ(api.size(), 3u);
  EXPECT_EQ(api[2].method, "PUT");
  EXPECT_NE(data.IdTX, concluded);
  EXPECT_TRUE(IsNewTxId(data.IdTX));
}

TEST_F(PixPSP, IssueLocationWithAStoredLocationAsksNothing) {
  pix::BoletoTitle title = MakeTitle();
  // An id and a location together are enough to build the code locally, so not even a token is
  // requested.
  title.EmissaoQrCode.idLocation = " 321 ";
  title.EmissaoQrCode.Location = FakePixProvider::kLocation;
  title.QrCodePIX.IdTX = "anterior";
  const pix::PixQrCode& qr = title.IssueLocation();
  EXPECT_TRUE(psp_->Calls().empty());
  EXPECT_TRUE(pixtest::IsValidBrCode(qr.QrCode)) << qr.QrCode;
  EXPECT_EQ(qr.Location, FakePixProvider::kLocation);
  EXPECT_EQ(qr.IdTX, "anterior") << "an empty stored txid keeps the title's";

  // Without the id the stored location no longer counts: a new one is requested, and the stored
  // txid is cleared because it belonged to the earlier data.
  title.EmissaoQrCode.idLocation.clear();
  title.EmissaoQrCode.TXID = "velho";
  title.IssueLocation();
  ASSERT_EQ(psp_->ApiCalls().size(), 1u);
  EXPECT_EQ(psp_->ApiCalls()[0].path, "/loc");
  EXPECT_EQ(title.QrCodePIX.idLocation, "1234");
  EXPECT_TRUE(title.EmissaoQrCode.TXID.empty());

  // With Gerar at 0 the title returns an empty code, and the request count stays where it was.
  title.EmissaoQrCode.Gerar = 0;
  EXPECT_TRUE(title.IssueLocation().QrCode.empty());
  EXPECT_EQ(psp_->ApiCalls().size(), 1u);
}

TEST_F(PixPSP, ABankOtherThanItauGivesEmptyDataWithoutAnyRequest) {
  pix::PixConfiguration config = Config();
  config.CodigoBanco = 1;
  pix::Charge cob;
  // With the supported bank code this name without a document would throw, so getting empty data
  // shows that the bank is checked first.
  cob.CompradorNome = "Sem Documento";  // the debtor rule is not reached either
  cob.QR_TXID = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
  cob.QR_IDLOCATION = "5";
  cob.QR_LOCATION = FakePixProvider::kLocation;
  // The lambdas hold config and cob by reference, so both must outlive the list. Each operation
  // has to return four empty strings.
  const std::vector<std::pair<const char*, std::function<pix::QrCodeData()>>> operations = {
      {"CreateLocation", [&] { return pix::CreateLocation(config, cob); }},
      {"QueryLocation", [&] { return pix::QueryLocation(config, cob); }},
      {"CreateImmediateCharge", [&] { return pix::CreateImmediateCharge(config, cob); }},
      {"CreateDueDateCharge", [&] { return pix::CreateDueDateCharge(config, cob); }},
      {"BuildExistingChargeQrCode", [&] { return pix::BuildExistingChargeQrCode(config, cob); }},
      {"BuildStoredLocationQrCode", [&] { return pix::BuildStoredLocationQrCode(config, cob); }},
  };
  for (const auto& [name, op] : operations) {
    const pix::QrCodeData d = op();
    EXPECT_EQ(d.idLocation + d.Location + d.QrCode + d.IdTX, "") << name;
  }
  pix::PaymentData payment;
  pix::PixCharge queried;
  // These two report through their return value, so they are checked outside the list. The final
  // check covers all eight operations and the token endpoint.
  EXPECT_FALSE(pix::RemoveDueDateCharge(config, cob));
  EXPECT_FALSE(pix::QueryImmediateCharge(config, cob, payment, queried));
  EXPECT_TRUE(psp_->Calls().empty());
}

TEST_F(PixPSP, IssueDueDateChargeRemovesTheOldDueDateChargeAndCreatesANewOne) {
  pix::BoletoTitle title = MakeTitle();
  title.EmissaoQrCode.TXID = "c0ffee00c0ffee00c0ffee00c0ffee00";
  title.EmissaoQrCode.CompradorDocumento = "123.456.789-09";
  title.EmissaoQrCode.CompradorNome = "João da Silva";
  title.EmissaoQrCode.DiasPagarAposVenc = 30;
  title.EmissaoQrCode.MultaModaliade = 2;
  title.EmissaoQrCode.MultaValorPerc = 2;
  title.EmissaoQrCode.JurosModaliade = 3;
  title.EmissaoQrCode.JurosValorPerc = 1.5;
  title.EmissaoQrCode.DescontoModaliade = 1;
  title.EmissaoQrCode.DescontoValorPerc = 15;
  // The refused PATCH must not stop the new charge: the two requests checked below are the removal
  // and the creation, in that order.
  psp_->SetCobVRevisionAnswer(404, R"({"title":"Cobrança não encontrada","status":404})");  // its failure is ignored

  const pix::PixQrCode& qr = title.IssueDueDateCharge();
  const auto api = psp_->ApiCalls();
  ASSERT_EQ(api.size(), 2u);
  EXPECT_EQ(api[0].method, "PATCH");
  EXPECT_EQ(api[0].path, "/cobv/c0ffee00c0ffee00c0ffee00c0ffee00");
  EXPECT_EQ(api[0].body, R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})");
  EXPECT_EQ(api[1].method, "PUT");
  EXPECT_EQ(api[1].path, "/cobv/" + qr.IdTX);
  const Json body = Json::parse(api[1].body);
  // The ordered JSON type compares members in sequence, so this checks the order of the keys as
  // well as their values.
  EXPECT_EQ(body["calendario"], Json({{"dataDeVencimento", "2024-06-10"}, {"validadeAposVencimento", 30}}));
  EXPECT_EQ(body["devedor"]["cpf"], "12345678909");
  // Amounts and percentages travel as strings with two decimals, 1.5 as "1.50". Discount modality
  // 1 is a list of dated entries, and its date is the due date of the title, 2024-06-10.
  EXPECT_EQ(body["valor"], Json::parse(R"({"original":"1530.25","multa":{"modalidade":2,"valorPerc":"2.00"},)"
                                       R"("juros":{"modalidade":3,"valorPerc":"1.50"},)"
                                       R"("desconto":{"modalidade":1,"descontoDataFixa":[{"data":"2024-06-10","valorPerc":"15.00"}]}})"));
  EXPECT_EQ(body["chave"], Config().ChavePIX);
  EXPECT_TRUE(IsNewTxId(qr.IdTX));
  EXPECT_TRUE(pixtest::IsValidBrCode(qr.QrCode)) << "built from the location when the PSP sends no copy-and-paste text";
  EXPECT_TRUE(title.EmissaoQrCode.TXID.empty());

  // Other discount modalities carry the value itself.
  title.EmissaoQrCode.DescontoModaliade = 3;
  // The PUT is the last request of an issue, so back() reads the new charge. The 15 now stands
  // directly in "desconto", with no dated list.
  title.IssueDueDateCharge();
  EXPECT_EQ(Json::parse(psp_->ApiCalls().back().body)["valor"]["desconto"], Json({{"modalidade", 3}, {"valorPerc", "15.00"}}));
}

TEST_F(PixPSP, QueryImmediateChargeByTxIdReadsThePayment) {
  const std::string txid = "5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b";
  psp_->SetCharge(txid, Json::parse(R"({"txid":")" + txid +
                                    R"(","revisao":0,"status":"CONCLUIDA","valor":{"original":"1530.25"},)"
                                    R"("pix":[{"endToEndId":"E12345678202405021000abcdefghijk","txid":")" +
                                    txid + R"(","valor":"1530.25","horario":"2024-05-02T13:45:10.123Z"}]})"));
  pix::BoletoTitle title = MakeTitle();
  // The title knows only a location id. The txid has to come from the provider's /loc answer, and
  // the title keeps it for later calls.
  title.EmissaoQrCode.idLocation = "88";
  auto query = title.QueryImmediateChargeByTxId();
  ASSERT_TRUE(query);
  EXPECT_EQ(query->ConsultaJson, txid);
  EXPECT_EQ(title.EmissaoQrCode.TXID, txid);
  EXPECT_EQ(query->DadosPagamento.Status, static_cast<int>(pix::PixChargeStatus::Concluida));
  EXPECT_DOUBLE_EQ(query->DadosPagamento.Valor, 1530.25);
  EXPECT_EQ(query->DadosPagamento.endToEndId, "E12345678202405021000abcdefghijk");
  // The "Z" in the timestamp means UTC, and the milliseconds must survive the conversion.
  EXPECT_EQ(query->DadosPagamento.DataHora, QDateTime(QDate(2024, 5, 2), QTime(13, 45, 10, 123), Qt::UTC));
  ASSERT_TRUE(query->CobCompleta);
  EXPECT_EQ(query->CobCompleta->txid, txid);
  EXPECT_EQ(Json::parse(query->RetornoJson)["pix"][0]["valor"], "1530.25");
  EXPECT_EQ(query->QrCodePIX.idLocation, "88");

  // A charge still open has no payment data; failures of the provider are swallowed.
  psp_->SetCharge(txid, Json{{"txid", txid}, {"status", "ATIVA"}});
  query = title.QueryImmediateChargeByTxId();
  EXPECT_EQ(query->DadosPagamento.Valor, 0);
  EXPECT_TRUE(query->DadosPagamento.endToEndId.empty());
  // Only the API address changes, so the token endpoint still answers and the failure comes from
  // the call after it.
  Configure({{"url_api_teste", "https://127.0.0.1:1"}});
  EXPECT_NO_THROW(title.QueryImmediateChargeByTxId());
}

TEST_F(PixPSP, AccessFailuresRaiseAndReachNoEndpoint) {
  struct Case {
    const char* name;
    std::function<void(pix::PixConfiguration&)> changeConfig;
    std::map<std::string, std::string> changeSettings;
    const char* message;
  };
  // Each case breaks one thing: the client's certificate, the CA that must vouch for the server,
  // the key password, the client secret, or the environment. The first three fail in the TLS
  // connection and share one message; the fourth gets as far as the token endpoint; the last has
  // no address configured and names the missing key.
  const std::vector<Case> cases = {
      {"sem certificado do cliente",
       [](auto& c) {
         c.ArqCertificado.clear();
         c.ArqChavePrivada.clear();
       },
       {},
       "Falha de comunicação com o PSP Pix"},
      {"servidor de outra CA", [](auto&) {}, {{"ca_file", certs_->otherCa}}, "Falha de comunicação com o PSP Pix"},
      {"senha da chave errada", [](auto&) {}, {{"key_password", "errada"}}, "Falha de comunicação com o PSP Pix"},
      {"segredo errado", [](auto& c) { c.ClientSecret = "outro"; }, {}, "Falha na autenticação com o PSP Pix (HTTP 401)"},
      {"ambiente sem endereço",
       [](auto& c) { c.Ambiente = pix::ambProducao; },
       {},
       "Endereço do PSP Pix não configurado: [pix_itau] url_token_producao"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewrites the settings from the defaults, so the wrong CA or password of one case does not
    // reach the next.
    Configure(c.changeSettings);
    pix::PixConfiguration config = Config();
    c.changeConfig(config);
    try {
      pix::CreateLocation(config, {});
      ADD_FAILURE() << "no failure";
    } catch (const pix::PixError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // ApiCalls is used because the wrong secret does reach /token; what must not happen is a
    // request after it.
    EXPECT_TRUE(psp_->ApiCalls().empty());
  }
}

TEST_F(PixPSP, IssueDueDateChargeChecksThePayerBeforeRemovingTheOldCharge) {
  struct Case {
    const char* name;
    const char* document;
    std::vector<std::string> methods;  // API calls, in order
    bool fails;
  } cases[] = {
      {"a name without CPF or CNPJ", "", {}, true},
      {"a name with a CPF", "123.456.789-09", {"PATCH", "PUT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = psp_->ApiCalls().size();
    pix::BoletoTitle title = MakeTitle();
    const std::string oldTxId = "c0ffee00c0ffee00c0ffee00c0ffee00";
    title.EmissaoQrCode.TXID = oldTxId;
    title.EmissaoQrCode.CompradorNome = "João da Silva";
    title.EmissaoQrCode.CompradorDocumento = c.document;
    // Fills the title as if an earlier charge had been issued, so the checks at the end can tell
    // whether it was replaced.
    title.QrCodePIX = {"1234", FakePixProvider::kLocation, "qr-da-cobranca-anterior", oldTxId};
    if (c.fails) {
      try {
        title.IssueDueDateCharge();
        ADD_FAILURE() << "no failure";
      } catch (const pix::PixError& e) {
        EXPECT_STREQ(e.what(), pix::kMsgDebtorWithoutDocument);
      }
    } else {
      title.IssueDueDateCharge();
    }
    std::vector<std::string> methods;
    const auto api = psp_->ApiCalls();
    // Takes only the requests of this case, since the provider still lists those of the one
    // before.
    for (std::size_t i = before; i < api.size(); ++i) methods.push_back(api[i].method);
    EXPECT_EQ(methods, c.methods);
    // A refused payer leaves the old charge in place, and the title still shows it.
    EXPECT_EQ(title.QrCodePIX.IdTX == oldTxId, c.fails);
    // Comparing with c.fails tests both directions: the old value must still be there after a
    // refusal and must be gone after a success.
    EXPECT_EQ(title.QrCodePIX.QrCode == "qr-da-cobranca-anterior", c.fails);
    EXPECT_EQ(title.EmissaoQrCode.TXID == oldTxId, c.fails);
  }
}

// A stored id of "." or ".." stays one segment under its endpoint: nothing collapses it into another path.
TEST_F(PixPSP, DotIdsStayInsideTheirEndpoint) {
  pix::PixClient client;
  pix::ItauPixProvider itau;
  ASSERT_TRUE(pix::ConfigureProvider(Config(), client, itau));
  struct Case {
    const char* method;
    const char* endpoint;
    std::function<bool(const std::string&)> call;
  } cases[] = {
      {"GET", "/loc", [&](const std::string& id) { return itau.Loc().QueryLocation(id); }},
      {"PUT", "/cob", [&](const std::string& id) { return itau.Cob().CreateImmediateCharge(id); }},
      {"GET", "/cob", [&](const std::string& id) { return itau.Cob().QueryImmediateCharge(id); }},
      {"PUT", "/cobv", [&](const std::string& id) { return itau.CobV().CreateCharge(id); }},
      {"PATCH", "/cobv",
       [&](const std::string& id) { return itau.CobV().ReviseCharge(id, pix::PixChargeStatus::RemovidaPeloUsuarioRecebedor); }},
  };
  for (const Case& c : cases) {
    for (const std::string id : {".", ".."}) {
      SCOPED_TRACE(std::string(c.method) + " " + c.endpoint + "/" + id);
      const std::size_t before = psp_->ApiCalls().size();
      // The result is ignored because it differs by endpoint: the provider answers 201 to the PUTs
      // and 404 to the GETs. What counts is the one request that was recorded.
      c.call(id);
      const auto api = psp_->ApiCalls();
      ASSERT_EQ(api.size(), before + 1);
      EXPECT_EQ(api.back().method, c.method);
      // `path` is recorded decoded, so it shows the id as given, even if it was sent
      // percent-encoded.
      EXPECT_EQ(api.back().path, std::string(c.endpoint) + "/" + id);
    }
  }
}

// Amounts, fines, interest and discounts are rounded as the module rounds numbers: halves away from zero.
TEST_F(PixPSP, AmountsRoundHalvesAwayFromZero) {
  // 0.125 and 10.125 are exact in binary, so rounding halves to even would give "0.12" and
  // "10.12". 0.995 is stored slightly below its decimal value, and plain two-decimal formatting
  // would print "0.99"; the expected "1.00" requires rounding that treats it as a half.
  struct Case {
    double amount;
    const char* text;
  } cases[] = {{0.125, "0.13"}, {10.125, "10.13"}, {0.995, "1.00"}, {1530.25, "1530.25"}, {2, "2.00"}, {0.004, "0.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pix::BoletoTitle title = MakeTitle();
    title.EmissaoQrCode.ValorOriginal = c.amount;
    title.EmissaoQrCode.MultaModaliade = 1;
    title.EmissaoQrCode.MultaValorPerc = c.amount;
    title.EmissaoQrCode.JurosModaliade = 1;
    title.EmissaoQrCode.JurosValorPerc = c.amount;
    title.EmissaoQrCode.DescontoModaliade = 1;
    title.EmissaoQrCode.DescontoValorPerc = c.amount;
    title.IssueDueDateCharge();
    Json valor = Json::parse(psp_->ApiCalls().back().body)["valor"];
    EXPECT_EQ(valor["original"], c.text);
    EXPECT_EQ(valor["multa"]["valorPerc"], c.text);
    EXPECT_EQ(valor["juros"]["valorPerc"], c.text);
    EXPECT_EQ(valor["desconto"]["descontoDataFixa"][0]["valorPerc"], c.text);
    // Modality 3 puts the value in another place of the body, so its rounding is checked
    // separately.
    title.EmissaoQrCode.DescontoModaliade = 3;
    title.IssueDueDateCharge();
    EXPECT_EQ(Json::parse(psp_->ApiCalls().back().body)["valor"]["desconto"]["valorPerc"], c.text);
    // The immediate charge builds its own body, so its amount is checked as well.
    title.IssueImmediateCharge();
    EXPECT_EQ(Json::parse(psp_->ApiCalls().back().body)["valor"]["original"], c.text);
  }
}

}  // namespace
