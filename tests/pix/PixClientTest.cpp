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

using pixteste::Certificados;
using pixteste::FakePixProvider;
using Json = nlohmann::ordered_json;

// Everything the Pix category logs while it lives.
class LogCapturado {
 public:
  LogCapturado() {
    linhas_().clear();
    anterior_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { linhas_().push_back(m); });
  }
  ~LogCapturado() { qInstallMessageHandler(anterior_); }
  QString Texto() const { return linhas_().join('\n'); }

 private:
  static QStringList& linhas_() {
    static QStringList l;
    return l;
  }
  QtMessageHandler anterior_ = nullptr;
};

class PixPSP : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { certs_ = new Certificados; }
  static void TearDownTestSuite() {
    delete certs_;
    certs_ = nullptr;
  }

  void SetUp() override {
    psp_ = std::make_unique<FakePixProvider>(*certs_);
    Configurar({});
  }

  // The installation settings that point the Itaú provider at the test PSP; `mudar` overrides keys.
  void Configurar(const std::map<std::string, std::string>& mudar) {
    std::map<std::string, std::string> chaves = {{"url_token_teste", psp_->URL() + "/token"},
                                                 {"url_api_teste", psp_->URL() + "/"},
                                                 {"ca_file", certs_->ca},
                                                 {"key_password", Certificados::kSenhaChave}};
    for (const auto& [k, v] : mudar) chaves[k] = v;
    const std::string xdg = certs_->Caminho("xdg");
    QDir().mkpath(QString::fromStdString(xdg + "/pesagem-abate"));
    const std::string arquivo = xdg + "/pesagem-abate/pesagem-abate.conf";
    {
      std::ofstream f(arquivo, std::ios::trunc);
      f << "[pix_itau]\n";
      for (const auto& [k, v] : chaves) f << k << "=" << v << "\n";
    }
    chmod(arquivo.c_str(), 0600);
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    config::Settings::Reload();
  }

  pix::PixConfiguration Config() const {
    pix::PixConfiguration c;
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

  pix::BoletoTitle Titulo() const {
    pix::BoletoTitle t;
    static_cast<pix::PixConfiguration&>(t.EmissaoQrCode) = Config();
    t.EmissaoQrCode.Gerar = 1;
    t.EmissaoQrCode.ValorOriginal = 1530.25;
    t.EmissaoQrCode.Vencimento = QDate(2024, 6, 10);
    return t;
  }

  static Certificados* certs_;
  std::unique_ptr<FakePixProvider> psp_;
};

Certificados* PixPSP::certs_ = nullptr;

bool TxIdNovo(const std::string& txid) { return QRegularExpression("^[0-9a-f]{32}$").match(QString::fromStdString(txid)).hasMatch(); }

