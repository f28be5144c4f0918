#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <chrono>
#include <random>

#include "StationFixture.h"
#include "session/SharedSession.h"
#include "support/PgTestDb.h"
#include "support/Wait.h"

namespace {

using testsupport::WaitFor;

class ScaleTransport : public StationTest {
 protected:
  int64_t Recorded() { return Value("select count(*) from orvex_pec.carcaca_pesagem").AsInteger(); }
  // The station reconnects a TCP scale at start, after each recording and after a loss; its live
  // connection is the last one it made.
  bool LatestConnection(QTcpServer& scale, QTcpSocket*& connection) {
    if (!WaitFor([&] { return station->Scale()->IsOpen() && scale.hasPendingConnections(); })) return false;
    while (scale.hasPendingConnections()) connection = scale.nextPendingConnection();
    return WaitFor([&] { return connection->state() == QAbstractSocket::ConnectedState; });
  }
};

TEST_F(ScaleTransport, SocketScaleFramesArriveInPiecesAndNothingIsDropped) {
  QTcpServer balanca;
  ASSERT_TRUE(balanca.listen(QHostAddress::LocalHost, 0));
  Animal(1, "10:00:00");
  Workstation("I", balanca.serverPort());
  Open(Scale::Real);
  station->ToggleReading();
  QTcpSocket* s = nullptr;
  ASSERT_TRUE(LatestConnection(balanca, s));
  auto envia = [&](double kg) {
    const std::string q = Frame(kg);
    s->write(q.substr(0, 5).c_str());  // a frame in two pieces
    s->flush();
    s->write(q.substr(5).c_str());
    s->flush();
  };
  envia(0.0);
  envia(250.0);
  ASSERT_TRUE(WaitFor([&] { return Recorded() == 1; })) << view.Status();
  // On the socket the texts right after a recording count at once: half B records.
  ASSERT_TRUE(LatestConnection(balanca, s));
  envia(0.0);
  envia(163.0);
  ASSERT_TRUE(WaitFor([&] { return Value("select peso2 from orvex_pec.carcaca_pesagem").AsFloat() == 160.0; })) << view.Status();
}

TEST_F(ScaleTransport, SerialScaleDropsTheFirstFiveTextsAfterARecording) {
  QTemporaryDir dir;
  const QString a = dir.path() + "/balanca", b = dir.path() + "/estacao";
  QProcess socat;
  socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
  ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(a) && QFileInfo::exists(b); }));
  Animal(1, "10:00:00");
  Workstation("S");
  Exec("update orvex_pcp.parametro_balanca set porta = '" + b.toStdString() +
       "', bits_segundos = 9600, bits_dados = 8, bits_parada = 1, "
       "paridade = 'Nenhum', controle_fluxo = 'Nenhum'");
  Exec("update orvex_pcp.parametro_balanca_item set porta = '" + b.toStdString() + "'");
  Open(Scale::Real);
  station->ToggleReading();
  ASSERT_TRUE(station->Scale()->IsOpen());
  QFile escala(a);
  ASSERT_TRUE(escala.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  auto envia = [&](double kg) { escala.write(Frame(kg).c_str()); };

  envia(0.0);
  envia(250.0);
  ASSERT_TRUE(WaitFor([&] { return Recorded() == 1; })) << view.Status();
  const uint64_t received = station->TextsReceived();
  envia(0.0);
  envia(163.0);  // would record half B if it counted
  ASSERT_TRUE(WaitFor([&] { return station->TextsReceived() == received + 2; }));
  EXPECT_EQ(Recorded(), 1);
  EXPECT_EQ(Value("select peso2 from orvex_pec.carcaca_pesagem").AsFloat(), 0.0);
  for (int i = 0; i < 3; ++i) envia(0.0);
  ASSERT_TRUE(WaitFor([&] { return station->TextsReceived() == received + 5; }));
  envia(0.0);
  envia(163.0);
  ASSERT_TRUE(WaitFor([&] { return Value("select peso2 from orvex_pec.carcaca_pesagem").AsFloat() == 160.0; })) << view.Status();
  station->ToggleReading();  // stop closes the port
  EXPECT_FALSE(station->Scale()->IsOpen());
  socat.terminate();
  socat.waitForFinished();
}

