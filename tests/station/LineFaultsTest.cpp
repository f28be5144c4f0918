// The faults of a day on the line, on the real server, a relay that plays the network and the
// server's restarts, and the traceability simulator: no half is lost or recorded twice, no
// operator action is needed, and every weight reaches the service, in order, once it answers.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <set>

#include "support/DbProxy.h"
#include "support/PgTestDb.h"
#include "support/Wait.h"

#include "EcoTraceSim.h"
#include "StationFixture.h"
#include "platform/config/Settings.h"
#include "platform/db/Transaction.h"
#include "session/SharedSession.h"
#include "station/TraceabilityOutbox.h"
#include "station/TraceabilitySender.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DbProxy;
using testsupport::WaitFor;

const ecotracesim::Credenciais kCredentials{"12345678000195", "balanca@frigorifico.com.br", "senha-de-teste"};

class LineFaults : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    dialogs.Clear();  // the cases of one test run one after another
    view = RecordedView{};
    // Short waits, so that retries happen within a test.
    ASSERT_TRUE(QDir().mkpath(settings.filePath("pesagem-abate")));
    QFile f(settings.filePath("pesagem-abate/pesagem-abate.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[traceability]\nretry_first_ms=200\nretry_longest_ms=1000\nlook_ms=200\n");
    f.close();
    previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    config::Settings::Reload();
    relayed = std::make_unique<db::Connection>("Data_Base");
    relayed->SetAfterConnect([](db::Connection& c) { session::PrepareSession(c, session::DefaultEmpresa(c)); });
    relayed->OpenConnInfo("host=" + proxy.Host() + " dbname=" + testsupport::PgTestDb::Instance().Name() + " connect_timeout=2");
    Animal(15, "10:00:00");
    Animal(16, "10:01:00");
    Workstation();
  }
  void TearDown() override {
    StationTest::TearDown();
    relayed.reset();
    qputenv("XDG_CONFIG_HOME", previousConfig);
    config::Settings::Reload();
  }
  void StartReading() {
    Open(Scale::Replay, relayed.get());
    station->ToggleReading();
  }
  // One case of a table: a fresh day, the station reading.
  struct Fault {
    const char* name;
    std::function<void()> inject;
  };
  void StartCase() {
    TearDown();
    SetUp();
    StartReading();
  }
  void Integration() {
    simPort = sim.Start();
    RegisterTraceability(sim.BaseUrl(), kCredentials.email, kCredentials.password);
  }
  // One half on the scale: empty first, then stable.
  void Half(double kg) {
    Weigh(0.0);
    Weigh(kg);
  }
  int64_t Count(const std::string& sql) { return Value(sql).AsInteger(); }
  int64_t HalvesLinked() { return Count("select count(data_pesagem_banda_a) + count(data_pesagem_banda_b) from orvex_pec.registro_abate"); }
  int64_t Sent() { return Count("select count(*) from orvex_mat.integracao_saida where situacao = 'ENVIADO'"); }
  // The weight operations the service took, in the order it took them; unless told otherwise, an
  // attempt it took twice in a row (its answer was lost) counts once.
  std::vector<std::string> WeightBodies(bool collapseRepeats = true) {
    std::vector<std::string> out;
    for (const auto& r : sim.Received())
      if (r.path == "/Ecotrace/AtualizaPeso" && (!collapseRepeats || out.empty() || out.back() != r.body)) out.push_back(r.body);
    return out;
  }
  std::string Body(int sequencia, int banda, const std::string& peso) {
    return "{\"in_dt_abate\":\"" + today + "\",\"in_nr_sequencial\":" + std::to_string(sequencia) +
           ",\"in_nr_banda\":" + std::to_string(banda) + ",\"in_peso\":\"" + peso + "\"}";
  }
  void ExpectAllRecordedOnce() {
    const db::DataSet rows = Carcasses();
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(HalvesLinked(), 4);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text;
    EXPECT_TRUE(station->IsTakingReadings());
    EXPECT_FALSE(station->IsDatabaseAway());
    EXPECT_EQ(Count("select count(*) from orvex_pec.carcaca_pesagem_log_balanca"), 4);
  }

  QTemporaryDir settings;
  QByteArray previousConfig;
  DbProxy proxy{testsupport::PgTestDb::Instance().Host()};
  std::unique_ptr<db::Connection> relayed;
  ecotracesim::EcoTraceSim sim{kCredentials};
  int simPort = 0;
};