TEST_F(PixPSP, CriarLocationSendsTheDefaultBodyOverMutualTlsAndLogsNoSecret) {
  LogCapturado log;
  pix::PixClient pixCD;
  pix::ItauPixProvider itau;
  ASSERT_TRUE(pix::ConfigurarPSP(Config(), pixCD, itau));
  pixCD.NivelLog = 4;
  auto& ep = itau.Loc();
  ep.LocSolicitada.Clear();
  ASSERT_TRUE(ep.CriarLocation("txid-do-log"));

  const auto chamadas = psp_->Chamadas();
  ASSERT_EQ(chamadas.size(), 2u);
  EXPECT_EQ(chamadas[0].caminho, "/token");
  EXPECT_EQ(chamadas[1].metodo, "POST");
  EXPECT_EQ(chamadas[1].caminho, "/loc");
  EXPECT_EQ(chamadas[1].corpo, R"({"tipoCob" : "cob"})");
  EXPECT_EQ(chamadas[1].tipoConteudo, "application/json");
  EXPECT_EQ(chamadas[1].autorizacao, std::string("Bearer ") + FakePixProvider::kToken);

  EXPECT_EQ(ep.LocCompleta.id, 1234);
  EXPECT_EQ(ep.LocCompleta.location, FakePixProvider::kLocation);
  std::map<std::string, std::string> campos;
  ASSERT_TRUE(pixteste::BRCodeValido(ep.CopiaECola, &campos)) << ep.CopiaECola;
  EXPECT_EQ(campos["26.25"], FakePixProvider::kLocation);
  EXPECT_EQ(campos["59"], "Frigorifico Sao Joao Indu");
  EXPECT_EQ(campos["61"], "78000000");

  const QString texto = log.Texto();
  EXPECT_TRUE(texto.contains("CriarLocation( txid-do-log )")) << texto.toStdString();
  for (const char* segredo : {FakePixProvider::kClientSecret, Certificados::kSenhaChave, FakePixProvider::kToken})
    EXPECT_FALSE(texto.contains(segredo)) << segredo;

  // A location asked for a due-date charge goes as the schema says.
  ep.LocSolicitada.tipoCob = "cobv";
  ASSERT_TRUE(ep.CriarLocation("x"));
  EXPECT_EQ(psp_->Chamadas().back().corpo, R"({"tipoCob":"cobv"})");
  EXPECT_EQ(psp_->Chamadas().size(), 3u) << "the token is reused within one component";
}

TEST_F(PixPSP, AnErrorAnswerFillsTheProblemAndGivesNoQrCode) {
  psp_->DefinirRespostaLoc(400, R"({"type":"https://pix.bcb.gov.br/api/v2/error/LocOperacaoInvalida","title":"Location inválida",)"
                                R"("status":400,"detail":"tipoCob inválido","correlationId":"c-1",)"
                                R"("violacoes":[{"razao":"valor inválido","propriedade":"tipoCob","valor":"x"}]})");
  pix::PixClient pixCD;
  pix::ItauPixProvider itau;
  ASSERT_TRUE(pix::ConfigurarPSP(Config(), pixCD, itau));
  auto& ep = itau.Loc();
  EXPECT_FALSE(ep.CriarLocation("t"));
  EXPECT_EQ(ep.Problema.status, 400);
  EXPECT_EQ(ep.Problema.title, "Location inválida");
  EXPECT_EQ(ep.Problema.detail, "tipoCob inválido");
  EXPECT_EQ(ep.Problema.correlationId, "c-1");
  ASSERT_EQ(ep.Problema.violacoes.size(), 1u);
  EXPECT_EQ(ep.Problema.violacoes[0].propriedade, "tipoCob");
  EXPECT_TRUE(ep.CopiaECola.empty());

  // A 201 that is not JSON is no success either, and a plain-text error still leaves its status.
  psp_->DefinirRespostaLoc(201, "<html>ok</html>");
  EXPECT_FALSE(ep.CriarLocation("t"));
  psp_->DefinirRespostaLoc(503, "Service Unavailable");
  EXPECT_FALSE(ep.CriarLocation("t"));
  EXPECT_EQ(ep.Problema.status, 503);
  EXPECT_EQ(ep.Problema.detail, "Service Unavailable");

  const pix::QrCodeData dados = pix::CriarLocationPix(Config(), {});
  EXPECT_EQ(dados.idLocation + dados.Location + dados.QrCode + dados.IdTX, "");
}

