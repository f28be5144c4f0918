/*
 * These tests drive a weighing station end to end and check what leaves it: messages to a
 * simulated traceability service and labels sent to printers. Each one prepares database rows
 * first, then opens the station, because the service address and the label settings take effect on
 * opening. Weighings put messages in an outbox table that another thread delivers, so tests wait
 * on that table before reading what the simulator received. The last test measures how long a
 * weighing blocks the station when the service answers, refuses or hangs.
 */
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>

#include "support/Wait.h"

#include "EcoTraceSim.h"
#include "StationFixture.h"
#include "session/SharedSession.h"

namespace {

const ecotracesim::Credenciais kCredentials{"12345678000195", "balanca@frigorifico.com.br", "senha-de-teste"};

class Links : public StationTest {
 protected:
  void Integration(const std::string& url) { RegisterTraceability(url, kCredentials.email, kCredentials.password); }
  // Call this after `Integration` and any parameter updates: `Open` is where the service URL is
  // examined, so rows written later would miss it.
  void StartReading() {
    Workstation();
    Open();
    station->ToggleReading();
  }
  // The outbox's sender delivers on its own thread: wait until `n` messages are marked sent (the
  // call log is written in the same transaction).
  bool Delivered(int64_t n) {
    // A slow first attempt is tried again after the retry wait (seconds).
    return testsupport::WaitFor(
        [&] { return Value("select count(*) from orvex_mat.integracao_saida where situacao = 'ENVIADO'").AsInteger() == n; },
        std::chrono::seconds(20));
  }
  // Logins are left out so that sizes and indexes in the tests count business calls only, however
  // many times the sender authenticates.
  std::vector<ecotracesim::Recebido> Operations() {
    std::vector<ecotracesim::Recebido> out;
    for (auto& r : sim.Received())
      if (r.path != "/Ecotrace/Autenticacao") out.push_back(r);
    return out;
  }
  // It holds the same credentials that `Integration` registers, and it listens only in tests that
  // call `Start`.
  ecotracesim::EcoTraceSim sim{kCredentials};
};

TEST_F(Links, RecordedHalfIsReportedWithTheLotOfThePurchaseOrder) {
  sim.Start();
  Integration(sim.BaseUrl());
  Animal(15, "10:00:00");
  StartReading();
  ASSERT_TRUE(station->Outputs().TraceabilityEnabled());
  Weigh(0.0);
  Weigh(153.0);  // half A
  Weigh(0.0);
  Weigh(163.5);  // half B: 160.5
  ASSERT_EQ(Carcasses().RecordCount(), 1);
  // One message is expected per half. The count must match exactly, so an extra message sent
  // before the check would also make the wait fail.
  ASSERT_TRUE(Delivered(2));
  const auto ops = Operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[1].path, "/Ecotrace/AtualizaPeso");
  // The second half read 163.5 on the scale; 3 are taken off, giving 160.5, and the body carries
  // it as text with two decimals.
  EXPECT_EQ(ops[1].body, "{\"in_dt_abate\":\"" + today + "\",\"in_nr_sequencial\":15,\"in_nr_banda\":2,\"in_peso\":\"160.50\"}");
  EXPECT_EQ(Value("select identificador from orvex_mat.integracao_log order by id_integracao_log desc limit 1").AsString(),
            "Lote 512-7 - Banda 2 - Sequência 15");
  // The traceability session carries the station's company.
  const auto session = station->Outputs().Sender()->Session();
  EXPECT_EQ(session.company, 1);
  EXPECT_EQ(session.role, "orvex_user");
}

TEST_F(Links, NothingGoesOutForAWeightThatWasNotRecorded) {
  sim.Start();
  Integration(sim.BaseUrl());
  // With every weight class inactive, the 150 net finds no class and no carcass row is recorded.
  Exec("update orvex_pec.classificacao_pesagem set ativo = 0");
  Animal(15, "10:00:00");
  StartReading();
  Weigh(0.0);
  Weigh(153.0);
  EXPECT_EQ(Carcasses().RecordCount(), 0);
  // The table is checked as well as the simulator, since a message could be queued here and not
  // yet delivered.
  EXPECT_EQ(Value("select count(*) from orvex_mat.integracao_saida").AsInteger(), 0);
  EXPECT_TRUE(Operations().empty());
}