// The server connection breaks inside recordings, at random points (between the carcass row and
// the animal's link too): afterwards every half is recorded exactly once, and the station went on
// recording by itself, without a message or the operator.
TEST_F(ScaleTransport, LostConnectionNeverLosesOrDoublesAHalf) {
  const int animais = 8;
  for (int i = 1; i <= animais; ++i) Animal(i, QString::asprintf("10:%02d:00", i).toStdString());
  Workstation();
  auto admin = testsupport::PgTestDb::Instance().Connect("admin");
  // A switchable fault: the server process of the session ends while the link is written.
  admin->ExecuteSimple(R"(
CREATE TABLE orvex_pec.falha_teste (probabilidade numeric);
INSERT INTO orvex_pec.falha_teste VALUES (0);
CREATE FUNCTION orvex_pec.corta_conexao() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN
  IF random() < (SELECT probabilidade FROM orvex_pec.falha_teste) THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER corta_conexao BEFORE UPDATE ON orvex_pec.registro_abate FOR EACH ROW EXECUTE FUNCTION orvex_pec.corta_conexao();
)");
  admin->ExecuteSimple("UPDATE orvex_pec.falha_teste SET probabilidade = 0.4");
  Open();
  station->ToggleReading();
  std::mt19937 sorte(12345);
  uint64_t cortesEntreTextos = 0;
  auto pendentes = [&] {
    db::Query q(*admin, "select count(*) from orvex_pec.registro_abate where data_pesagem_banda_b is null");
    q.Open();
    return q.Field(0).AsInteger();
  };
  for (int tentativas = 0; tentativas < 200 && pendentes() > 0; ++tentativas) {
    // Between two halves (seconds on the line) the station has come back by itself.
    ASSERT_TRUE(WaitFor([&] { return !station->IsDatabaseAway() && station->WeighingsKept() == 0; }, std::chrono::seconds(10)));
    if (sorte() % 4 == 0) {
      testsupport::PgTestDb::Instance().CutConnection(dm->Database());
      ++cortesEntreTextos;
    }
    Weigh(0.0);
    Weigh(150.0 + static_cast<double>(sorte() % 100));
  }
  ASSERT_TRUE(WaitFor([&] { return !station->IsDatabaseAway() && station->WeighingsKept() == 0; }, std::chrono::seconds(10)));
  admin->ExecuteSimple("UPDATE orvex_pec.falha_teste SET probabilidade = 0");
  const uint64_t falhas = dm->Database().Reconnects() - cortesEntreTextos;
  EXPECT_GT(falhas, 0u) << "the fault must have struck inside recordings for the test to mean anything";
  EXPECT_TRUE(dialogs.shown.empty()) << "no operator action: " << dialogs.shown.front().text;
  EXPECT_TRUE(station->IsTakingReadings());

  db::Query q(*admin, R"(
SELECT count(*) AS animais,
       count(*) FILTER (WHERE r.data_pesagem_banda_a IS NOT NULL AND c.peso1 > 0) AS metades_a,
       count(*) FILTER (WHERE r.data_pesagem_banda_b IS NOT NULL AND c.peso2 > 0) AS metades_b,
       (SELECT count(*) FROM orvex_pec.carcaca_pesagem) AS linhas,
       (SELECT count(*) FROM orvex_pec.carcaca_pesagem c2
         WHERE NOT EXISTS (SELECT 1 FROM orvex_pec.registro_abate r2 WHERE r2.id_carcaca_pesagem = c2.id_carcaca_pesagem)) AS orfas
  FROM orvex_pec.registro_abate r LEFT JOIN orvex_pec.carcaca_pesagem c ON c.id_carcaca_pesagem = r.id_carcaca_pesagem)");
  q.Open();
  EXPECT_EQ(q.FieldByName("animais").AsInteger(), animais);
  EXPECT_EQ(q.FieldByName("metades_a").AsInteger(), animais) << "every half A recorded, once";
  EXPECT_EQ(q.FieldByName("metades_b").AsInteger(), animais);
  EXPECT_EQ(q.FieldByName("linhas").AsInteger(), animais) << "one carcass row per animal";
  EXPECT_EQ(q.FieldByName("orfas").AsInteger(), 0) << "no carcass row without its animal";
  RecordProperty("falhas", falhas);
  RecordProperty("cortes_entre_textos", cortesEntreTextos);
}

}  // namespace