TEST_F(PixPSP, ConsultarLocationAsksOnlyWithAnIdAndKeepsItInsideThePath) {
  pix::PixClient pixCD;
  pix::ItauPixProvider itau;
  ASSERT_TRUE(pix::ConfigurarPSP(Config(), pixCD, itau));
  EXPECT_FALSE(itau.Loc().ConsultarLocation(""));
  EXPECT_TRUE(psp_->Chamadas().empty());

  EXPECT_FALSE(itau.Loc().ConsultarLocation("1/../../token"));
  ASSERT_EQ(psp_->ChamadasApi().size(), 1u);
  EXPECT_EQ(psp_->ChamadasApi()[0].alvo, "/loc/1%2F..%2F..%2Ftoken");

  psp_->DefinirCobranca("b3f1c0de0a6e4e7a9d0c2a1b5e6f7a8b", Json{{"status", "ATIVA"}});
  pix::Charge cob;
  cob.QR_IDLOCATION = "77";
  const pix::QrCodeData dados = pix::ConsultarLocationPix(Config(), cob);
  EXPECT_EQ(psp_->ChamadasApi().back().caminho, "/loc/77");
  EXPECT_EQ(dados.idLocation, "77");
  EXPECT_EQ(dados.Location, FakePixProvider::kLocation);
  EXPECT_EQ(dados.IdTX, "b3f1c0de0a6e4e7a9d0c2a1b5e6f7a8b");
  EXPECT_TRUE(pixteste::BRCodeValido(dados.QrCode));
}

TEST_F(PixPSP, DebtorRule) {
  struct Caso {
    std::string documento, nome;
    Json devedorEsperado;  // null: no debtor sent
    bool falha;
  };
  const std::vector<Caso> casos = {
      {"123.456.789-09", "João da Silva", Json{{"cpf", "12345678909"}, {"nome", "João da Silva"}}, false},
      {"12.345.678/0001-95", "  Açougue Boi Gordo Ltda ", Json{{"cnpj", "12345678000195"}, {"nome", "Açougue Boi Gordo Ltda"}}, false},
      {"123.456.789-09", "   ", nullptr, false},
      {"", "João da Silva", nullptr, true},
      {"--./", "João da Silva", nullptr, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.documento + " / " + c.nome);
    const std::size_t antes = psp_->Chamadas().size();
    pix::Charge cob;
    cob.CompradorDocumento = c.documento;
    cob.CompradorNome = c.nome;
    cob.ValorOriginal = 10.5;
    cob.TempoExpiracao = 3600;
    if (c.falha) {
      try {
        pix::CriarCobrancaImediataPix(Config(), cob);
        ADD_FAILURE() << "no failure";
      } catch (const pix::PixError& e) {
        EXPECT_STREQ(e.what(), pix::kMsgDevedorSemDocumento);
      }
      EXPECT_EQ(psp_->Chamadas().size(), antes) << "nothing reaches the provider";
      continue;
    }
    const pix::QrCodeData dados = pix::CriarCobrancaImediataPix(Config(), cob);
    const auto api = psp_->ChamadasApi();
    ASSERT_FALSE(api.empty());
    const Json corpo = Json::parse(api.back().corpo);
    EXPECT_EQ(api.back().metodo, "PUT");
    EXPECT_EQ(corpo.contains("devedor") ? corpo["devedor"] : Json(nullptr), c.devedorEsperado);
    EXPECT_EQ(corpo["valor"]["original"], "10.50");
    EXPECT_EQ(corpo["calendario"]["expiracao"], 3600);
    EXPECT_TRUE(TxIdNovo(dados.IdTX)) << dados.IdTX;
    EXPECT_EQ(api.back().caminho, "/cob/" + dados.IdTX);
    EXPECT_EQ(dados.QrCode, "00020101021226830014copia-e-cola") << "the copy-and-paste text, trimmed";
    EXPECT_EQ(dados.idLocation, "1234");
  }
}