TEST_F(Links, ReversalCancelsWithTheLotOfTheLastRefresh) {
  sim.Start();
  Integration(sim.BaseUrl());
  Animal(15, "10:00:00");
  StartReading();
  Weigh(0.0);
  Weigh(153.0);
  ASSERT_TRUE(Delivered(1));
  // Dropping the weight call leaves the cancel as the only operation received. The outbox keeps
  // its first row, which is why the next wait is for 2 and not 1.
  sim.ClearReceived();
  station->ReverseLastWeighing();
  ASSERT_TRUE(Delivered(2));
  const auto ops = Operations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].path, "/Ecotrace/CancelaPeso");
  EXPECT_NE(ops[0].body.find("\"in_nr_banda\":1"), std::string::npos) << ops[0].body;
  EXPECT_NE(ops[0].body.find("\"in_nr_sequencial\":15"), std::string::npos) << ops[0].body;
  EXPECT_EQ(Value("select identificador from orvex_mat.integracao_log order by id_integracao_log desc limit 1").AsString(),
            "Lote 512-7 - Banda 1 - Sequência 15");
  EXPECT_EQ(Carcasses().RecordCount(), 0);
}

// No integration is registered here, yet recording and reversing a half must work just the same.
TEST_F(Links, WithoutTheIntegrationNothingIsSent) {
  Animal(15, "10:00:00");
  StartReading();
  EXPECT_FALSE(station->Outputs().TraceabilityEnabled());
  Weigh(0.0);
  Weigh(153.0);
  EXPECT_EQ(Carcasses().RecordCount(), 1);
  station->ReverseLastWeighing();
  EXPECT_EQ(Carcasses().RecordCount(), 0);
}

TEST_F(Links, UrlWithoutANumericPortFailsTheCreation) {
  // The only colon belongs to the scheme, so no port can be read from this URL and `Open` must
  // throw.
  Integration("http://servidor-sem-porta");
  Workstation();
  try {
    Open();
    FAIL() << "the form must not open";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("porta"), std::string::npos) << e.what();
  }
}

TEST_F(Links, SimultaneousLabelConfiguration) {
  Exec("insert into orvex_ven.layout_exp (id_layout_exp, ativo) values (5, 1)");
  Exec(
      "update orvex_pec.parametros set local_imp_etq_rastreabilidade = 1, utiliza_etiquetas_simultaneas = 1, "
      "layout_etiqueta_classificacao = 5, imprimir_p1_traseiro = 1, imprimir_p1_dianteiro = 1, imprimir_p2_ponta_agulha = 1");
  Workstation();
  // The second printer's port is left empty on purpose: opening still succeeds, but with a warning
  // that names the printer and the workstation.
  Exec("update orvex_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:9', porta_impressora_2 = ''");
  Open();
  EXPECT_TRUE(station->Company().SimultaneousLabels());
  EXPECT_FALSE(station->Company().SingleLabel());
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_EQ(dialogs.shown.back().text, "Atenção! Porta Impressora#2 não informada nos parâmetros da Estação de Trabalho TESTE01");
  EXPECT_EQ(dialogs.shown.back().icon, ui::Icon::Warning);

  Exec("update orvex_pcp.parametro_balanca set porta_impressora_2 = '127.0.0.1:9'");
  dialogs.Clear();
  // Opening again picks up the changed row; the dialogs were cleared first so that an empty list
  // proves the warning is gone.
  Open();
  EXPECT_TRUE(dialogs.shown.empty());
  // The two flags set for printer 1 give "1,3", and the single one for printer 2 gives "2".
  EXPECT_EQ(station->Outputs().LabelPrinter().Printers()[0].pieces, "1,3");
  EXPECT_EQ(station->Outputs().LabelPrinter().Printers()[1].pieces, "2");
  EXPECT_EQ(station->Outputs().LabelPrinter().LayoutId(), 5);

  Exec("update orvex_ven.layout_exp set ativo = 0");
  Open();
  EXPECT_EQ(dialogs.shown.back().text,
            "O Layout (5) parametrizado na aba \"Classificação Final\" no programa \"Parâmetros Compra de Gado\", está \"Inativo\" ");
  // An empty badge prints nothing and raises nothing.
  EXPECT_NO_THROW(station->Outputs().PrintBadgeLabels("", "A"));
}

