/*
 * Tests the station's outside connections: reports and cancellations to the traceability service,
 * and labels sent to printers. Integracao writes the service's address and login to the database,
 * Inicia opens the station and starts reading, and Operacoes returns what the simulator received
 * apart from logins. A test starts the simulator first because its address goes into those rows,
 * and the rows must exist before the station is created. The label tests work the same way through
 * parameters and a local TCP server acting as the printer.
 */
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>

#include "support/Wait.h"

#include "EcoTraceSim.h"
#include "EstacaoFixture.h"
#include "session/SharedSession.h"

namespace {

// The simulator and the database rows both take their login from here, so the two sides cannot
// drift apart.
const ecotracesim::Credenciais kCredenciais{"12345678000195", "balanca@frigorifico.com.br", "senha-de-teste"};

class Ligacoes : public Estacao {
 protected:
  void Integracao(const std::string& url) {
    // The company number is stored with punctuation, while kCredenciais holds the same digits
    // without it.
    Exec("update orvex_fis.empresa set cgc = '12.345.678/0001-95' where codigo_empresa = 1");
    db::Query(dm->Database(), "insert into orvex_mat.integracao_api values (10, 'ECOTRACE', :u, :s, :url)")
        .Bind("u", kCredenciais.email)
        .Bind("s", kCredenciais.password)
        .Bind("url", url)
        .ExecSQL();
    // The resources get ids 100 to 102 under integration 10. Each endpoint ends in the resource
    // name, which is how the tests recognise the operation from the request path.
    int id = 100;
    for (const char* nome : {"AtualizaPeso", "AtualizaPesoResgate", "CancelaPeso"})
      db::Query(dm->Database(), "insert into orvex_mat.integracao_recurso values (:id, 10, :nome, :ep)")
          .Bind("id", id++)
          .Bind("nome", nome)
          .Bind("ep", url + "/Ecotrace/" + nome)
          .ExecSQL();
  }
  // Call Integracao and Animal first: the integration is set up during FormCreate, inside Abre.
  void Inicia() {
    Estacao_();
    Abre();
    estacao->btnIniciarPesagemClick();
  }
  std::vector<ecotracesim::Recebido> Operacoes() {
    std::vector<ecotracesim::Recebido> out;
    // Logins are left out, so a test can count operations without depending on how often the
    // station authenticates.
    for (auto& r : sim.Received())
      if (r.path != "/Ecotrace/Autenticacao") out.push_back(r);
    return out;
  }
  // Constructed stopped; a test that wants the service has to call Start before asking for
  // BaseUrl.
  ecotracesim::EcoTraceSim sim{kCredenciais};
};

TEST_F(Ligacoes, RecordedHalfIsReportedWithTheLotOfThePurchaseOrder) {
  sim.Start();
  Integracao(sim.BaseUrl());
  Animal(15, "10:00:00");
  Inicia();
  ASSERT_NE(estacao->oLEcoTrace, nullptr);
  Pesa(0.0);
  Pesa(153.0);  // half A
  Pesa(0.0);
  Pesa(163.5);  // half B: 160.5
  ASSERT_EQ(Carcacas().RecordCount(), 1);
  const auto ops = Operacoes();
  // One report per half. The second is for half B, sent as banda 2 with 163.5 - 3.0 = 160.5
  // written with two decimals.
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[1].path, "/Ecotrace/AtualizaPeso");
  EXPECT_EQ(ops[1].body, "{\"in_dt_abate\":\"" + hoje + "\",\"in_nr_sequencial\":15,\"in_nr_banda\":2,\"in_peso\":\"160.50\"}");
  EXPECT_EQ(estacao->CDS_AtualizaPesoResgate.FieldByName("ID_LOTE_ECOTRACE").AsString(), "512-7");
  EXPECT_EQ(Valor("select identificador from orvex_mat.integracao_log order by id_integracao_log desc limit 1").AsString(),
            "Lote 512-7 - Banda 2 - Sequência 15");
  // The traceability session carries the station's company.
  db::Query q(estacao->DBEcotrace, "select orvex.pkg_orvex__get_empresa() as e, current_user as u");
  q.Open();
  EXPECT_EQ(q.FieldByName("e").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("u").AsString(), "orvex_user");
}

TEST_F(Ligacoes, NothingGoesOutForAWeightThatWasNotRecorded) {
  sim.Start();
  Integracao(sim.BaseUrl());
  // Without an active class the weight cannot be recorded, which gives a weighing that must not be
  // reported.
  Exec("update orvex_pec.classificacao_pesagem set ativo = 0");
  Animal(15, "10:00:00");
  Inicia();
  Pesa(0.0);
  Pesa(153.0);
  EXPECT_EQ(Carcacas().RecordCount(), 0);
  EXPECT_TRUE(Operacoes().empty());
}