TEST_F(LineFaults, ALostConnectionBetweenHalvesCostsNoHalf) {
  const Fault cases[] = {
      {"server restarted", [this] { proxy.DropAll(); }},
      {"connection killed", [this] { testsupport::PgTestDb::Instance().CutConnection(*relayed); }},
  };
  for (const Fault& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    Half(153.0);
    Half(163.5);
    c.inject();
    Half(203.0);
    Half(213.5);
    ExpectAllRecordedOnce();
  }
}

TEST_F(LineFaults, AConnectionLostInsideTheRecordingIsResolvedWithoutASecondRecord) {
  struct Case {
    const char* moment;
    const char* text;
    DbProxy::Cut when;
  } cases[] = {
      // The link of half B is prepared at its first recording: its text goes by once.
      {"before the commit", "data_pesagem_banda_b", DbProxy::Cut::BeforeForwarding},
      {"during the commit (the server committed, the answer was lost)", "COMMIT", DbProxy::Cut::AfterForwarding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    StartCase();
    Half(153.0);
    proxy.CutWhenClientSends(c.text, c.when);
    Half(163.5);
    Half(203.0);
    Half(213.5);
    ExpectAllRecordedOnce();
    EXPECT_EQ(Value("select peso2 from orvex_pec.carcaca_pesagem order by id_carcaca_pesagem limit 1").AsFloat(), 160.5);
  }
}

TEST_F(LineFaults, WhileTheServerIsAwayWeighingsAreKeptAndRecordedWhenItIsBack) {
  StartReading();
  Half(153.0);
  proxy.SetRefusing(true);
  proxy.DropAll();
  Half(163.5);
  EXPECT_TRUE(station->IsDatabaseAway());
  EXPECT_EQ(view.Status(), "Sem conexão com o banco de dados…");
  EXPECT_TRUE(view.StatusIsError());
  station->RefreshQueue();  // the refresh waits for the server too
  Half(203.0);
  EXPECT_EQ(station->WeighingsKept(), 2u);
  EXPECT_TRUE(dialogs.shown.empty());

  proxy.SetRefusing(false);
  ASSERT_TRUE(WaitFor([&] { return !station->IsDatabaseAway() && station->WeighingsKept() == 0; }, 10s));
  Half(213.5);
  ExpectAllRecordedOnce();
  // Each weight went to the half it was taken for.
  db::Query q(dm->Database(), "select peso1, peso2 from orvex_pec.carcaca_pesagem order by id_carcaca_pesagem");
  q.Open();
  EXPECT_EQ(q.FieldByName("peso1").AsFloat(), 150.0);
  EXPECT_EQ(q.FieldByName("peso2").AsFloat(), 160.5);
  q.Next();
  EXPECT_EQ(q.FieldByName("peso1").AsFloat(), 200.0);
  EXPECT_EQ(q.FieldByName("peso2").AsFloat(), 210.5);
}

TEST_F(LineFaults, AReversalAfterALostConnectionTakesBackOnlyTheLastHalf) {
  const Fault cases[] = {
      {"server restarted before the reversal", [this] { proxy.DropAll(); }},
      {"commit of the reversal lost", [this] { proxy.CutWhenClientSends("COMMIT", DbProxy::Cut::AfterForwarding); }},
  };
  for (const Fault& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase();
    Half(153.0);
    Half(163.5);
    Half(203.0);
    c.inject();
    station->ReverseLastWeighing();
    EXPECT_EQ(HalvesLinked(), 2);
    EXPECT_EQ(Count("select count(*) from orvex_pec.carcaca_pesagem"), 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);  // the question only
    EXPECT_EQ(dialogs.shown[0].text, "Deseja estornar a ultima pesagem?");
    EXPECT_FALSE(station->IsDatabaseAway());
  }
}

TEST_F(LineFaults, AHangingServiceHoldsNoRecordingAndGetsEveryWeightInOrderOnceBack) {
  Integration();
  sim.SetDelay(3s);  // longer than the client's time-out: it never answers
  StartReading();
  const auto start = std::chrono::steady_clock::now();
  Half(153.0);
  Half(163.5);
  Half(203.0);
  Half(213.5);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, 4s) << "the recordings waited on the service (each attempt waits 3 s)";
  ExpectAllRecordedOnce();
  EXPECT_EQ(Sent(), 0);
  EXPECT_EQ(view.backlog.first.substr(0, 17), "Rastreabilidade: ");

  sim.SetDelay(0ms);
  ASSERT_TRUE(WaitFor([&] { return Sent() == 4; }, 20s));
  EXPECT_EQ(WeightBodies(),
            (std::vector<std::string>{Body(15, 1, "150.00"), Body(15, 2, "160.50"), Body(16, 1, "200.00"), Body(16, 2, "210.50")}));
  ASSERT_TRUE(WaitFor([&] { return view.backlog.first.empty(); }));
}