TEST_F(Links, SingleLabelGoesToThePrinterWithTheRecordedHalf) {
  // Listening on port 0 lets the system choose a free port, which is then written to the
  // parameters through `serverPort()`.
  QTcpServer impressora;  // a Zebra on raw TCP
  ASSERT_TRUE(impressora.listen(QHostAddress::LocalHost, 0));
  QByteArray recebido;
  QObject::connect(&impressora, &QTcpServer::newConnection, &impressora, [&] {
    QTcpSocket* s = impressora.nextPendingConnection();
    // TCP may split a label over several reads, so the chunks are appended.
    QObject::connect(s, &QTcpSocket::readyRead, s, [&recebido, s] { recebido += s->readAll(); });
  });
  // The layout carries its own query, and its <<SEQ>> and <<PESO>> marks are filled from the
  // columns `seq` and `peso`. `:BANDA` selects the half: 1 prints `peso1`, anything else `peso2`.
  db::Query(
      dm->Database(),
      "insert into orvex_ven.layout_exp (id_layout_exp, descricao, novo_layout, ativo, sql, layout_etiqueta) values (902, 'Carcaça', 1, 1, "
      "'select r.sequencia_abate as seq, case when :BANDA = 1 then c.peso1 else c.peso2 end as peso from orvex_pec.carcaca_pesagem c "
      "join orvex_pec.registro_abate r on r.id_carcaca_pesagem = c.id_carcaca_pesagem where c.id_carcaca_pesagem = :ID_CARCACA_PESAGEM', "
      "'^XA^FDSeq <<SEQ>> Banda B? <<PESO>>^FS^XZ')")
      .ExecSQL();
  Exec(
      "update orvex_pec.parametros set etq_abate_sem_rastreabilidade = 1, id_layout_etq_abate = 902, porta_impressao_etq_abate = "
      "'127.0.0.1:" +
      std::to_string(impressora.serverPort()) + "'");
  Animal(15, "10:00:00");
  Workstation();
  Exec("update orvex_pcp.parametro_balanca set resolucao_impressora_zebra = '1'");  // 203 dpi
  Open();
  station->ToggleReading();
  EXPECT_TRUE(station->Company().SingleLabel());
  Weigh(0.0);
  Weigh(153.0);
  ASSERT_EQ(Carcasses().RecordCount(), 1) << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
  // ^XZ ends a ZPL label, so once it arrives the text before it is complete and can be compared.
  ASSERT_TRUE(testsupport::WaitFor([&] { return recebido.contains("^XZ"); }))
      << recebido.toStdString() << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
  EXPECT_TRUE(recebido.contains("^FDSeq 15 Banda B? 150")) << recebido.toStdString();
  EXPECT_FALSE(Value("select data_utilizacao from orvex_ven.layout_exp where id_layout_exp = 902").IsNull())
      << "the layout's use is marked";
}

// How long the station is held per weighing by the service: up, refusing, hanging.
TEST_F(Links, HoldOfTheStationPerWeighing) {
  struct Caso {
    const char* nome;
    int modo;  // 0 up, 1 refusing, 2 hanging
  } casos[] = {{"service up", 0}, {"refusing", 1}, {"hanging", 2}};
  for (const auto& c : casos) {
    // Each case needs a fresh fixture. The framework has already run the first `SetUp` and will
    // run the final `TearDown`, so this order keeps the pairs balanced.
    TearDown();
    SetUp();
    ecotracesim::EcoTraceSim service{kCredentials};
    service.Start();
    // The address is taken while the service is still running, so the refusing case can point at a
    // port that has just been closed.
    std::string url = service.BaseUrl();
    if (c.modo == 1) {
      service.Stop();  // the port is closed again: connections are refused
    }
    // The 30 s delay far exceeds the 5000 ms limit below, so a weighing that waited for the reply
    // would fail the test.
    if (c.modo == 2) service.SetDelay(std::chrono::seconds(30));
    Integration(url);
    Animal(15, "10:00:00");
    StartReading();
    Weigh(0.0);
    // Timing starts after the zero reading, so it covers only the weighing that records the half.
    const auto inicio = std::chrono::steady_clock::now();
    Weigh(153.0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_EQ(Carcasses().RecordCount(), 1) << c.nome;
    EXPECT_LT(ms, 5000) << c.nome;
    std::printf("[ figure ] station held per weighing, %s: %lld ms\n", c.nome, static_cast<long long>(ms));
    RecordProperty(c.nome, std::to_string(ms));
    service.Stop();
  }
}

}  // namespace