TEST_F(Ligacoes, ReversalCancelsWithTheLotOfTheLastRefresh) {
  sim.Start();
  Integracao(sim.BaseUrl());
  Animal(15, "10:00:00");
  Inicia();
  Pesa(0.0);
  Pesa(153.0);
  // Discards the report of the recording itself, so the single operation expected below is the
  // cancellation.
  sim.ClearReceived();
  estacao->btnEstornarClick();
  const auto ops = Operacoes();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].path, "/Ecotrace/CancelaPeso");
  EXPECT_NE(ops[0].body.find("\"in_nr_banda\":1"), std::string::npos) << ops[0].body;
  EXPECT_NE(ops[0].body.find("\"in_nr_sequencial\":15"), std::string::npos) << ops[0].body;
  EXPECT_EQ(estacao->CDS_CancelaPeso.FieldByName("ID_LOTE_ECOTRACE").AsString(), "512-7");
  EXPECT_EQ(Carcacas().RecordCount(), 0);
}

// Integracao is not called here, so oLEcoTrace stays null, and both recording and reversing must
// still work.
TEST_F(Ligacoes, WithoutTheIntegrationNothingIsSent) {
  Animal(15, "10:00:00");
  Inicia();
  EXPECT_EQ(estacao->oLEcoTrace, nullptr);
  EXPECT_NE(estacao->vImpressaoEtq, nullptr) << "the label printer exists in every case";
  Pesa(0.0);
  Pesa(153.0);
  EXPECT_EQ(Carcacas().RecordCount(), 1);
  estacao->btnEstornarClick();
  EXPECT_EQ(Carcacas().RecordCount(), 0);
}

TEST_F(Ligacoes, UrlWithoutANumericPortFailsTheCreation) {
  Integracao("http://servidor-sem-porta");
  Estacao_();
  // Created by hand so that the exception is pinned to FormCreate rather than to FormShow, which
  // Abre would also run.
  estacao = std::make_unique<TF_PesagemAbateNovo>(visao);
  try {
    estacao->FormCreate();
    // FAIL records the failure and returns from the test, so the handler below sees only what
    // FormCreate threw.
    FAIL() << "the form must not open";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("porta"), std::string::npos) << e.what();
  }
}

TEST_F(Ligacoes, SimultaneousLabelConfiguration) {
  Exec("insert into orvex_ven.layout_exp (id_layout_exp, ativo) values (5, 1)");
  Exec(
      "update orvex_pec.parametros set local_imp_etq_rastreabilidade = 1, utiliza_etiquetas_simultaneas = 1, "
      "layout_etiqueta_classificacao = 5, imprimir_p1_traseiro = 1, imprimir_p1_dianteiro = 1, imprimir_p2_ponta_agulha = 1");
  Estacao_();
  // Runs after Estacao_, which creates the row being updated. The empty second port is what
  // triggers the warning on opening.
  Exec("update orvex_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:9', porta_impressora_2 = ''");
  Abre();
  EXPECT_TRUE(estacao->ModoEtiquetasSimultaneas());
  EXPECT_FALSE(estacao->ModoEtiquetaUnica());
  ASSERT_FALSE(dialogos.shown.empty());
  EXPECT_EQ(dialogos.shown.back().text, "Atenção! Porta Impressora#2 não informada nos parâmetros da Estação de Trabalho TESTE01");
  EXPECT_EQ(dialogos.shown.back().icon, ui::Icon::Warning);

  Exec("update orvex_pcp.parametro_balanca set porta_impressora_2 = '127.0.0.1:9'");
  // ConfiguraImpressaoEtiquetas is called again without reopening the station, so the copy held in
  // memory is changed along with the row.
  estacao->parametroPeriferico.portaImpressora2 = "127.0.0.1:9";
  dialogos.Clear();
  estacao->ConfiguraImpressaoEtiquetas();
  EXPECT_TRUE(dialogos.shown.empty());
  // The two p1 flags put two pieces on the first printer, and the single p2 flag puts one on the
  // second.
  EXPECT_EQ(estacao->vImpressaoEtq->Config()[0].Pecas, "1,3");
  EXPECT_EQ(estacao->vImpressaoEtq->Config()[1].Pecas, "2");
  EXPECT_EQ(estacao->vImpressaoEtq->IDLayout(), 5);

  Exec("update orvex_ven.layout_exp set ativo = 0");
  // Reopened so that the next configuration sees the layout as inactive; the earlier result was
  // read while it was still active.
  estacao->Q_Parametro.Open();
  estacao->ConfiguraImpressaoEtiquetas();
  EXPECT_EQ(dialogos.shown.back().text,
            "O Layout (5) parametrizado na aba \"Classificação Final\" no programa \"Parâmetros Compra de Gado\", está \"Inativo\" ");
  // An empty badge prints nothing and raises nothing.
  EXPECT_NO_THROW(estacao->ImprimeEtiquetasCracha("", "A"));
}