namespace {

// A TCP scale (a serial-to-Ethernet converter) that drops its connection, then one that goes
// silent: each is shown at once, the weight is not shown as live, and the station reconnects by
// itself and records the next halves without the operator.
TEST_F(ScaleTransport, ATcpScaleThatDropsOrGoesSilentComesBackByItself) {
  QTcpServer scale;
  ASSERT_TRUE(scale.listen(QHostAddress::LocalHost, 0));
  Animal(1, "10:00:00");
  Workstation("I", scale.serverPort());
  Open(Scale::Real);
  station->SetScaleSilenceLimit(std::chrono::milliseconds(400));
  station->ToggleReading();
  QTcpSocket* connection = nullptr;
  auto latestConnection = [&] { return LatestConnection(scale, connection); };
  auto send = [&](double kg, bool stable = true) {
    connection->write(Frame(kg, stable).c_str());
    connection->flush();
  };
  auto lostShown = [&] {
    return WaitFor([&] { return view.Status() == "Balança desconectada…" && view.StatusIsError(); }) &&
           view.colour == station::WeightColour::NotCurrent && view.net == "----.-";
  };

  ASSERT_TRUE(latestConnection());
  send(0.0);
  send(180.0, false);  // a carcass swinging on the scale
  ASSERT_TRUE(WaitFor([&] { return view.net == "0177.0"; }));
  connection->abort();  // the converter drops the connection
  ASSERT_TRUE(lostShown()) << view.Status();
  ASSERT_TRUE(latestConnection()) << "the station reconnects by itself";
  send(0.0);
  send(250.0);
  ASSERT_TRUE(WaitFor([&] { return Value("select count(*) from orvex_pec.carcaca_pesagem").AsInteger() == 1; })) << view.Status();
  EXPECT_TRUE(dialogs.shown.empty()) << "no operator action: " << dialogs.shown.front().text;

  ASSERT_TRUE(latestConnection());  // reconnected after the recording, as every converter is
  send(0.0);                        // then silent, the connection kept open
  ASSERT_TRUE(lostShown()) << view.Status();
  ASSERT_TRUE(latestConnection()) << "a silent scale is reconnected too";
  send(0.0);
  send(163.0);
  ASSERT_TRUE(WaitFor([&] { return Value("select peso2 from orvex_pec.carcaca_pesagem").AsFloat() == 160.0; }))
      << view.Status() << " / " << Value("select peso1 || ' ' || peso2 from orvex_pec.carcaca_pesagem").AsString() << " / "
      << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
  EXPECT_TRUE(station->IsReading());
}

// A serial adapter pulled out and plugged in again: the loss is shown at once (long before the
// silence limit), and the station opens the port again by itself when it is back.
TEST_F(ScaleTransport, ASerialAdapterThatDisappearsIsShownAtOnceAndComesBack) {
  QTemporaryDir dir;
  const QString a = dir.path() + "/balanca", b = dir.path() + "/estacao";
  QProcess socat;
  auto plugIn = [&] {
    socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    return WaitFor([&] { return QFileInfo::exists(a) && QFileInfo::exists(b); });
  };
  ASSERT_TRUE(plugIn());
  Animal(1, "10:00:00");
  Workstation("S");
  Exec("update orvex_pcp.parametro_balanca set porta = '" + b.toStdString() +
       "', bits_segundos = 9600, bits_dados = 8, bits_parada = 1, paridade = 'Nenhum', controle_fluxo = 'Nenhum'");
  Exec("update orvex_pcp.parametro_balanca_item set porta = '" + b.toStdString() + "'");
  Open(Scale::Real);
  station->SetScaleSilenceLimit(std::chrono::minutes(1));
  station->ToggleReading();
  ASSERT_TRUE(station->Scale()->IsOpen());
  {
    QFile scale(a);
    ASSERT_TRUE(scale.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    scale.write(Frame(0.0).c_str());
    scale.write(Frame(180.0, false).c_str());
    ASSERT_TRUE(WaitFor([&] { return view.net == "0177.0"; }));
  }
  socat.kill();  // the adapter is gone
  socat.waitForFinished();
  ASSERT_TRUE(WaitFor([&] { return view.Status() == "Balança desconectada…" && view.StatusIsError(); })) << view.Status();
  EXPECT_EQ(view.net, "----.-");
  EXPECT_EQ(view.colour, station::WeightColour::NotCurrent);

  ASSERT_TRUE(plugIn());
  ASSERT_TRUE(WaitFor([&] { return station->Scale()->IsOpen(); }, std::chrono::seconds(10))) << "the station opens it again";
  QFile scale(a);
  ASSERT_TRUE(scale.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  scale.write(Frame(0.0).c_str());
  scale.write(Frame(250.0).c_str());
  ASSERT_TRUE(WaitFor([&] { return Recorded() == 1; })) << view.Status();
  EXPECT_TRUE(dialogs.shown.empty()) << "no operator action: " << dialogs.shown.front().text;
  station->ToggleReading();
  socat.terminate();
  socat.waitForFinished();
}

}  // namespace
