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
#include <QRegularExpression>
#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>

#include "pix/FakePixProvider.h"

namespace {

using pixtest::Certificates;
using pixtest::FakePixProvider;

// One provider for the suite: the library reads the installation settings that point at it once.
class PublicPix : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs_ = new Certificates;
    psp_ = new FakePixProvider(*certs_);
    const std::string xdg = certs_->PathOf("xdg");
    QDir().mkpath(QString::fromStdString(xdg + "/pesagem-abate"));
    const std::string file = xdg + "/pesagem-abate/pesagem-abate.conf";
    {
      std::ofstream f(file, std::ios::trunc);
      f << "[pix_itau]\nurl_token_teste=" << psp_->URL() << "/token\nurl_api_teste=" << psp_->URL() << "/\nca_file=" << certs_->ca
        << "\nkey_password=" << Certificates::kKeyPassword << "\n";
    }
    chmod(file.c_str(), 0600);
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete psp_;
    delete certs_;
  }

  static pesagemabate::PixAccount Account() {
    pesagemabate::PixAccount a;
    a.pixKey = "7d9f0335-8dcc-4054-9bf9-0dbd61d36906";
    a.receiverName = "Frigorífico São João";
    a.receiverPostalCode = "78.000-000";
    a.receiverCity = "Várzea Grande";
    a.receiverState = "MT";
    a.timeout = std::chrono::milliseconds(5000);
    a.clientId = FakePixProvider::kClientId;
    a.clientSecret = FakePixProvider::kClientSecret;
    a.certificateFile = certs_->clientCert;
    a.privateKeyFile = certs_->clientKey;
    return a;
  }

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
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(QString::fromStdString(code.txid)).hasMatch()) << code.txid;
  EXPECT_EQ(code.brCode, "00020101021226830014copia-e-cola");
  const auto calls = psp_->ApiCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().method, "PUT");
  EXPECT_EQ(calls.back().path, "/cob/" + code.txid);
  const auto body = nlohmann::json::parse(calls.back().body);
  EXPECT_EQ(body["valor"]["original"], "10.50");
  EXPECT_EQ(body["devedor"]["nome"], "João da Silva");
}

TEST_F(PublicPix, FailuresReachTheCallerAsTheLibrarysError) {
  const std::size_t before = psp_->Calls().size();
  pesagemabate::PixChargeRequest request;
  request.amount = 1;
  request.debtorName = "João da Silva";  // a name without a document
  try {
    pesagemabate::PixCharges(Account()).CreateImmediateCharge(request);
    ADD_FAILURE() << "no failure";
  } catch (const pesagemabate::Error& e) {
    EXPECT_STREQ(e.what(), "Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ");
  }
  EXPECT_EQ(psp_->Calls().size(), before) << "nothing reaches the provider";
  EXPECT_THROW(pesagemabate::DynamicBrCode({"Frigorífico", "Cuiabá", "", "", "TX"}), pesagemabate::Error) << "no location";
}

TEST(PublicBrCode, PayloadCarriesTheLocationAndEndsWithItsChecksum) {
  const std::string code =
      pesagemabate::DynamicBrCode({"Frigorífico São João", "Várzea Grande", "78000-000", "https://pix.example.com/qr/v2/9d36b84f", "TX42"});
  std::map<std::string, std::string> fields;
  ASSERT_TRUE(pixtest::IsValidBrCode(code, &fields)) << code;
  EXPECT_EQ(fields["26.25"], "pix.example.com/qr/v2/9d36b84f");
  EXPECT_EQ(fields["59"], "Frigorifico Sao Joao");
  EXPECT_EQ(fields["62.05"], "TX42");
  char crc[5];
  std::snprintf(crc, sizeof crc, "%04X", pesagemabate::BrCodeChecksum(std::string_view(code).substr(0, code.size() - 4)));
  EXPECT_EQ(code.substr(code.size() - 4), crc);
}

TEST(PublicSoap, RegistryListsThePortTypesAndAClientCallsOne) {
  const auto all = pesagemabate::RegisteredSoapPortTypes();
  const auto routes = std::find_if(all.begin(), all.end(), [](const auto& p) { return p.name == "VisiLog_Rotas_PRO_WSSoap"; });
  ASSERT_NE(routes, all.end());
  EXPECT_EQ(routes->unit, "U_RoterizacaoVisilogWS");
  ASSERT_FALSE(routes->operations.empty());
  EXPECT_EQ(routes->operations[0].name, "getRotas");
  EXPECT_EQ(routes->operations[0].parameters, (std::vector<std::string>{"SeacAut", "Lote", "status", "codRota", "date"}));

  httplib::Server server;
  std::string received;
  server.Post(".*", [&](const httplib::Request& r, httplib::Response& res) {
    received = r.body;
    res.set_content(R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
                    R"(<soap:Body><getRotasResponse xmlns="http://tempuri.org/"><getRotasResult>rota 12</getRotasResult>)"
                    R"(</getRotasResponse></soap:Body></soap:Envelope>)",
                    "text/xml; charset=utf-8");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  pesagemabate::SoapService service("VisiLog_Rotas_PRO_WSSoap", {.url = "http://127.0.0.1:" + std::to_string(port) + "/ws"});
  const pesagemabate::SoapAnswer answer = service.Invoke("getRotas", {"token", "L7", "A", "", "2026-12-15"});
  server.stop();
  thread.join();
  EXPECT_EQ(answer.result, "rota 12");
  EXPECT_NE(received.find(">L7<"), std::string::npos) << received;
  EXPECT_THROW(pesagemabate::SoapService("NoSuchPortType", {.url = "http://127.0.0.1:1/"}), pesagemabate::Error);
  EXPECT_THROW(service.Invoke("noSuchOperation", {}), pesagemabate::Error);
}

TEST(PublicSoap, AMovedFromServiceSaysSoOnUseAndWorksOnceAssignedAgain) {
  pesagemabate::SoapService service("VisiLog_Rotas_PRO_WSSoap", {.url = "http://127.0.0.1:1/ws"});
  pesagemabate::SoapService taken(std::move(service));
  EXPECT_THROW(service.Invoke("getRotas", {"token", "L7", "A", "", "2026-12-15"}), pesagemabate::UsageError);
  EXPECT_THROW(service.InvokeNamed("getRotas", {{"Lote", "L7"}}), pesagemabate::UsageError);
  service = std::move(taken);
  try {
    service.Invoke("noSuchOperation", {});
    ADD_FAILURE() << "no error";
  } catch (const pesagemabate::Error& e) {
    EXPECT_NE(std::string(e.what()).find("noSuchOperation"), std::string::npos) << "the service again: " << e.what();
  }
}

}  // namespace