TEST_F(PixPSP, StoredActiveChargeIsReusedAndAConcludedOneReplaced) {
  const std::string ativa = "a1b2c3d4e5f60718293a4b5c6d7e8f90", concluida = "0f9e8d7c6b5a49382716f5e4d3c2b1a0";
  psp_->DefinirCobranca(ativa, Json{{"txid", ativa}, {"status", "ATIVA"}});
  psp_->DefinirCobranca(concluida, Json{{"txid", concluida}, {"status", "CONCLUIDA"}});

  pix::Charge cob;
  cob.ValorOriginal = 99;
  cob.QR_TXID = ativa;
  cob.QR_IDLOCATION = "55";
  cob.QR_LOCATION = "https://pix.example.com/qr/v2/guardada";
  pix::QrCodeData dados = pix::CriarCobrancaImediataPix(Config(), cob);
  auto api = psp_->ChamadasApi();
  ASSERT_EQ(api.size(), 1u);
  EXPECT_EQ(api[0].metodo, "GET");
  EXPECT_EQ(api[0].caminho, "/cob/" + ativa);
  EXPECT_EQ(dados.IdTX, ativa);
  EXPECT_EQ(dados.idLocation, "55");
  std::map<std::string, std::string> campos;
  ASSERT_TRUE(pixteste::BRCodeValido(dados.QrCode, &campos)) << dados.QrCode;
  EXPECT_EQ(campos["26.25"], "pix.example.com/qr/v2/guardada");

  cob.QR_TXID = concluida;
  dados = pix::CriarCobrancaImediataPix(Config(), cob);
  api = psp_->ChamadasApi();
  ASSERT_EQ(api.size(), 3u);
  EXPECT_EQ(api[2].metodo, "PUT");
  EXPECT_NE(dados.IdTX, concluida);
  EXPECT_TRUE(TxIdNovo(dados.IdTX));
}

TEST_F(PixPSP, GerarLocationPixWithAStoredLocationAsksNothing) {
  pix::BoletoTitle titulo = Titulo();
  titulo.EmissaoQrCode.idLocation = " 321 ";
  titulo.EmissaoQrCode.Location = FakePixProvider::kLocation;
  titulo.QrCodePIX.IdTX = "anterior";
  const pix::PixQrCode& qr = titulo.GerarLocationPix();
  EXPECT_TRUE(psp_->Chamadas().empty());
  EXPECT_TRUE(pixteste::BRCodeValido(qr.QrCode)) << qr.QrCode;
  EXPECT_EQ(qr.Location, FakePixProvider::kLocation);
  EXPECT_EQ(qr.IdTX, "anterior") << "an empty stored txid keeps the title's";

  titulo.EmissaoQrCode.idLocation.clear();
  titulo.EmissaoQrCode.TXID = "velho";
  titulo.GerarLocationPix();
  ASSERT_EQ(psp_->ChamadasApi().size(), 1u);
  EXPECT_EQ(psp_->ChamadasApi()[0].caminho, "/loc");
  EXPECT_EQ(titulo.QrCodePIX.idLocation, "1234");
  EXPECT_TRUE(titulo.EmissaoQrCode.TXID.empty());

  titulo.EmissaoQrCode.Gerar = 0;
  EXPECT_TRUE(titulo.GerarLocationPix().QrCode.empty());
  EXPECT_EQ(psp_->ChamadasApi().size(), 1u);
}

TEST_F(PixPSP, ABankOtherThanItauGivesEmptyDataWithoutAnyRequest) {
  pix::PixConfiguration config = Config();
  config.CodigoBanco = 1;
  pix::Charge cob;
  cob.CompradorNome = "Sem Documento";  // the debtor rule is not reached either
  cob.QR_TXID = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
  cob.QR_IDLOCATION = "5";
  cob.QR_LOCATION = FakePixProvider::kLocation;
  const std::vector<std::pair<const char*, std::function<pix::QrCodeData()>>> operacoes = {
      {"CriarLocationPix", [&] { return pix::CriarLocationPix(config, cob); }},
      {"ConsultarLocationPix", [&] { return pix::ConsultarLocationPix(config, cob); }},
      {"CriarCobrancaImediataPix", [&] { return pix::CriarCobrancaImediataPix(config, cob); }},
      {"CriarCobrancaVencimentoPix", [&] { return pix::CriarCobrancaVencimentoPix(config, cob); }},
      {"QrCodeCobrancaExistente", [&] { return pix::QrCodeCobrancaExistente(config, cob); }},
      {"QrCodeLocationArmazenada", [&] { return pix::QrCodeLocationArmazenada(config, cob); }},
  };
  for (const auto& [nome, op] : operacoes) {
    const pix::QrCodeData d = op();
    EXPECT_EQ(d.idLocation + d.Location + d.QrCode + d.IdTX, "") << nome;
  }
  pix::PaymentData pagamento;
  pix::PixCharge consultada;
  EXPECT_FALSE(pix::RemoverCobrancaVencimentoPix(config, cob));
  EXPECT_FALSE(pix::ConsultarCobrancaImediataPix(config, cob, pagamento, consultada));
  EXPECT_TRUE(psp_->Chamadas().empty());
}