TEST_F(Ligacoes, SingleLabelGoesToThePrinterWithTheRecordedHalf) {
  QTcpServer impressora;  // a Zebra on raw TCP
  ASSERT_TRUE(impressora.listen(QHostAddress::LocalHost, 0));
  QByteArray recebido;
  QObject::connect(&impressora, &QTcpServer::newConnection, &impressora, [&] {
    QTcpSocket* s = impressora.nextPendingConnection();
    // TCP may deliver a label in several pieces, so they are appended, and the test later waits
    // for the closing ^XZ.
    QObject::connect(s, &QTcpSocket::readyRead, s, [&recebido, s] { recebido += s->readAll(); });
  });
  // The layout carries its own query, whose columns seq and peso fill the SEQ and PESO
  // placeholders. For half A :BANDA is 1, so peso is peso1, and a gross 153.0 on animal 15 prints
  // as "Seq 15 Banda B? 150".
  db::Query(
      dm->Database(),
      "insert into orvex_ven.layout_exp (id_layout_exp, descricao, novo_layout, ativo, sql, layout_etiqueta) values (902, 'Carcaça', 1, 1, "
      "'select r.sequencia_abate as seq, case when :BANDA = 1 then c.peso1 else c.peso2 end as peso from orvex_pec.carcaca_pesagem c "
      "join orvex_pec.registro_abate r on r.id_carcaca_pesagem = c.id_carcaca_pesagem where c.id_carcaca_pesagem = :ID_CARCACA_PESAGEM', "
      "'^XA^FDSeq <<SEQ>> Banda B? <<PESO>>^FS^XZ')")
      .ExecSQL();
  // The printer address uses the port the system assigned to the server above, so it is written
  // only after listen succeeded.
  Exec(
      "update orvex_pec.parametros set etq_abate_sem_rastreabilidade = 1, id_layout_etq_abate = 902, porta_impressao_etq_abate = "
      "'127.0.0.1:" +
      std::to_string(impressora.serverPort()) + "'");
  Animal(15, "10:00:00");
  Estacao_();
  Exec("update orvex_pcp.parametro_balanca set resolucao_impressora_zebra = '1'");  // 203 dpi
  Abre();
  estacao->btnIniciarPesagemClick();
  EXPECT_TRUE(estacao->ModoEtiquetaUnica());
  Pesa(0.0);
  Pesa(153.0);
  ASSERT_EQ(Carcacas().RecordCount(), 1) << (dialogos.shown.empty() ? "" : dialogos.shown.back().text);
  ASSERT_TRUE(testsupport::WaitFor([&] { return recebido.contains("^XZ"); }))
      << recebido.toStdString() << (dialogos.shown.empty() ? "" : dialogos.shown.back().text);
  EXPECT_TRUE(recebido.contains("^FDSeq 15 Banda B? 150")) << recebido.toStdString();
  EXPECT_FALSE(Valor("select data_utilizacao from orvex_ven.layout_exp where id_layout_exp = 902").IsNull())
      << "the layout's use is marked";
}

// How long the station is held per weighing by the service: up, refusing, hanging.
TEST_F(Ligacoes, HoldOfTheStationPerWeighing) {
  struct Caso {
    const char* nome;
    int modo;  // 0 up, 1 refusing, 2 hanging
  } casos[] = {{"service up", 0}, {"refusing", 1}, {"hanging", 2}};
  for (const auto& c : casos) {
    // Each case needs an empty database and a new station. The framework has already run SetUp and
    // will run TearDown at the end, so calling them in this order keeps the pairs matched.
    TearDown();
    SetUp();
    ecotracesim::EcoTraceSim servico{kCredenciais};
    servico.Start();
    // Read while the service is running, so the refusing case aims at a port that was open a
    // moment ago.
    std::string url = servico.BaseUrl();
    if (c.modo == 1) {
      servico.Stop();  // the port is closed again: connections are refused
    }
    // The delay is far above the 5000 ms limit checked below, so the hanging case passes only if
    // the station gives up waiting well before the reply.
    if (c.modo == 2) servico.SetDelay(std::chrono::seconds(30));
    Integracao(url);
    Animal(15, "10:00:00");
    Inicia();
    Pesa(0.0);
    // The clock starts after the empty-scale frame, so opening the station is not counted, only
    // the frame that records the half and reports it.
    const auto inicio = std::chrono::steady_clock::now();
    Pesa(153.0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    // The half must be stored in all three cases: a service that is down or slow may not cost a
    // weighing.
    EXPECT_EQ(Carcacas().RecordCount(), 1) << c.nome;
    EXPECT_LT(ms, 5000) << c.nome;
    std::printf("[ figure ] station held per weighing, %s: %lld ms\n", c.nome, static_cast<long long>(ms));
    RecordProperty(c.nome, std::to_string(ms));
    servico.Stop();
  }
}

}  // namespace
