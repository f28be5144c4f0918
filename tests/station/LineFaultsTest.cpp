// The faults of a day on the line, on the real server, a relay that plays the network and the
// server's restarts, and the traceability simulator: no half is lost or recorded twice, no
// operator action is needed, and every weight reaches the service, each half's in order, once it
// answers.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#include "peripherals/ReplayScaleLink.h"
#include "support/DbProxy.h"
#include "support/PgTestDb.h"
#include "support/Wait.h"

#include "EcoTraceSim.h"
#include "StationFixture.h"
#include "platform/config/Settings.h"
#include "platform/db/Transaction.h"
#include "platform/local/LocalDatabase.h"
#include "session/SharedSession.h"
#include "station/Recorder.h"
#include "station/StationStore.h"
#include "traceability/TraceabilityOutbox.h"
#include "traceability/TraceabilitySender.h"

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
    WriteSettings();
    OpenRelayed();
    Animal(15, "10:00:00");
    Animal(16, "10:01:00");
    Workstation();
  }
  void TearDown() override {
    StationTest::TearDown();
    relayed.reset();
  }
  // Short waits, so that retries happen within a test; `traceability` adds to that section.
  void WriteSettings(const std::string& traceability = {}) {
    ASSERT_TRUE(QDir().mkpath(settings.filePath("pesagem-abate")));
    QFile f(settings.filePath("pesagem-abate/pesagem-abate.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[traceability]\nretry_first_ms=200\nretry_longest_ms=1000\nlook_ms=200\nbacklog_ms=200\n" + traceability).c_str());
    f.write("[station]\njournal_limit=3\n");
    f.write(("[scale]\nunseen_half_ms=" + std::to_string(unseenHalf.count()) + "\n").c_str());
    f.close();
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    config::Settings::Reload();
  }
  // The station's connection through the relay, as a station opening now would make it.
  void OpenRelayed() {
    relayed = std::make_unique<db::Connection>("Data_Base");
    relayed->SetAfterConnect([](db::Connection& c) { session::PrepareSession(c, session::DefaultEmpresa(c)); });
    relayed->OpenConnInfo("host=" + proxy.Host() + " dbname=" + testsupport::PgTestDb::Instance().Name() + " connect_timeout=2");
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
  // The server away from now on: connections dropped, new ones refused.
  void ServerAway() {
    proxy.SetRefusing(true);
    proxy.DropAll();
  }
  int64_t Count(const std::string& sql) { return Value(sql).AsInteger(); }
  // An earlier station on this terminal: this test program run again as `test`, with `flag` set,
  // on this test's database and station disk; returns once it printed `ready`.
  void StartChild(QProcess& child, const char* flag, const char* test, const QByteArray& ready) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(flag, "1");
    env.insert("PA_TEST_STATE_HOME", state->path());
    env.insert("PA_PG_DATABASE", QString::fromStdString(testsupport::PgTestDb::Instance().Name()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=") + test});
    QByteArray out;
    for (const auto end = std::chrono::steady_clock::now() + 120s; !out.contains(ready) && std::chrono::steady_clock::now() < end;)
      if (child.waitForReadyRead(1000)) out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains(ready)) << out.toStdString();
  }
  // `n` pending weights of company 1, as an outage leaves them; the bodies the service must take, in order.
  std::vector<std::string> Backlog(int n) {
    std::vector<std::string> bodies;
    db::Transaction tx(dm->Database());
    traceability::TraceabilityOutbox outbox(dm->Database(), 1);
    for (int i = 0; i < n; ++i) {
      outbox.Add(traceability::OutboxOperation::Weight, {"512-7", 1 + i % 2, 100 + i / 2, db::ParseDate(today).value(), 150.0 + i},
                 db::Value(), "TESTE01");
      char peso[16];
      std::snprintf(peso, sizeof peso, "%.2f", 150.0 + i);
      bodies.push_back(Body(100 + i / 2, 1 + i % 2, peso));
    }
    tx.Commit();
    return bodies;
  }
  size_t Logins() {
    size_t n = 0;
    for (const auto& r : sim.Received()) n += r.path == "/Ecotrace/Autenticacao" ? 1 : 0;
    return n;
  }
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
  // The operations by half (sequence and banda), each half's in the order given, an operation
  // taken twice in a row within its half (its answer was lost) once: the order the service needs.
  static std::map<std::string, std::vector<std::string>> ByHalf(const std::vector<std::string>& operations) {
    static const std::regex half(R"("in_nr_sequencial":(\d+),"in_nr_banda":(\d))");
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& operation : operations) {
      std::smatch m;
      std::vector<std::string>& own = out[std::regex_search(operation, m, half) ? m.str(1) + "/" + m.str(2) : ""];
      if (own.empty() || own.back() != operation) own.push_back(operation);
    }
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
  // A gap in the texts this long could hold a half: long, unless a case makes gaps on purpose.
  std::chrono::milliseconds unseenHalf{60000};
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

// A gap in the scale's texts this long could hold a half in the cases that make one, and the gap
// they make: well apart from a recording's own time on a loaded test machine.
constexpr std::chrono::milliseconds kHalfFits{1000}, kLonger{1300};

// The faults that could put a weight on a half it was not taken for. Animals 15, 16 and 17, each
// half with a weight of its own; the rule checked in every case: every recorded half holds its
// own weight, and a half left without its weight was named to the operator (or is still kept).
class WeightsOnTheirHalves : public LineFaults {
 protected:
  // One half on the scale, empty first, then stable: its true net weight is remembered.
  void Take(int sequencia, const char* banda, double gross) {
    truth[{sequencia, banda}] = gross - 3.0;  // the tare
    Half(gross);
  }
  // 15A taken while its commit is cut `when` and the server stays away: the weight is kept.
  void TakeWhileCut(DbProxy::Cut when) {
    proxy.SetRefusing(true);
    proxy.CutWhenClientSends("COMMIT", when);
    Take(15, "A", 153.0);
    ASSERT_EQ(station->WeighingsKept(), 1u);
  }
  // Another workstation weighs the half on the server directly, with a weight of its own.
  // Half B of an animal whose half A is recorded goes into the animal's carcass row.
  void WeighElsewhere(int sequencia, const char* banda, double weight) {
    const std::string id = std::to_string(1000 + sequencia), half = banda == std::string("A") ? "a" : "b";
    const db::Value carcass = Value("SELECT id_carcaca_pesagem FROM orvex_pec.registro_abate WHERE id_registro_abate = " + id);
    if (carcass.IsNull())
      Exec("INSERT INTO orvex_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, peso1, peso2, nome_terminal) VALUES (9000 + " + id +
           ", 1, " + (half == "a" ? std::to_string(weight) + ", 0" : "0, " + std::to_string(weight)) + ", 'OUTRA')");
    else
      Exec("UPDATE orvex_pec.carcaca_pesagem SET peso" + std::string(half == "a" ? "1" : "2") + " = " + std::to_string(weight) +
           " WHERE id_carcaca_pesagem = " + carcass.AsString());
    Exec("UPDATE orvex_pec.registro_abate SET data_pesagem_banda_" + half +
         " = now(), id_carcaca_pesagem = " + (carcass.IsNull() ? "9000 + " + id : carcass.AsString()) + " WHERE id_registro_abate = " + id);
    elsewhere[{sequencia, banda}] = weight;
  }
  // The halves as the server has them: (sequencia, banda) -> weight.
  std::map<std::pair<int, std::string>, double> Recorded() {
    std::map<std::pair<int, std::string>, double> out;
    db::Query q(dm->Database(), R"(SELECT r.sequencia_abate, 'A' AS banda, c.peso1 AS peso FROM orvex_pec.registro_abate r
      JOIN orvex_pec.carcaca_pesagem c ON c.id_carcaca_pesagem = r.id_carcaca_pesagem WHERE r.data_pesagem_banda_a IS NOT NULL
      UNION ALL SELECT r.sequencia_abate, 'B', c.peso2 FROM orvex_pec.registro_abate r
      JOIN orvex_pec.carcaca_pesagem c ON c.id_carcaca_pesagem = r.id_carcaca_pesagem WHERE r.data_pesagem_banda_b IS NOT NULL)");
    q.Open();
    for (; !q.Eof(); q.Next())
      out[{static_cast<int>(q.FieldByName("sequencia_abate").AsInteger()), q.FieldByName("banda").AsString()}] =
          q.FieldByName("peso").AsFloat();
    return out;
  }
  bool Named(int sequencia, const char* banda) const {
    const std::string name = "sequência " + std::to_string(sequencia) + " banda " + banda;
    for (const auto& d : dialogs.shown)
      if (d.text.find(name) != std::string::npos) return true;
    return false;
  }
  bool SetAside(int sequencia, const char* banda) const {
    const station::HalfKey half{1000 + sequencia, banda};
    return std::ranges::any_of(station->Journal()->HalvesSetAside(), [&](const station::SetAsideHalf& h) { return h.half == half; }) &&
           view.keptLine.find(std::to_string(sequencia) + banda) != std::string::npos;
  }
  // Gaps in the scale's texts from `gap` on could hold a half: the case starts again with it.
  void HalfFitsIn(std::chrono::milliseconds gap) {
    unseenHalf = gap;
    StartCase();
    Animal(17, "10:02:00");
    station->RefreshQueue();
    ReadsTags();
  }
  // 15A recorded, then the link drops and comes back with 15B (151 kg) on the scale, close to
  // 15A's weight: asked whether it is a new half, the operator says yes, too late to be sure.
  void AskedLateAbout15B() {
    HalfFitsIn(kHalfFits);
    Take(15, "A", 153.0);
    replay->Lost("cable pulled");
    truth[{15, "B"}] = 151.0;
    view.answerAfter = kLonger;
    Weigh(154.0);  // asked: is it 15B? Yes
    view.answerAfter = 0ms;
  }
  // Asked to name a half, the operator picks the one the case says, by its name.
  void ReadsTags() {
    view.choose = [this](const std::vector<std::string>& options) -> std::optional<size_t> {
      if (named.empty()) return std::nullopt;
      const std::string name = "sequência " + std::to_string(named.front().first) + " banda " + named.front().second;
      named.erase(named.begin());
      for (size_t i = 0; i < options.size(); ++i)
        if (options[i].rfind(name, 0) == 0) return i;
      return std::nullopt;
    };
  }
  // The operator's answer to "which half is this?", read on its tag: its place among those offered.
  void OperatorNames(int sequencia, const char* banda) { named.emplace_back(sequencia, banda); }
  bool StillKept(int sequencia, const char* banda) const {
    for (const station::BoundWeight& w : station->Journal()->Kept())
      if (w.half.slaughterSequence == sequencia && w.half.banda == banda) return true;
    return false;
  }
  // Every recorded half holds its own weight (or the other station's); every half whose weight
  // is not recorded was named to the operator or is still kept.
  void ExpectEachWeightOnItsOwnHalf() {
    const auto recorded = Recorded();
    for (const auto& [half, weight] : recorded) {
      const auto& [sequencia, banda] = half;
      if (const auto other = elsewhere.find(half); other != elsewhere.end()) {
        EXPECT_DOUBLE_EQ(weight, other->second) << "half " << sequencia << banda << " taken from the station that weighed it";
        continue;
      }
      const auto taken = truth.find(half);
      ASSERT_NE(taken, truth.end()) << "half " << sequencia << banda << " recorded with " << weight << " kg it was never given";
      EXPECT_DOUBLE_EQ(weight, taken->second) << "half " << sequencia << banda << " holds another half's weight";
    }
    for (const auto& [half, weight] : truth) {
      if (recorded.count(half) && !elsewhere.count(half)) continue;
      EXPECT_TRUE(Named(half.first, half.second.c_str()) || StillKept(half.first, half.second.c_str()) ||
                  SetAside(half.first, half.second.c_str()))
          << "the weight of " << half.first << half.second << " (" << weight << " kg) was lost without a word";
    }
  }
  std::map<std::pair<int, std::string>, double> truth, elsewhere;
  std::vector<std::pair<int, std::string>> named;
};

TEST_F(WeightsOnTheirHalves, EachWeightLandsOnItsHalfOrTheStationStopsAndSaysSo) {
  struct Case {
    const char* name;
    std::function<void()> play;
    bool stops;  // the station stopped reading and said which half and weight
  } cases[] = {
      {"a kept weight whose recording meets another loss stays first",
       [this] {
         ServerAway();
         Take(15, "A", 153.0);
         Take(15, "B", 163.5);
         ASSERT_EQ(station->WeighingsKept(), 2u);
         proxy.CutWhenClientSends("COMMIT", DbProxy::Cut::AfterForwarding);  // the first replay commits, its answer is lost
         proxy.SetRefusing(false);
         ASSERT_TRUE(WaitFor([&] { return !station->IsDatabaseAway() && station->WeighingsKept() == 0; }, 20s));
         Take(16, "A", 203.0);
       },
       false},
      {"a kept weight refused by the server stops the replay; the next one waits for its own half",
       [this] {
         Exec(R"(RESET ROLE; CREATE OR REPLACE FUNCTION orvex_pec.recusa_teste() RETURNS trigger LANGUAGE plpgsql AS $$
                 BEGIN IF NEW.id_registro_abate = 1015 AND NEW.banda = 'A' THEN RAISE EXCEPTION 'recusado pelo gatilho'; END IF;
                 RETURN NEW; END $$;
                 CREATE TRIGGER recusa_teste BEFORE INSERT ON orvex_pec.carcaca_pesagem_token
                 FOR EACH ROW EXECUTE FUNCTION orvex_pec.recusa_teste(); SET ROLE orvex_user)");
         ServerAway();
         Take(15, "A", 153.0);
         Take(15, "B", 163.5);
         proxy.SetRefusing(false);
         ASSERT_TRUE(WaitFor([&] { return !station->IsReading(); }, 20s));
         EXPECT_EQ(station->WeighingsKept(), 1u);  // 15B's weight, for 15B only
         Exec("RESET ROLE; DROP TRIGGER recusa_teste ON orvex_pec.carcaca_pesagem_token; SET ROLE orvex_user");
       },
       true},
      {"undoing the last weighing is refused while weights are kept",
       [this] {
         Take(15, "A", 153.0);
         ServerAway();
         Take(15, "B", 163.5);
         station->ReverseLastWeighing();
         ASSERT_FALSE(dialogs.shown.empty());
         EXPECT_NE(dialogs.shown.back().text.find("Não é possível estornar"), std::string::npos);
         dialogs.shown.clear();
         proxy.SetRefusing(false);
         ASSERT_TRUE(WaitFor([&] { return !station->IsDatabaseAway() && station->WeighingsKept() == 0; }, 20s));
       },
       false},
      {"a full journal stops the reading; nothing shifts",
       [this] {
         ServerAway();
         Take(15, "A", 153.0);
         Take(15, "B", 163.5);
         Take(16, "A", 203.0);  // the third: the limit
         EXPECT_FALSE(station->IsReading());
         Half(213.5);  // not read
         EXPECT_EQ(station->WeighingsKept(), 3u);
         dialogs.shown.clear();
         proxy.SetRefusing(false);
         ASSERT_TRUE(WaitFor([&] { return !station->IsDatabaseAway() && station->WeighingsKept() == 0; }, 20s));
         station->ToggleReading();
         Take(16, "B", 223.5);
       },
       false},
      {"another station weighed the half while our connection was cut",
       [this] {
         TakeWhileCut(DbProxy::Cut::BeforeForwarding);
         WeighElsewhere(15, "A", 171.0);
         proxy.SetRefusing(false);
         ASSERT_TRUE(WaitFor([&] { return !station->IsReading(); }, 20s));
         EXPECT_EQ(Count("select count(*) from orvex_pec.carcaca_pesagem_log_balanca"), 0);  // no log to the other carcass
       },
       true},
      {"another station reversed the half we had committed while our connection was cut",
       [this] {
         TakeWhileCut(DbProxy::Cut::AfterForwarding);
         Exec(
             "UPDATE orvex_pec.registro_abate SET data_pesagem_banda_a = NULL, ordem_pesagem_banda_a = NULL WHERE id_registro_abate = "
             "1015");
         Exec("DELETE FROM orvex_pec.carcaca_pesagem");
         truth.erase({15, "A"});  // reversed: nothing of it may come back
         proxy.SetRefusing(false);
         ASSERT_TRUE(WaitFor([&] { return !station->IsReading(); }, 20s));
         EXPECT_EQ(HalvesLinked(), 0);
       },
       true},
      {"the scale comes back with the next half without the empty scale seen",
       [this] {
         Take(15, "A", 153.0);
         replay->Lost("cable pulled");  // while 15A is lifted off
         truth[{15, "B"}] = 160.5;
         Weigh(163.5);  // 15B arrives as the link is back
         Weigh(0.0);
         Take(16, "A", 203.0);
       },
       false},
      {"asked about a weight while another is kept, the operator is told the half it goes to",
       [this] {
         ServerAway();
         Take(15, "A", 153.0);
         ASSERT_EQ(station->WeighingsKept(), 1u);
         replay->Lost("cable pulled");
         truth[{15, "B"}] = 150.5;
         Weigh(153.5);  // near 15A's weight, with the empty scale unseen
         EXPECT_TRUE(Named(15, "B"));
         EXPECT_FALSE(Named(15, "A"));
         Weigh(153.5);
         proxy.SetRefusing(false);
         ASSERT_TRUE(WaitFor([&] { return !station->IsDatabaseAway() && station->WeighingsKept() == 0; }, 20s));
       },
       false},
      {"the connection drops after a commit, before the queue is read again",
       [this] {
         // Right after 15A's commit, before the queue that still shows 15A first is read again.
         view.onStatus = [this](const std::string& status) {
           if (status != "Peso Confirmado!") return;
           view.onStatus = nullptr;
           ServerAway();
         };
         Take(15, "A", 153.0);
         Take(15, "B", 163.5);  // kept on the station: for 15B, not 15A again
         ASSERT_EQ(station->WeighingsKept(), 1u);
         proxy.SetRefusing(false);
         ASSERT_TRUE(WaitFor([&] { return !station->IsDatabaseAway() && station->WeighingsKept() == 0; }, 20s));
         EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown.front().text;  // nothing "weighed by another station"
         Take(16, "A", 203.0);
       },
       false},
      {"the read before the recording fails with an error that is not a lost connection",
       [this] {
         Take(15, "A", 153.0);
         Exec("RESET ROLE; REVOKE SELECT ON orvex_pec.especie_gado FROM orvex_user; SET ROLE orvex_user");
         Half(163.5);  // 15B: not recorded, and said so with its weight
         Exec("RESET ROLE; GRANT SELECT ON orvex_pec.especie_gado TO orvex_user; SET ROLE orvex_user");
         ASSERT_FALSE(station->IsReading());
         ASSERT_FALSE(dialogs.shown.empty());
         EXPECT_NE(dialogs.shown.back().text.find("160.5 kg"), std::string::npos) << dialogs.shown.back().text;
         dialogs.shown.clear();
         station->ToggleReading();  // the operator starts again and weighs 15B again
         Take(15, "B", 163.5);
         Take(16, "A", 203.0);
       },
       false},
      {"\"yes, a new half\" answered after that half left and the next one hangs",
       [this] {
         AskedLateAbout15B();  // meanwhile 15B leaves and 16A comes
         OperatorNames(16, "A");
         truth[{16, "A"}] = 200.0;
         Weigh(203.0);  // not 15B's weight: the operator reads the tag
         EXPECT_TRUE(SetAside(15, "B"));
         Take(16, "B", 213.5);
       },
       false},
      {"\"yes, a new half\" answered after that half and the next one left",
       [this] {
         AskedLateAbout15B();  // meanwhile 15B leaves, and 16A comes and leaves
         OperatorNames(15, "B");
         Weigh(0.0);  // the scale empty: the weight asked about, on the half the operator names
         // 16B hangs now: the station did not see 16A go by, so the operator reads this tag too.
         OperatorNames(16, "B");
         Take(16, "B", 213.5);
         EXPECT_TRUE(SetAside(16, "A"));
         EXPECT_EQ(dialogs.choicesShown.size(), 2u);
       },
       false},
      {"\"not a new half\" answered after that half left and the next one hangs",
       [this] {
         HalfFitsIn(kHalfFits);
         Take(15, "A", 153.0);
         replay->Lost("cable pulled");
         dialogs.answers.push_back(ui::Answer::No);
         view.answerAfter = kLonger;  // meanwhile 15A leaves and 15B comes
         Weigh(153.5);                // asked: still 15A
         view.answerAfter = 0ms;
         // 15B, its arrival unseen: the answer's time is a gap, so the operator reads its tag.
         OperatorNames(15, "B");
         truth[{15, "B"}] = 160.5;
         Weigh(163.5);
         EXPECT_EQ(dialogs.choicesShown.size(), 1u);
         Take(16, "A", 203.0);  // seen arriving: bound on its own
       },
       false},
      {"the scale link down while a whole half comes, rests and leaves",
       [this] {
         HalfFitsIn(kHalfFits);
         Take(15, "A", 153.0);
         replay->Lost("cable pulled");
         truth[{15, "B"}] = 160.5;  // never seen
         std::this_thread::sleep_for(kLonger);
         OperatorNames(16, "A");
         Take(16, "A", 203.0);
         EXPECT_TRUE(SetAside(15, "B"));
         Take(16, "B", 213.5);  // seen arriving again: bound on its own
         EXPECT_EQ(dialogs.choicesShown.size(), 1u);
       },
       false},
      {"reading stopped while a half went by",
       [this] {
         HalfFitsIn(kHalfFits);
         Take(15, "A", 153.0);
         station->ToggleReading();  // stopped
         truth[{15, "B"}] = 160.5;  // goes by meanwhile
         std::this_thread::sleep_for(kLonger);
         station->ToggleReading();
         OperatorNames(16, "A");
         Take(16, "A", 203.0);
         EXPECT_TRUE(SetAside(15, "B"));
       },
       false},
      {"a half set aside is weighed when the operator names it",
       [this] {
         HalfFitsIn(kHalfFits);
         Take(15, "A", 153.0);
         replay->Lost("cable pulled");
         std::this_thread::sleep_for(kLonger);  // 15B held back on the rail meanwhile
         OperatorNames(16, "A");
         Take(16, "A", 203.0);
         ASSERT_TRUE(SetAside(15, "B"));
         Take(16, "B", 213.5);     // bound on its own: never to 15B
         station->NameNextHalf();  // 15B comes to the scale after all
         OperatorNames(15, "B");
         Take(15, "B", 163.5);
         EXPECT_TRUE(station->Journal()->HalvesSetAside().empty());
         Take(17, "A", 253.0);
       },
       false},
      {"a promoted standby without our last commits",
       [this] {
         Take(15, "A", 153.0);
         Take(15, "B", 163.5);
         // What an asynchronous standby never received: the recordings of 15B.
         Exec("DELETE FROM orvex_pec.carcaca_pesagem_token WHERE banda = 'B'");
         Exec("UPDATE orvex_pec.registro_abate SET data_pesagem_banda_b = NULL, ordem_pesagem_banda_b = NULL");
         Exec("UPDATE orvex_pec.carcaca_pesagem SET peso2 = 0");
         proxy.DropAll();
         Take(16, "A", 203.0);  // would land on 15B, back at the head of the queue
         EXPECT_FALSE(station->IsReading());
         EXPECT_TRUE(Named(15, "B"));
         // Whose weight is on the scale the station cannot tell: it says the weight instead.
         ASSERT_FALSE(dialogs.shown.empty());
         EXPECT_NE(dialogs.shown.back().text.find("200.0 kg"), std::string::npos) << dialogs.shown.back().text;
         truth.erase({16, "A"});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    truth.clear();
    elsewhere.clear();
    named.clear();
    unseenHalf = 60s;
    StartCase();
    Animal(17, "10:02:00");
    station->RefreshQueue();
    ReadsTags();
    c.play();
    EXPECT_TRUE(named.empty()) << "the operator was not asked to name " << named.front().first << named.front().second;
    ExpectEachWeightOnItsOwnHalf();
    EXPECT_EQ(station->IsReading(), !c.stops);
    if (c.stops) {
      EXPECT_TRUE(view.StatusIsError());
      EXPECT_FALSE(dialogs.shown.empty());
    }
  }
}

// Two stations recording the two halves of one animal at once: the second's queue was read before
// the first's commit made the animal's carcass row.
TEST_F(WeightsOnTheirHalves, TwoStationsRecordingBothHalvesOfAnAnimalShareItsCarcassRow) {
  station::StationStore store(dm->Database());
  station::Recorder recorder(store);
  const db::Date day = store.ServerDate();
  recorder.SetStation({1, store.LoadCompanyParameters(1), "TESTE01", day, false});
  const station::Queue queue = store.LoadQueue(day, 1, 10);
  const auto half =
      std::ranges::find_if(queue.halves, [](const station::QueuedHalf& h) { return h.slaughterSequence == 15 && h.banda == "B"; });
  ASSERT_NE(half, queue.halves.end());
  ASSERT_EQ(half->carcaca, 0);     // no carcass row yet when this queue was read
  WeighElsewhere(15, "A", 171.0);  // the other station's 15A commits first, with its row
  recorder.Write(recorder.Bind(*half, 163.5, 160.5, 0, 3), station::OpenLot{1, "512-7"});
  EXPECT_EQ(Count("SELECT count(*) FROM orvex_pec.carcaca_pesagem"), 1) << "no carcass row left without its animal";
  EXPECT_EQ(Value("SELECT peso1 FROM orvex_pec.carcaca_pesagem WHERE id_carcaca_pesagem = 10015").AsFloat(), 171.0);
  EXPECT_EQ(Value("SELECT peso2 FROM orvex_pec.carcaca_pesagem WHERE id_carcaca_pesagem = 10015").AsFloat(), 160.5);
  EXPECT_EQ(Value("SELECT id_carcaca_pesagem FROM orvex_pec.registro_abate WHERE id_registro_abate = 1015").AsInteger(), 10015);
}

// A plant with two lines, one scale each: line 1's station weighs line 1's queue, and two stations
// on one queue stop as soon as one of them records after the other.
TEST_F(WeightsOnTheirHalves, EachScaleWeighsTheQueueOfItsLine) {
  struct Case {
    const char* name;
    bool stationOnLine1;     // else the station weighs every line of the company
    int otherTerminalsLine;  // the line of the half the other terminal has just recorded
    bool stops;
  } cases[] = {
      {"each station on its own line", true, 3, false},
      {"the other terminal weighs this station's line", true, 1, true},
      {"a station of every line beside a line's own", false, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Exec(R"(INSERT INTO orvex_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao) VALUES (3, 1, 'Bovinos 2');
            INSERT INTO orvex_pec.ordem_compra_gado (id_ordem_compra_gado, id_entidade_proprietario, codigo_empresa, id_linha_producao)
              VALUES (513, 2, 1, 3);)");
    Exec(
        "INSERT INTO orvex_pec.lote_abate (id_lote_abate, numero_lote, sequencia, data, id_ordem_compra_gado, id_destino_abate) "
        "VALUES (3, 'L-513', 1, '" +
        today + "', 513, 1)");
    Animal(13, "09:58:00", "M", 3);  // line 3's, classified before line 1's: the company's queue starts with them
    Animal(14, "09:59:00", "M", 3);
    if (c.stationOnLine1) Exec("UPDATE orvex_pcp.parametro_balanca SET id_linha_producao = 1");
    // The other scale records a half of its line, as its station would: with its token.
    const int otherAnimal = c.otherTerminalsLine == 1 ? 16 : 14;
    WeighElsewhere(otherAnimal, "A", 171.0);
    Exec(
        "INSERT INTO orvex_pec.carcaca_pesagem_token (token, id_registro_abate, banda, id_carcaca_pesagem, peso, nome_terminal) "
        "SELECT 'outra-1', id_registro_abate, 'A', id_carcaca_pesagem, 171, 'BALANCA02' FROM orvex_pec.registro_abate "
        "WHERE sequencia_abate = " +
        std::to_string(otherAnimal));
    StartReading();
    Take(c.stationOnLine1 ? 15 : 13, "A", 153.0);
    const auto recorded = Recorded();
    EXPECT_EQ(recorded.at({c.stationOnLine1 ? 15 : 13, "A"}), 150.0) << "the head of the station's own queue";
    EXPECT_EQ(station->IsReading(), !c.stops);
    const bool named = std::ranges::any_of(dialogs.shown, [](const auto& d) { return d.text.find("BALANCA02") != std::string::npos; });
    EXPECT_EQ(named, c.stops);
    if (!c.stops) {
      Take(15, "B", 163.5);  // line 3's 14B, classified earlier, is not on this scale
      EXPECT_EQ(Recorded().at({15, "B"}), 160.5);
      EXPECT_TRUE(station->IsReading());
    }
  }
}

// An earlier station on this terminal, run as a child process by the test below and killed there
// with two weights kept.
TEST_F(LineFaults, KilledStationChild) {
  if (!qEnvironmentVariableIsSet("PA_KILLED_STATION_CHILD")) GTEST_SKIP() << "run by KeptWeightsOutliveTheStation";
  StartReading();
  Half(153.0);
  ServerAway();
  Half(163.5);
  Half(203.0);
  std::cout << "KEPT " << station->WeighingsKept() << std::endl;
  for (;;) ::pause();
}

TEST_F(LineFaults, KeptWeightsOutliveTheStation) {
  struct Case {
    const char* name;
    bool killed;
    bool otherUser = false;  // the next shift logs in as another user of the computer
  } cases[] = {{"closed by the operator", false}, {"its host killed", true}, {"closed, and the next shift is another user", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    QTemporaryDir otherHome;
    if (c.killed) {
      QProcess child;
      ASSERT_NO_FATAL_FAILURE(StartChild(child, "PA_KILLED_STATION_CHILD", "LineFaults.KilledStationChild", "KEPT 2"));
      ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
      ASSERT_TRUE(child.waitForFinished(10000));
    } else {
      StartReading();
      Half(153.0);
      ServerAway();
      Half(163.5);
      Half(203.0);
      ASSERT_EQ(station->WeighingsKept(), 2u);
      station->Close();
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_NE(dialogs.shown[0].text.find("Pesagens em espera na estação: 2."), std::string::npos) << dialogs.shown[0].text;
      station.reset();
      proxy.SetRefusing(false);
      OpenRelayed();  // the next station's own connection
    }
    dialogs.Clear();
    view = RecordedView{};
    if (c.otherUser) setenv("XDG_STATE_HOME", otherHome.path().toLocal8Bit().constData(), 1);
    Open(Scale::Replay, relayed.get());  // opened again on the same terminal: recorded before any reading
    EXPECT_EQ(station->WeighingsKept(), 0u);
    EXPECT_EQ(view.Status(), "Pesagens em espera de uma sessão anterior, gravadas agora: 2");
    EXPECT_TRUE(dialogs.shown.empty());
    db::Query q(dm->Database(),
                "select r.sequencia_abate, c.peso1, c.peso2 from orvex_pec.registro_abate r join orvex_pec.carcaca_pesagem c"
                " on c.id_carcaca_pesagem = r.id_carcaca_pesagem order by r.sequencia_abate");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("peso1").AsFloat(), 150.0);
    EXPECT_EQ(q.FieldByName("peso2").AsFloat(), 160.5);
    q.Next();
    EXPECT_EQ(q.FieldByName("peso1").AsFloat(), 200.0);
    EXPECT_EQ(Count("select count(*) from orvex_pec.carcaca_pesagem_log_balanca"), 3);
  }
}

// A station run as a child process by the test below, killed while its recording waits on the server.
TEST_F(LineFaults, RecordingChild) {
  if (!qEnvironmentVariableIsSet("PA_RECORDING_CHILD")) GTEST_SKIP() << "run by AStationKilledWhileItsRecordingWaitsLosesNoWeight";
  StartReading();
  std::cout << "READY" << std::endl;
  std::string go;
  std::getline(std::cin, go);  // the parent holds the animal's row now
  Half(153.0);                 // and this recording waits on it
  for (;;) ::pause();
}

TEST_F(LineFaults, AStationKilledWhileItsRecordingWaitsLosesNoWeight) {
  QProcess child;
  ASSERT_NO_FATAL_FAILURE(StartChild(child, "PA_RECORDING_CHILD", "LineFaults.RecordingChild", "READY"));
  // The animal's row held, so that the child's recording waits on the server until it is killed
  // (as the administrator, who sees every session's waits).
  Exec("RESET ROLE");
  Exec("BEGIN");
  Exec("SELECT 1 FROM orvex_pec.registro_abate WHERE id_registro_abate = 1015 FOR UPDATE");
  child.write("go\n");
  const auto waiting = [this] {
    Exec("SELECT pg_stat_clear_snapshot()");
    return Count("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'") > 0;
  };
  ASSERT_TRUE(WaitFor(waiting, 120s));
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(10000));
  Exec("ROLLBACK");
  Exec("SET ROLE orvex_user");
  Open(Scale::Replay, relayed.get());  // the next opening on the terminal records it on its own half
  EXPECT_EQ(station->WeighingsKept(), 0u);
  EXPECT_EQ(view.Status(), "Pesagens em espera de uma sessão anterior, gravadas agora: 1");
  EXPECT_EQ(Value("SELECT c.peso1 FROM orvex_pec.carcaca_pesagem c JOIN orvex_pec.registro_abate r"
                  " ON r.id_carcaca_pesagem = c.id_carcaca_pesagem WHERE r.sequencia_abate = 15")
                .AsFloat(),
            150.0);
  station->ToggleReading();
  Half(163.5);  // 15B's weight, on 15B
  EXPECT_EQ(Value("SELECT peso2 FROM orvex_pec.carcaca_pesagem").AsFloat(), 160.5);
  EXPECT_EQ(Count("SELECT count(*) FROM orvex_pec.carcaca_pesagem_log_balanca"), 2);
}

TEST_F(LineFaults, TheJournalIsTheTerminalsAndItsDatabases) {
  struct Case {
    const char* name;
    std::function<void()> play;
  } cases[] = {
      {"a journal of another database is not replayed here",
       [this] {
         StartReading();
         ServerAway();
         Half(153.0);
         ASSERT_EQ(station->WeighingsKept(), 1u);
         station->Close();
         station.reset();
         {
           local::LocalDatabase journal(station::WeightJournal::FileFor(1, "TESTE01"));
           journal.Execute("UPDATE identidade SET valor = '6800000000000000001/orvex' WHERE chave = 'banco'");
         }
         proxy.SetRefusing(false);
         OpenRelayed();
         dialogs.Clear();
         Open(Scale::Replay, relayed.get());
         EXPECT_TRUE(view.StatusIsError());
         EXPECT_NE(view.Status().find("outro banco de dados"), std::string::npos) << view.Status();
         station->ToggleReading();
         EXPECT_FALSE(station->IsReading());
         EXPECT_EQ(Carcasses().RecordCount(), 0);
         station.reset();
         EXPECT_EQ(station::WeightJournal(station::WeightJournal::FileFor(1, "TESTE01")).Count(), 1u);  // still there
       }},
      {"a second station on the terminal is refused and told",
       [this] {
         StartReading();
         RecordedView otherView;
         station::StationController second(otherView, dm->Database(),
                                           [](const auto&, const auto&) { return std::make_unique<peripherals::ReplayScaleLink>(); });
         second.Open();
         second.Show();
         second.ToggleReading();
         EXPECT_FALSE(second.IsReading());
         EXPECT_NE(otherView.Status().find("Outra estação"), std::string::npos) << otherView.Status();
         Half(153.0);  // the first goes on
         EXPECT_EQ(Carcasses().RecordCount(), 1);
       }},
      {"halves committed before a restart are still checked after it",
       [this] {
         StartReading();
         Half(153.0);
         Half(163.5);
         station->Close();
         station.reset();
         // What an asynchronous standby promoted meanwhile never received: the recording of 15B.
         Exec("DELETE FROM orvex_pec.carcaca_pesagem_token WHERE banda = 'B'");
         Exec("UPDATE orvex_pec.registro_abate SET data_pesagem_banda_b = NULL, ordem_pesagem_banda_b = NULL");
         Exec("UPDATE orvex_pec.carcaca_pesagem SET peso2 = 0");
         dialogs.Clear();
         Open(Scale::Replay, relayed.get());
         ASSERT_FALSE(dialogs.shown.empty());
         EXPECT_NE(dialogs.shown.back().text.find("sequência 15 banda B"), std::string::npos) << dialogs.shown.back().text;
         EXPECT_EQ(dialogs.shown.back().text.find("banda A"), std::string::npos) << dialogs.shown.back().text;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.play();
  }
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
    ASSERT_EQ(dialogs.shown.size(), 1u);  // the question only, naming the last half
    EXPECT_EQ(dialogs.shown[0].text.rfind("Deseja estornar a ultima pesagem?\nsequência 16 banda A (200.0 kg)", 0), 0u)
        << dialogs.shown[0].text;
    EXPECT_FALSE(station->IsDatabaseAway());
  }
}

TEST_F(LineFaults, AHangingServiceHoldsNoRecordingAndGetsEveryWeightOnceBack) {
  Integration();
  sim.SetHang(true);
  StartReading();
  const auto start = std::chrono::steady_clock::now();
  Half(153.0);
  Half(163.5);
  Half(203.0);
  Half(213.5);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, 4s) << "the recordings waited on the service";
  ExpectAllRecordedOnce();
  EXPECT_EQ(Sent(), 0);
  EXPECT_EQ(view.backlog.first.substr(0, 17), "Rastreabilidade: ");

  sim.SetHang(false);
  ASSERT_TRUE(WaitFor([&] { return Sent() == 4; }, 20s));
  std::vector<std::string> taken;
  for (const auto& r : sim.Taken()) taken.push_back(r.body);
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<std::string>{Body(15, 1, "150.00"), Body(15, 2, "160.50"), Body(16, 1, "200.00"), Body(16, 2, "210.50")}))
      << "each once";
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
  sim.FailNext(1, 400, "{\"msg\":\"Sequencial inexistente\",\"success\":false}", "/Ecotrace/AtualizaPeso");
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
  EXPECT_EQ(ByHalf(WeightBodies()), ByHalf({Body(15, 1, "150.00"), Body(15, 2, "160.50")}));
}

TEST_F(LineFaults, RefusedMessagesAreShownInRedUntilResolved) {
  Integration();
  sim.FailNext(1, 422, "{\"msg\":\"Banda inválida\",\"success\":false}", "/Ecotrace/AtualizaPeso");
  StartReading();
  Half(153.0);
  ASSERT_TRUE(WaitFor([&] { return view.backlog == std::pair<std::string, bool>{"Rastreabilidade: 1 recusadas", true}; }));
  sim.FailNext(1000, 503, "{}", "/Ecotrace/AtualizaPeso");  // the next one waits
  Half(163.5);
  ASSERT_TRUE(WaitFor([&] { return view.backlog == std::pair<std::string, bool>{"Rastreabilidade: 1 pendentes, 1 recusadas", true}; }));
  Exec("update orvex_mat.integracao_saida set situacao = 'ENVIADO' where situacao = 'RECUSADO'");  // resolved by hand
  ASSERT_TRUE(WaitFor([&] { return view.backlog == std::pair<std::string, bool>{"Rastreabilidade: 1 pendentes", false}; }));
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

// Two stations' senders against a service, a network or a call log that misbehave: each message
// ends sent, each half's in the order made, and reaches the service at most twice (once when the fault came
// before it was sent: a sender that lost its turn sends nothing more).
TEST_F(LineFaults, EveryMessageGetsThroughAMisbehavingServiceOnceOrTwiceAndInOrder) {
  const std::string weightPath = "/Ecotrace/AtualizaPeso", cancelPath = "/Ecotrace/CancelaPeso";
  const auto owner = testsupport::PgTestDb::Instance().Connect("owner");               // the station's role may not alter tables
  const char* const kLatin1 = "{\"msg\":\"Peso j\xe1 registrado\",\"success\":true}";  // "já" in ISO-8859-1
  struct Case {
    const char* name;
    std::function<void()> inject;
    int mostCopies;
  } cases[] = {
      {"answers that are not UTF-8", [&] { sim.SetRawAnswer(kLatin1); }, 1},
      {"a call log that refuses its rows",
       [&] { owner->ExecuteSimple("alter table orvex_mat.integracao_log add constraint recusa check (id_integracao_log < 0) not valid"); },
       1},
      {"answers after 1.3 s", [&] { sim.SetDelay(1300ms, weightPath); }, 1},
      {"a gateway answering 404 for a moment", [&] { sim.FailNext(5, 404, "<html>Not Found</html>", weightPath); }, 1},
      // Each attempt to send looks its endpoint up again after the login (the second lookup of the
      // delivery); the slow answer leaves the other sender time to find the turn free.
      {"connection cut right before the send",
       [&] {
         sim.SetDelay(600ms, weightPath);
         proxy.CutWhenClientSends("AtualizaPeso", DbProxy::Cut::BeforeForwarding, 2);
       },
       1},
      {"connection cut after the service took it (the mark is lost)",
       [&] { proxy.CutWhenClientSends("ENVIADO", DbProxy::Cut::AfterForwarding); }, 2},
  };
  Integration();
  const db::Date day = db::ParseDate(today).value();
  const std::vector<std::pair<traceability::OutboxOperation, traceability::WeightMessage>> messages = {
      {traceability::OutboxOperation::Weight, {"512-7", 1, 100, day, 150.0}},
      {traceability::OutboxOperation::Weight, {"512-7", 2, 100, day, 160.5}},
      {traceability::OutboxOperation::Cancel, {"512-7", 2, 100, day, 0}},
      {traceability::OutboxOperation::Weight, {"512-7", 1, 101, day, 170.0}},
  };
  const std::vector<std::string> expected = {
      weightPath + " " + Body(100, 1, "150.00"), weightPath + " " + Body(100, 2, "160.50"),
      cancelPath + " {\"in_dt_abate\":\"" + today + "\",\"in_nr_sequencial\":100,\"in_nr_banda\":2,\"in_nr_lote_abate\":\"512-7\"}",
      weightPath + " " + Body(101, 1, "170.00")};
  std::mutex mutex;
  std::vector<std::string> accepted;  // operations the service answered 200, in the order it answered
  sim.SetAnswered([&](const ecotracesim::Recebido& r, int status, const std::string&) {
    std::lock_guard lock(mutex);
    if (status == 200 && r.path != "/Ecotrace/Autenticacao") accepted.push_back(r.path + " " + r.body);
  });
  const auto acceptedNow = [&] {
    std::lock_guard lock(mutex);
    return accepted;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from orvex_mat.integracao_saida; delete from orvex_mat.integracao_log");
    {
      db::Transaction tx(dm->Database());
      traceability::TraceabilityOutbox outbox(dm->Database(), 1);
      for (const auto& [operation, message] : messages) outbox.Add(operation, message, db::Value(), "TESTE01");
      tx.Commit();
    }
    {
      std::lock_guard lock(mutex);
      accepted.clear();
    }
    traceability::TraceabilitySender first(relayed->Params(), 1), second(relayed->Params(), 1);
    c.inject();
    first.Start();
    second.Start();
    const bool allSent = WaitFor([&] { return Sent() == static_cast<int64_t>(messages.size()); }, 30s);
    first.Stop();
    second.Stop();
    sim.SetRawAnswer({});
    sim.SetDelay(0ms);
    sim.FailNext(0, 200, {});
    proxy.CutWhenClientSends({}, DbProxy::Cut::BeforeForwarding);
    owner->ExecuteSimple("alter table orvex_mat.integracao_log drop constraint if exists recusa");
    EXPECT_TRUE(allSent) << Sent() << " of " << messages.size() << " sent";

    const std::vector<std::string> copies = acceptedNow();
    EXPECT_EQ(ByHalf(copies), ByHalf(expected));
    for (const std::string& message : expected) EXPECT_LE(std::count(copies.begin(), copies.end(), message), c.mostCopies) << message;
  }
}

TEST_F(LineFaults, AnAnswerInAnotherEncodingIsKeptWithItsOddBytesMarked) {
  Integration();
  sim.SetRawAnswer("{\"msg\":\"Peso j\xe1 registrado\",\"success\":true}");
  StartReading();
  Half(153.0);
  ASSERT_TRUE(WaitFor([&] { return Sent() == 1; }, 10s));
  const std::string kept = "{\"msg\":\"Peso j\xef\xbf\xbd registrado\",\"success\":true}";
  EXPECT_EQ(Value("select ultima_resposta from orvex_mat.integracao_saida").AsString(), kept);
  EXPECT_EQ(Value("select json_retorno from orvex_mat.integracao_log").AsString(), kept);
  EXPECT_EQ(Value("select mensagem_retorno from orvex_mat.integracao_log").AsString(), "Peso j\xef\xbf\xbd registrado");
}

TEST_F(LineFaults, TwoStationsOfACompanySendEachMessageOnceAndInOrder) {
  Integration();
  constexpr int kMessages = 40;
  {
    db::Transaction tx(dm->Database());
    traceability::TraceabilityOutbox outbox(dm->Database(), 1);
    for (int i = 0; i < kMessages; ++i)
      outbox.Add(traceability::OutboxOperation::Weight, {"512-7", 1 + i % 2, 100 + i / 2, db::ParseDate(today).value(), 150.0 + i},
                 db::Value(), "TESTE0" + std::to_string(1 + i % 2));
    tx.Commit();
  }
  const db::ParamList params = relayed->Params();
  traceability::TraceabilitySender first(params, 1), second(params, 1);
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

// A backlog goes out at one request a message: one login while the service takes its token, one
// kept connection; a token the service stops taking costs one login, and no message is skipped,
// repeated or sent out of its turn.
TEST_F(LineFaults, ABacklogDrainsOnOneLoginAndOneConnectionAndSurvivesARefusedToken) {
  Integration();
  constexpr int kMessages = 40;
  const std::vector<std::string> expected = Backlog(kMessages);
  std::mutex mutex;
  std::vector<std::string> taken;  // weights the service answered 200, in order
  sim.SetAnswered([&](const ecotracesim::Recebido& r, int status, const std::string&) {
    if (status != 200 || r.path != "/Ecotrace/AtualizaPeso") return;
    std::lock_guard lock(mutex);
    taken.push_back(r.body);
    if (taken.size() == 10 || taken.size() == 25) sim.ExpireToken();  // the token expires twice on the way
  });
  traceability::TraceabilitySender sender(relayed->Params(), 1);
  sender.Start();
  ASSERT_TRUE(WaitFor([&] { return Sent() == kMessages; }, 30s)) << Sent();
  sender.Stop();
  sim.SetAnswered(nullptr);
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(Logins(), 3u) << "the first, and one for each refused token";
  EXPECT_EQ(sim.ReceivedCount(), static_cast<size_t>(kMessages + 3 + 2)) << "each message once, two of them twice for the refusals";
  EXPECT_EQ(sim.Connections(), 1u);
  EXPECT_EQ(Count("select count(*) from orvex_mat.integracao_saida where tentativas <> 1"), 0);
  EXPECT_EQ(Count("select count(*) from orvex_mat.integracao_log where situacao = 'Executada'"), kMessages);
  EXPECT_EQ(Count("select count(*) from orvex_mat.integracao_log"), kMessages) << "one call log row a message";
}

// The station's line shows the pending count coming down while a backlog drains, not only its
// start and its end.
TEST_F(LineFaults, TheStationShowsTheBacklogFallingWhileItDrains) {
  Integration();
  constexpr int kMessages = 20;
  Backlog(kMessages);
  sim.SetDelay(100ms, "/Ecotrace/AtualizaPeso");  // 2 s of draining
  Open(Scale::Replay, relayed.get());
  ASSERT_TRUE(WaitFor([&] { return Sent() == kMessages && view.backlog.first.empty(); }, 30s));
  std::vector<int> pending;
  for (const std::string& line : view.backlogShown) {
    int n = 0;
    if (std::sscanf(line.c_str(), "Rastreabilidade: %d pendentes", &n) == 1) pending.push_back(n);
  }
  ASSERT_FALSE(pending.empty());
  EXPECT_EQ(pending.front(), kMessages);
  EXPECT_TRUE(std::is_sorted(pending.rbegin(), pending.rend())) << "the count only falls";
  const std::set<int> onTheWay(std::find_if(pending.begin(), pending.end(), [](int n) { return n < kMessages; }), pending.end());
  EXPECT_GE(onTheWay.size(), 3u) << "at least three counts shown on the way down";
}

// One message the service has trouble with, the cancel of its half behind it and two other halves:
// per way the service fails, how often the service took the message (copies), how many attempts
// the call log and the outbox counted, whether it ends sent or set aside, and that the other
// halves went on while it waited and its cancel never overtook it. Each delivery is one request.
TEST_F(LineFaults, EachWayTheServiceFailsAMessageCostsItsOwnHalfOnly) {
  const std::string weightPath = "/Ecotrace/AtualizaPeso";
  WriteSettings("attempts=4\nread_timeout_ms=500\n");
  Integration();
  const db::Date day = db::ParseDate(today).value();
  const std::string troubled = Body(100, 1, "150.00");
  const std::string cancel =
      "{\"in_dt_abate\":\"" + today + "\",\"in_nr_sequencial\":100,\"in_nr_banda\":1,\"in_nr_lote_abate\":\"512-7\"}";
  const std::vector<std::string> others = {Body(101, 1, "160.00"), Body(101, 2, "170.00")};
  using After = ecotracesim::EcoTraceSim::AfterTaking;
  const auto onlyIt = [&](int n, int status, const std::string& body) { sim.FailNext(n, status, body, weightPath, troubled); };
  struct Case {
    const char* name;
    std::function<void()> inject;
    size_t copies;       // times the service took the troubled message
    int64_t attempts;    // its attempts, in the call log and in the outbox
    const char* ending;  // ENVIADO, or RECUSADO: refused or set aside, with this reason
    std::string reason;
  } cases[] = {
      {"answers late after taking", [&] { sim.TakeThenFail(1, After::AnswerLate, weightPath, 1500ms); }, 2, 2, "ENVIADO", {}},
      {"takes and never answers", [&] { sim.TakeThenFail(1, After::NeverAnswer, weightPath); }, 2, 2, "ENVIADO", {}},
      {"504 after taking", [&] { sim.TakeThenFail(1, After::Gateway504, weightPath); }, 2, 2, "ENVIADO", {}},
      {"400", [&] { onlyIt(1, 400, R"({"msg":"Sequencial inexistente","success":false})"); }, 0, 1, "RECUSADO", "HTTP 400"},
      {"409", [&] { onlyIt(1, 409, R"({"msg":"Peso já registrado","success":false})"); }, 0, 1, "RECUSADO", "HTTP 409"},
      {"422", [&] { onlyIt(1, 422, R"({"msg":"Banda inválida","success":false})"); }, 0, 1, "RECUSADO", "HTTP 422"},
      {"404 for a while", [&] { onlyIt(2, 404, "<html>Not Found</html>"); }, 1, 3, "ENVIADO", {}},
      {"5xx for ever", [&] { onlyIt(1000000, 503, R"({"error":"Serviço indisponível"})"); }, 0, 4, "RECUSADO",
       "4 tentativas, HTTP 503: Serviço indisponível"},
      {"token refused",
       [&] {
         sim.SetAnswered([&](const ecotracesim::Recebido& r, int status, const std::string&) {
           if (status == 200 && r.body == troubled) sim.ExpireToken();  // the message after it meets a 401
         });
       },
       1,
       1,
       "ENVIADO",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from orvex_mat.integracao_saida; delete from orvex_mat.integracao_log");
    sim.ClearReceived();
    {
      db::Transaction tx(dm->Database());
      traceability::TraceabilityOutbox outbox(dm->Database(), 1);
      outbox.Add(traceability::OutboxOperation::Weight, {"512-7", 1, 100, day, 150.0}, db::Value(), "TESTE01");
      outbox.Add(traceability::OutboxOperation::Cancel, {"512-7", 1, 100, day, 0}, db::Value(), "TESTE01");
      outbox.Add(traceability::OutboxOperation::Weight, {"512-8", 1, 101, day, 160.0}, db::Value(), "TESTE01");
      outbox.Add(traceability::OutboxOperation::Weight, {"512-8", 2, 101, day, 170.0}, db::Value(), "TESTE01");
      tx.Commit();
    }
    c.inject();
    traceability::TraceabilitySender sender(relayed->Params(), 1);
    sender.Start();
    const bool done =
        WaitFor([&] { return Count("select count(*) from orvex_mat.integracao_saida where situacao <> 'PENDENTE'") == 4; }, 20s);
    sender.Stop();
    sim.SetAnswered(nullptr);
    sim.FailNext(0, 200, {});
    sim.TakeThenFail(0, After::Gateway504);  // lets a held answer go
    ASSERT_TRUE(done) << Count("select count(*) from orvex_mat.integracao_saida where situacao = 'PENDENTE'") << " still pending";

    std::vector<std::string> taken;
    for (const auto& r : sim.Taken()) taken.push_back(r.body);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), troubled), static_cast<long>(c.copies));
    for (const std::string& other : others) EXPECT_EQ(std::count(taken.begin(), taken.end(), other), 1) << other;
    EXPECT_EQ(std::count(taken.begin(), taken.end(), cancel), 1);
    const std::string first = "from orvex_mat.integracao_saida order by id_integracao_saida limit 1";
    EXPECT_EQ(Count("select count(*) from orvex_mat.integracao_log where json_envio = '" + troubled + "'"), c.attempts);
    EXPECT_EQ(Count("select tentativas " + first), c.attempts);
    EXPECT_EQ(Count("select count(*) from orvex_mat.integracao_saida where situacao = 'ENVIADO' and tentativas = 1 "
                    "and id_integracao_saida > (select min(id_integracao_saida) from orvex_mat.integracao_saida)"),
              3)
        << "the cancel and the other halves: one attempt each";
    EXPECT_EQ(Value("select situacao " + first).AsString(), c.ending);
    if (!c.reason.empty()) {
      EXPECT_EQ(Value("select ultima_resposta " + first).AsString(), c.reason);
    }
    EXPECT_EQ(traceability::TraceabilityOutbox(dm->Database(), 1).Backlog().refused, std::string(c.ending) == "RECUSADO" ? 1 : 0)
        << "what is set aside shows in red";

    // Order within the half: the cancel is sent only once its weight is done with. Other halves
    // do not wait for it: they went out before its last attempt.
    std::vector<std::string> requests;
    for (const auto& r : sim.Received())
      if (r.path != "/Ecotrace/Autenticacao") requests.push_back(r.body);
    const auto lastOfTroubled = std::find(requests.rbegin(), requests.rend(), troubled).base() - requests.begin() - 1;
    const auto cancelAt = std::find(requests.begin(), requests.end(), cancel) - requests.begin();
    EXPECT_GT(cancelAt, lastOfTroubled);
    if (c.attempts > 1) {
      for (const std::string& other : others)
        EXPECT_LT(std::find(requests.begin(), requests.end(), other) - requests.begin(), lastOfTroubled) << other << " waited";
    }
  }
}

// An attempt that waits out its time-out is followed by the full wait, counted from its end, and
// the waits grow up to their ceiling.
TEST_F(LineFaults, TheWaitBetweenAttemptsRunsFromTheirEndAndGrowsToItsCeiling) {
  WriteSettings("retry_first_ms=300\nretry_longest_ms=600\nread_timeout_ms=400\nattempts=4\n");
  Integration();
  sim.SetDelay(2000ms, "/Ecotrace/AtualizaPeso");  // every attempt waits out the sender's time-out
  Backlog(1);
  traceability::TraceabilitySender sender(relayed->Params(), 1);
  sender.Start();
  ASSERT_TRUE(WaitFor([&] { return Count("select count(*) from orvex_mat.integracao_saida where situacao = 'RECUSADO'") == 1; }, 20s));
  sender.Stop();
  sim.SetDelay(0ms);
  std::vector<std::chrono::steady_clock::time_point> at;
  for (const auto& r : sim.Received())
    if (r.path == "/Ecotrace/AtualizaPeso") at.push_back(r.at);
  ASSERT_EQ(at.size(), 4u) << "one request an attempt, and no more than the attempts allowed";
  const std::chrono::milliseconds least[] = {400ms + 300ms, 400ms + 600ms, 400ms + 600ms};
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], least[i - 1]) << "attempt " << i + 1;
  EXPECT_LT(at[3] - at[2], 400ms + 600ms + 800ms) << "the ceiling holds";
}

}  // namespace