TEST_F(PixPSP, GerarCobrancaPixRemovesTheOldDueDateChargeAndCreatesANewOne) {
  pix::BoletoTitle titulo = Titulo();
  titulo.EmissaoQrCode.TXID = "c0ffee00c0ffee00c0ffee00c0ffee00";
  titulo.EmissaoQrCode.CompradorDocumento = "123.456.789-09";
  titulo.EmissaoQrCode.CompradorNome = "João da Silva";
  titulo.EmissaoQrCode.DiasPagarAposVenc = 30;
  titulo.EmissaoQrCode.MultaModaliade = 2;
  titulo.EmissaoQrCode.MultaValorPerc = 2;
  titulo.EmissaoQrCode.JurosModaliade = 3;
  titulo.EmissaoQrCode.JurosValorPerc = 1.5;
  titulo.EmissaoQrCode.DescontoModaliade = 1;
  titulo.EmissaoQrCode.DescontoValorPerc = 15;
  psp_->DefinirRespostaRevisaoCobV(404, R"({"title":"Cobrança não encontrada","status":404})");  // its failure is ignored

  const pix::PixQrCode& qr = titulo.GerarCobrancaPix();
  const auto api = psp_->ChamadasApi();
  ASSERT_EQ(api.size(), 2u);
  EXPECT_EQ(api[0].metodo, "PATCH");
  EXPECT_EQ(api[0].caminho, "/cobv/c0ffee00c0ffee00c0ffee00c0ffee00");
  EXPECT_EQ(api[0].corpo, R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})");
  EXPECT_EQ(api[1].metodo, "PUT");
  EXPECT_EQ(api[1].caminho, "/cobv/" + qr.IdTX);
  const Json corpo = Json::parse(api[1].corpo);
  EXPECT_EQ(corpo["calendario"], Json({{"dataDeVencimento", "2024-06-10"}, {"validadeAposVencimento", 30}}));
  EXPECT_EQ(corpo["devedor"]["cpf"], "12345678909");
  EXPECT_EQ(corpo["valor"], Json::parse(R"({"original":"1530.25","multa":{"modalidade":2,"valorPerc":"2.00"},)"
                                        R"("juros":{"modalidade":3,"valorPerc":"1.50"},)"
                                        R"("desconto":{"modalidade":1,"descontoDataFixa":[{"data":"2024-06-10","valorPerc":"15.00"}]}})"));
  EXPECT_EQ(corpo["chave"], Config().ChavePIX);
  EXPECT_TRUE(TxIdNovo(qr.IdTX));
  EXPECT_TRUE(pixteste::BRCodeValido(qr.QrCode)) << "built from the location when the PSP sends no copy-and-paste text";
  EXPECT_TRUE(titulo.EmissaoQrCode.TXID.empty());

  // Other discount modalities carry the value itself.
  titulo.EmissaoQrCode.DescontoModaliade = 3;
  titulo.GerarCobrancaPix();
  EXPECT_EQ(Json::parse(psp_->ChamadasApi().back().corpo)["valor"]["desconto"], Json({{"modalidade", 3}, {"valorPerc", "15.00"}}));
}