TEST_F(LineFaults, ACancelNeverOvertakesItsWeight) {
  Integration();
  sim.FailNext(3, 503, "{}", "/Ecotrace/AtualizaPeso");  // the weight's first delivery fails
  StartReading();
  Half(153.0);
  station->ReverseLastWeighing();
  ASSERT_TRUE(WaitFor([&] { return Sent() == 2; }, 10s));
  std::vector<std::string> paths;
  for (const auto& r : sim.Received())
    if (r.path != "/Ecotrace/Autenticacao" && (paths.empty() || paths.back() != r.path)) paths.push_back(r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/Ecotrace/AtualizaPeso", "/Ecotrace/CancelaPeso"}));
}

TEST_F(LineFaults, ARefusedMessageIsKeptWithItsAnswerAndDoesNotHoldTheOthers) {
  Integration();
  sim.FailNext(3, 400, "{\"msg\":\"Sequencial inexistente\",\"success\":false}", "/Ecotrace/AtualizaPeso");
  StartReading();
  Half(153.0);
  Half(163.5);
  ASSERT_TRUE(WaitFor([&] { return Sent() == 1; }, 10s));
  EXPECT_EQ(Count("select count(*) from orvex_mat.integracao_saida where situacao = 'RECUSADO' and ultima_resposta = 'HTTP 400'"), 1);
  EXPECT_EQ(Value("select banda from orvex_mat.integracao_saida where situacao = 'ENVIADO'").AsInteger(), 2);
}

TEST_F(LineFaults, AClosedStationsPendingMessagesGoWithTheNextStationThatOpens) {
  Integration();
  sim.Stop();  // unreachable
  StartReading();
  Half(153.0);
  Half(163.5);
  station.reset();
  EXPECT_EQ(Count("select count(*) from orvex_mat.integracao_saida where situacao = 'PENDENTE'"), 2);
  sim.Start("127.0.0.1", simPort);
  Open(Scale::Replay, relayed.get());  // open, not reading
  ASSERT_TRUE(WaitFor([&] { return Sent() == 2; }, 10s));
  EXPECT_EQ(WeightBodies(), (std::vector<std::string>{Body(15, 1, "150.00"), Body(15, 2, "160.50")}));
}

TEST_F(LineFaults, ALateBacklogIsShownInRed) {
  Integration();
  sim.Stop();
  StartReading();
  Half(153.0);
  ASSERT_TRUE(WaitFor([&] { return view.backlog == std::pair<std::string, bool>{"Rastreabilidade: 1 pendentes", false}; }));
  Exec("update orvex_mat.integracao_saida set criado_em = now() - interval '10 minutes'");
  ASSERT_TRUE(WaitFor([&] { return view.backlog == std::pair<std::string, bool>{"Rastreabilidade: 1 pendentes", true}; }));
}

TEST_F(LineFaults, TwoStationsOfACompanySendEachMessageOnceAndInOrder) {
  Integration();
  constexpr int kMessages = 40;
  {
    db::Transaction tx(dm->Database());
    station::TraceabilityOutbox outbox(dm->Database(), 1);
    for (int i = 0; i < kMessages; ++i)
      outbox.Add(station::OutboxOperation::Weight, {"512-7", 1 + i % 2, 100 + i / 2, db::ParseDate(today).value(), 150.0 + i}, db::Value(),
                 "TESTE0" + std::to_string(1 + i % 2));
    tx.Commit();
  }
  const db::ParamList params = relayed->Params();
  station::TraceabilitySender first(params, 1), second(params, 1);
  first.Start();
  second.Start();
  ASSERT_TRUE(WaitFor([&] { return Sent() == kMessages; }, 30s));
  first.Stop();
  second.Stop();
  const auto bodies = WeightBodies(false);
  ASSERT_EQ(bodies.size(), static_cast<size_t>(kMessages));
  for (int i = 0; i < kMessages; ++i) {
    char peso[16];
    std::snprintf(peso, sizeof peso, "%.2f", 150.0 + i);
    EXPECT_EQ(bodies[static_cast<size_t>(i)], Body(100 + i / 2, 1 + i % 2, peso)) << i;
  }
  EXPECT_EQ(Count("select count(*) from orvex_mat.integracao_saida where tentativas <> 1"), 0);
  EXPECT_EQ(first.Delivered() + second.Delivered(), static_cast<uint64_t>(kMessages));
}

}  // namespace