TEST_F(PixPSP, ConsultarCobrancaImediataTXIdReadsThePayment) {
  const std::string txid = "5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b";
  psp_->DefinirCobranca(txid, Json::parse(R"({"txid":")" + txid +
                                          R"(","revisao":0,"status":"CONCLUIDA","valor":{"original":"1530.25"},)"
                                          R"("pix":[{"endToEndId":"E12345678202405021000abcdefghijk","txid":")" +
                                          txid + R"(","valor":"1530.25","horario":"2024-05-02T13:45:10.123Z"}]})"));
  pix::BoletoTitle titulo = Titulo();
  titulo.EmissaoQrCode.idLocation = "88";
  auto consulta = titulo.ConsultarCobrancaImediataTXId();
  ASSERT_TRUE(consulta);
  EXPECT_EQ(consulta->ConsultaJson, txid);
  EXPECT_EQ(titulo.EmissaoQrCode.TXID, txid);
  EXPECT_EQ(consulta->DadosPagamento.Status, static_cast<int>(pix::PixChargeStatus::Concluida));
  EXPECT_DOUBLE_EQ(consulta->DadosPagamento.Valor, 1530.25);
  EXPECT_EQ(consulta->DadosPagamento.endToEndId, "E12345678202405021000abcdefghijk");
  EXPECT_EQ(consulta->DadosPagamento.DataHora, QDateTime(QDate(2024, 5, 2), QTime(13, 45, 10, 123), Qt::UTC));
  ASSERT_TRUE(consulta->CobCompleta);
  EXPECT_EQ(consulta->CobCompleta->txid, txid);
  EXPECT_EQ(Json::parse(consulta->RetornoJson)["pix"][0]["valor"], "1530.25");
  EXPECT_EQ(consulta->QrCodePIX.idLocation, "88");

  // A charge still open has no payment data; failures of the provider are swallowed.
  psp_->DefinirCobranca(txid, Json{{"txid", txid}, {"status", "ATIVA"}});
  consulta = titulo.ConsultarCobrancaImediataTXId();
  EXPECT_EQ(consulta->DadosPagamento.Valor, 0);
  EXPECT_TRUE(consulta->DadosPagamento.endToEndId.empty());
  Configurar({{"url_api_teste", "https://127.0.0.1:1"}});
  EXPECT_NO_THROW(titulo.ConsultarCobrancaImediataTXId());
}

TEST_F(PixPSP, AccessFailuresRaiseAndReachNoEndpoint) {
  struct Caso {
    const char* nome;
    std::function<void(pix::PixConfiguration&)> mudarConfig;
    std::map<std::string, std::string> mudarAjustes;
    const char* mensagem;
  };
  const std::vector<Caso> casos = {
      {"sem certificado do cliente",
       [](auto& c) {
         c.ArqCertificado.clear();
         c.ArqChavePrivada.clear();
       },
       {},
       "Falha de comunicação com o PSP Pix"},
      {"servidor de outra CA", [](auto&) {}, {{"ca_file", certs_->outraCa}}, "Falha de comunicação com o PSP Pix"},
      {"senha da chave errada", [](auto&) {}, {{"key_password", "errada"}}, "Falha de comunicação com o PSP Pix"},
      {"segredo errado", [](auto& c) { c.ClientSecret = "outro"; }, {}, "Falha na autenticação com o PSP Pix (HTTP 401)"},
      {"ambiente sem endereço",
       [](auto& c) { c.Ambiente = pix::ambProducao; },
       {},
       "Endereço do PSP Pix não configurado: [pix_itau] url_token_producao"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Configurar(c.mudarAjustes);
    pix::PixConfiguration config = Config();
    c.mudarConfig(config);
    try {
      pix::CriarLocationPix(config, {});
      ADD_FAILURE() << "no failure";
    } catch (const pix::PixError& e) {
      EXPECT_STREQ(e.what(), c.mensagem);
    }
    EXPECT_TRUE(psp_->ChamadasApi().empty());
  }
}

}  // namespace
