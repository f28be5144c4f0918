// The scale links on real devices: a socat pty pair stands for the serial cable, a loopback TCP
// server for a network scale, and the scale simulator for the scale itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "GenericLayout.h"
#include "peripherals/ScaleFrameParser.h"
#include "peripherals/ScaleLinks.h"
#include "platform/files/WorkFolder.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/SerialPort.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using peripherals::PolledIndicatorLink;
using peripherals::ScaleFrameLayout;
using peripherals::ScaleLink;
using peripherals::SerialScaleLink;
using peripherals::TcpScaleLink;
using testsupport::WaitFor;

// What a link tells the operator and when it reports itself lost or opened.
struct Reports {
  // Entries are kept in order of arrival. One object may watch several links, so a test can
  // compare the warnings of all of them in a single list.
  std::vector<std::string> warnings, lost;
  int opened = 0;
  // The link is the context of each connection, so the connections end with the link. The lambdas
  // hold this object's address, so emptying it must be done in place, by assignment, and not by
  // replacing it with another object.
  void Watch(ScaleLink& link) {
    QObject::connect(&link, &ScaleLink::Warning, &link, [this](const std::string& t) { warnings.push_back(t); });
    QObject::connect(&link, &ScaleLink::Lost, &link, [this](const std::string& r) { lost.push_back(r); });
    QObject::connect(&link, &ScaleLink::Opened, &link, [this] { ++opened; });
  }
};

// Two linked ptys: what is written to one end comes out of the other.
class SocatPair {
 public:
  // The directory must already exist. A started process does not yet mean usable ports, so the
  // constructor also waits until both link paths have appeared.
  explicit SocatPair(const QString& dir) : a_(dir + "/scale-a"), b_(dir + "/scale-b") {
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a_, QStringLiteral("pty,raw,echo=0,link=") + b_});
    // Each wait has its own five seconds. If socat cannot be started, the second wait is skipped
    // and ok() stays false, which the tests assert before they use either path.
    ok_ = proc_.waitForStarted(5000) && WaitFor([&] { return QFileInfo::exists(a_) && QFileInfo::exists(b_); }, 5s);
  }
  // Terminate asks and kill forces after three seconds. The last wait lets the process end before
  // the QProcess member is destroyed.
  ~SocatPair() {
    proc_.terminate();
    if (!proc_.waitForFinished(3000)) proc_.kill();
    proc_.waitForFinished(3000);
  }
  bool ok() const { return ok_; }
  std::string A() const { return a_.toStdString(); }
  std::string B() const { return b_.toStdString(); }

 private:
  QString a_, b_;
  QProcess proc_;
  bool ok_ = false;
};

// What a station does with received characters: frames out of the parser, one by one.
struct Coletor {
  // Must stay the first member: the tests initialise this struct as an aggregate, with only the
  // parser between the braces.
  peripherals::ScaleFrameParser balanca;
  std::vector<std::string> pedacos;
  std::vector<std::string> frames;
  // Holds only weights that were parsed and stable, so it can be shorter than the list of frames.
  std::vector<long double> pesos;
  // A running total of characters that is never reset, so a test can clear the pieces and still
  // compare this with everything it has written.
  size_t recebidos = 0;
  void Ligar(ScaleLink& link) {
    QObject::connect(&link, &ScaleLink::Received, &link, [this](const std::string& pedaco) { Receber(pedaco); });
  }
  void Receber(const std::string& pedaco) {
    pedacos.push_back(pedaco);
    recebidos += pedaco.size();
    // The piece is fed once, then empty strings draw out whatever further frames it completed,
    // until the parser returns an empty one. A piece holding the end of one frame and the whole of
    // the next gives two frames here; without the second kind of call the later one would wait for
    // more input.
    for (std::string f = balanca.NextFrame(pedaco); !f.empty(); f = balanca.NextFrame("")) {
      frames.push_back(f);
      // Parsed, IsStable and Weight are asked after this call, about the frame just given. An
      // unstable frame stays in the list of frames but adds no weight.
      balanca.Parse(f);
      if (balanca.Parsed() && balanca.IsStable()) pesos.push_back(balanca.Weight());
    }
  }
};

// Gives each test a temporary directory of its own, used both as the runtime directory and for the
// socat links, so a PORT.INI stored by one test is not found by the next.
class Transportes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // Read before the variable is overwritten, since TearDown puts this value back.
    antigo = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", tmp.path().toLocal8Bit());  // the work folder goes in here
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", antigo); }
  // A serial link leaves its settings here when its open port closes, and a link made without
  // settings reads them back from here.
  static QString PortIni() { return QString::fromStdString((files::WorkFolder() / "PORT.INI").string()); }

  // The plain settings, 9600 baud with 8 data bits, no parity and one stop bit. Flow control keeps
  // the default of the struct.
  static serial::SerialSettings Serial(const std::string& porta) {
    serial::SerialSettings s;
    s.port = porta;
    s.baudRate = 9600;
    s.dataBits = 8;
    s.stopBits = serial::StopBits::One;
    s.parity = serial::Parity::None;
    return s;
  }

  // Reads what the peer end receives, as a receive event does (up to 50 at a time).
  static void Ligar(serial::SerialPort& porta, std::string& destino) {
    // The connection keeps a reference to the string, so tests empty it with clear() and go on
    // collecting into the same object.
    QObject::connect(&porta, &serial::SerialPort::RxChar, &porta, [&porta, &destino](int) { destino += porta.Read(50); });
  }

  // The indicator's end open on B, what it receives collected.
  static void AbrirIndicador(const SocatPair& par, serial::SerialPort& indicador, std::string& recebido) {
    indicador.SetPort(par.B());
    indicador.Open();
    Ligar(indicador, recebido);
  }

  // Removes the directory with its contents when the fixture is destroyed, which is after
  // TearDown.
  QTemporaryDir tmp;
  QByteArray antigo;
};

// Takes one link through opening, split frames, a long burst and closing. The running count of
// characters written is compared with the count received at each step, so a lost or doubled
// character shows.
TEST_F(Transportes, SerialLinkOpensAndDeliversCharactersInChunks) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  SerialScaleLink estacao(Serial(par.A()));
  // A frame is the 13 characters after the start character: a letter, seven digits, " kg", CR and
  // LF.
  Coletor coletor{peripherals::ScaleFrameParser(testsupport::GenericLayout(13, 7, 1))};
  coletor.Ligar(estacao);
  Reports reports;
  reports.Watch(estacao);
  ASSERT_TRUE(estacao.Open());
  // Checked without waiting: a serial link reports itself opened before Open returns, unlike the
  // TCP link, which reports it later.
  EXPECT_EQ(reports.opened, 1);
  EXPECT_TRUE(estacao.IsOpen());
  EXPECT_EQ(estacao.Describe(), "serial " + par.A());
  const serial::SerialSettings s = estacao.Settings();
  EXPECT_EQ(s.baudRate, 9600);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.parity, serial::Parity::None);
  EXPECT_EQ(s.stopBits, serial::StopBits::One);
  EXPECT_TRUE(reports.warnings.empty());

  serial::SerialPort balanca;
  balanca.SetPort(par.B());
  balanca.Open();
  // Frames split at awkward places, with line noise before the first start character.
  size_t escritos = 0;
  // The literal is broken after \x02 wherever the frame begins with E, because a hex escape takes
  // in all hex digits that follow and would swallow "E0012050". Before the letter O no break is
  // needed.
  for (const std::string pedaco : {"noise\x02O000", "5000 kg\r\n\x02", "E0012",
                                   "050 kg\r\n\x02"
                                   "E0012050 kg\r\n"}) {
    ASSERT_TRUE(balanca.WriteText(pedaco));
    escritos += pedaco.size();
    // Waiting for each piece before writing the next keeps the splits as written; otherwise the
    // pty could join two pieces into one read.
    ASSERT_TRUE(WaitFor([&] { return coletor.recebidos == escritos; }));
  }
  // The four pieces hold three frames: one with O, then two equal ones with E. The noise before
  // the first start character belongs to none of them.
  ASSERT_TRUE(WaitFor([&] { return coletor.frames.size() == 3; }));
  EXPECT_EQ(coletor.frames[0], "O0005000 kg\r\n");
  EXPECT_EQ(coletor.frames[1], "E0012050 kg\r\n");
  // Three frames but two weights, as the frame with O is not taken as a stable weight. With one
  // decimal, 0012050 reads as 1205.0.
  EXPECT_EQ(coletor.pesos, (std::vector<long double>{1205.0L, 1205.0L}));

  // A burst longer than one read is handed over in chunks of at most 50, in order, all of it.
  coletor.pedacos.clear();
  // No start character in it, so it tests the transport alone. At 50 characters a piece, 500 need
  // at least ten pieces.
  const std::string rajada(500, 'x');
  ASSERT_TRUE(balanca.WriteText(rajada));
  escritos += rajada.size();
  ASSERT_TRUE(WaitFor([&] { return coletor.recebidos == escritos; }));
  std::string junto;
  for (const std::string& p : coletor.pedacos) {
    // The upper limit is all that is promised; pieces may be shorter, so their number is not
    // checked.
    EXPECT_LE(p.size(), 50u);
    junto += p;
  }
  EXPECT_EQ(junto, rajada);

  estacao.Close();
  EXPECT_FALSE(estacao.IsOpen());
  ASSERT_TRUE(
      balanca.WriteText("\x02"
                        "E0012050 kg\r\n"));
  // The wait is expected to run out, so this line takes the full 200 ms when the test passes.
  EXPECT_FALSE(WaitFor([&] { return coletor.recebidos > escritos; }, 200ms)) << "a closed link delivers nothing";
}

TEST_F(Transportes, SettingsPtysRefuseAreNotFatalAndPortIniFollowsTheClose) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  serial::SerialSettings s = Serial(par.A());
  // Each value differs from those of Serial(), so the same values read back later from PORT.INI
  // cannot be mistaken for the usual ones.
  s.baudRate = 19200;
  s.dataBits = 7;
  s.stopBits = serial::StopBits::OneAndHalf;
  s.parity = serial::Parity::Even;
  s.flowControl = serial::FlowControl::Hardware;
  SerialScaleLink estacao(s);
  Reports reports;
  reports.Watch(estacao);
  ASSERT_TRUE(estacao.Open());
  // Opening alone stores nothing; the file appears with the close below.
  ASSERT_FALSE(QFile::exists(PortIni()));
  estacao.Close();
  ASSERT_TRUE(QFile::exists(PortIni()));
  {
    // The block ends the QSettings object before the file is removed further down.
    QSettings ini(PortIni(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("ComPort/Port")).toString().toStdString(), par.A());
    EXPECT_EQ(ini.value(QStringLiteral("ComPort/Parity")).toString(), QStringLiteral("Even"));
  }

  // Closing a closed link leaves the file alone.
  ASSERT_TRUE(QFile::remove(PortIni()));
  estacao.Close();
  EXPECT_FALSE(QFile::exists(PortIni()));

  // Reopening closes first, and that close is stored too.
  ASSERT_TRUE(estacao.Open());
  // The file was removed above and the first Open had nothing to close, so the PORT.INI expected
  // next comes from the close inside this second call.
  ASSERT_TRUE(estacao.Open());
  EXPECT_TRUE(QFile::exists(PortIni()));
  estacao.Close();

  // A link without settings restores the file's settings and opens nothing.
  SerialScaleLink outra(std::nullopt);
  reports.Watch(outra);
  EXPECT_FALSE(outra.Open());
  EXPECT_FALSE(outra.IsOpen());
  // This link was given no settings of its own, so all six values checked below come from the file
  // that the first link stored.
  const serial::SerialSettings lido = outra.Settings();
  EXPECT_EQ(lido.port, par.A());
  EXPECT_EQ(lido.baudRate, 19200);
  EXPECT_EQ(lido.dataBits, 7);
  EXPECT_EQ(lido.stopBits, serial::StopBits::OneAndHalf);
  EXPECT_EQ(lido.parity, serial::Parity::Even);
  EXPECT_EQ(lido.flowControl, serial::FlowControl::Hardware);
  // The same object watched both links: neither the settings the pty would not take nor the link
  // without settings produced a warning.
  EXPECT_TRUE(reports.warnings.empty());
}

// The first link must stay open through the checks, since it is what makes the port unavailable to
// the others. Only the close at the end frees it.
TEST_F(Transportes, PortInUseOrMissingIsUnavailable) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  EXPECT_TRUE(serial::PortAvailable(par.A()));
  SerialScaleLink estacao(Serial(par.A()));
  ASSERT_TRUE(estacao.Open());
  EXPECT_FALSE(serial::PortAvailable(par.A()));
  Reports reports;
  SerialScaleLink segunda(Serial(par.A()));
  reports.Watch(segunda);
  EXPECT_FALSE(segunda.Open());
  EXPECT_FALSE(segunda.IsOpen());
  // A path inside the temporary directory that nothing creates, so it is missing for certain.
  const std::string ausente = tmp.path().toStdString() + "/nao-existe";
  EXPECT_FALSE(serial::PortAvailable(ausente));
  SerialScaleLink terceira(Serial(ausente));
  reports.Watch(terceira);
  EXPECT_FALSE(terceira.Open());
  // Both links report into one list, so the order is that of the attempts: the port in use first,
  // then the missing one. The operator's text has the same form in both cases.
  EXPECT_EQ(reports.warnings,
            (std::vector<std::string>{"Porta de Comunicação parametrizada \"" + par.A() + "\" não existe ou está indisponível.",
                                      "Porta de Comunicação parametrizada \"" + ausente + "\" não existe ou está indisponível."}));
  EXPECT_EQ(reports.opened, 0);

  // The station's way: an unavailable port is skipped without a word to the operator.
  reports = {};
  // The two links above had the default mode and warned; with Log the same busy port still fails
  // to open, but no warning is signalled.
  SerialScaleLink daEstacao(Serial(par.A()), SerialScaleLink::Unavailable::Log);
  reports.Watch(daEstacao);
  EXPECT_FALSE(daEstacao.Open());
  // Made with the default mode, which warned above, so it is the empty name itself that keeps this
  // failure silent.
  SerialScaleLink semNome(Serial(""));
  reports.Watch(semNome);
  EXPECT_FALSE(semNome.Open()) << "no port name: nothing to open";
  EXPECT_TRUE(reports.warnings.empty());

  estacao.Close();
  EXPECT_TRUE(serial::PortAvailable(par.A()));
}

// The indicator's port belongs to the polling thread: the requests are written there, and the
// answers reach the link's own thread as characters.
TEST_F(Transportes, IndicatorPollerPollsAtTheIntervalFromItsOwnThreadAndStops) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  serial::SerialPort indicador;
  std::string recebido;
  // The indicator's end is opened and connected before the link opens, so requests are collected
  // from the first one on.
  AbrirIndicador(par, indicador, recebido);
  PolledIndicatorLink link(Serial(par.A()), 40);
  // The thread exists and runs from construction, before Open; opening starts the polling, not the
  // thread.
  ASSERT_NE(link.PollingThread(), QThread::currentThread());
  EXPECT_TRUE(link.PollingThread()->isRunning());
  std::vector<QThread*> entregas;
  QObject::connect(&link, &ScaleLink::Received, &link, [&](const std::string&) { entregas.push_back(QThread::currentThread()); });

  // Taken before Open, so the bound below includes the wait before the first request: five
  // requests at 40 ms cannot be complete before 200 ms.
  const auto inicio = std::chrono::steady_clock::now();
  ASSERT_TRUE(link.Open());
  // A request is the four characters "{RW}", so five of them make 20 characters.
  ASSERT_TRUE(WaitFor([&] { return recebido.size() >= 5 * 4; }));
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 5 * 40ms) << "five requests take at least five intervals";
  EXPECT_EQ(recebido.substr(0, 20), "{RW}{RW}{RW}{RW}{RW}");
  ASSERT_TRUE(indicador.WriteText("[00061.5]\r\n"));
  ASSERT_TRUE(WaitFor([&] { return !entregas.empty(); }));
  for (QThread* t : entregas) EXPECT_EQ(t, QThread::currentThread()) << "answers are handed over, never read here from the port";

  link.Close();
  EXPECT_FALSE(link.IsOpen());
  WaitFor([] { return false; }, 100ms);  // let a request in flight arrive
  // Emptied only after the pause above, so a request already under way at the close is not counted
  // as polling that went on.
  recebido.clear();
  EXPECT_FALSE(WaitFor([&] { return !recebido.empty(); }, 200ms)) << "nothing after the close";
}

TEST_F(Transportes, IndicatorPollerWithoutIntervalSendsBackToBack) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  serial::SerialPort indicador;
  std::string recebido;
  AbrirIndicador(par, indicador, recebido);
  // An interval of zero means no pause between requests, not that polling is off.
  PolledIndicatorLink link(Serial(par.A()), 0);
  ASSERT_TRUE(link.Open());
  // 400 requests are 1600 characters. A pty does not pace data by baud rate; a real line at 9600
  // baud with ten bits a character would need about 1.7 s for them.
  ASSERT_TRUE(WaitFor([&] { return recebido.size() >= 400 * 4; }));
  link.Close();
  EXPECT_EQ(recebido.substr(0, 8), "{RW}{RW}");
}

TEST_F(Transportes, PolledIndicatorLinkPollsOnlyWhileOpen) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  serial::SerialPort indicador;
  std::string recebido;
  AbrirIndicador(par, indicador, recebido);
  PolledIndicatorLink link(Serial(par.A()), 40);
  // The polling thread already runs at this point, so the silence shows that it is Open that
  // starts the requests.
  EXPECT_FALSE(WaitFor([&] { return !recebido.empty(); }, 200ms)) << "no polling before the link is open";

  const auto inicio = std::chrono::steady_clock::now();
  ASSERT_TRUE(link.Open());
  ASSERT_TRUE(WaitFor([&] { return recebido.size() >= 3 * 4; }));
  // The interval is also kept before the first request, so three of them take no less than 120 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 3 * 40ms) << "three requests take at least three intervals";
  EXPECT_EQ(recebido.substr(0, 12), "{RW}{RW}{RW}");

  // The answers come back through the link.
  std::string respostas;
  // An answer may arrive in several pieces, so they are joined before they are compared.
  QObject::connect(&link, &ScaleLink::Received, &link, [&](const std::string& s) { respostas += s; });
  ASSERT_TRUE(indicador.WriteText("[00120.5]\r\n"));
  // Equality, not a search: the link must deliver the indicator's answer and nothing else, so none
  // of its own requests may come back as received text.
  ASSERT_TRUE(WaitFor([&] { return respostas == "[00120.5]\r\n"; }));

  link.Close();
  WaitFor([] { return false; }, 100ms);  // let a request in flight arrive
  recebido.clear();
  EXPECT_FALSE(WaitFor([&] { return !recebido.empty(); }, 200ms)) << "nothing after the close";

  ASSERT_TRUE(link.Open());
  // One complete request is enough here; the pace was checked on the first opening.
  EXPECT_TRUE(WaitFor([&] { return recebido.find("{RW}") != std::string::npos; })) << "polling again after reopening";
  link.Close();
}

// As a signed 16-bit number, 40000 would become 40000 - 65536 = -25536. The test needs no 40 s
// wait, since a wrapped interval would show many requests within the first half second.
TEST_F(Transportes, LongPollingIntervalIsBoundedNotWrapped) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  serial::SerialPort indicador;
  std::string recebido;
  AbrirIndicador(par, indicador, recebido);
  // 40 s does not fit 16 bits: wrapped, it became a negative interval and requests went back to back.
  PolledIndicatorLink link(Serial(par.A()), 40000);
  ASSERT_TRUE(link.Open());
  // More than four characters means more than one request, so a single one is tolerated.
  EXPECT_FALSE(WaitFor([&] { return recebido.size() > 4; }, 500ms)) << "at most one request in half a second, got " << recebido.size() / 4;
  link.Close();
}

// A loopback server that accepts everything and keeps the sockets in order of arrival. They are
// children of the QTcpServer and are deleted with it, so the raw pointers in the list must not be
// deleted by a test.
class Servidor {
 public:
  Servidor() {
    // Port 0 lets the system choose a free port; tests read the choice from serverPort().
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
      while (server.hasPendingConnections()) clientes.push_back(server.nextPendingConnection());
    });
  }
  // The newest connection, or null until the first has been accepted, which is why tests wait for
  // it before writing. After a reconnect it no longer returns the earlier socket.
  QTcpSocket* Cliente() const { return clientes.empty() ? nullptr : clientes.back(); }
  QTcpServer server;
  std::vector<QTcpSocket*> clientes;
};

// A loopback port that takes no connection and refuses none: a listener that never accepts, its
// queue filled, so that further connects wait unanswered.
class BuracoNegro {
 public:
  // Uses a plain socket because a QTcpServer would accept connections by itself as events are
  // processed. Any failure leaves ok() false, and the destructor still closes a descriptor that
  // was obtained.
  BuracoNegro() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // The port was left at 0, so bind picks a free one. getsockname then writes the real port into
    // the same address, where it is read below.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 0) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      return;
    porta_ = ntohs(a.sin_port);
    // Filled until a connect hangs.
    for (int i = 0; i < 8 && !ok_; ++i) {
      // The sockets are kept, connected or pending, until the destructor. The first one not
      // connected within 300 ms ends the loop and sets ok(); if all eight connect, ok() stays
      // false and the test stops at its assertion.
      auto& s = enchimento_.emplace_back(std::make_unique<QTcpSocket>());
      s->connectToHost(QHostAddress::LocalHost, porta_);
      ok_ = !s->waitForConnected(300);
    }
  }
  ~BuracoNegro() {
    enchimento_.clear();
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }
  uint16_t Porta() const { return porta_; }

 private:
  int fd_ = -1;
  uint16_t porta_ = 0;
  bool ok_ = false;
  std::vector<std::unique_ptr<QTcpSocket>> enchimento_;
};

TEST_F(Transportes, TcpLinkDeliversPiecesAndReconnectsOnOpen) {
  Servidor servidor;
  ASSERT_TRUE(servidor.server.isListening());
  TcpScaleLink link("127.0.0.1", servidor.server.serverPort());
  // A frame is the 8 characters after the start character, such as "E00250\r\n", which reads as
  // 250 without decimals.
  Coletor coletor{peripherals::ScaleFrameParser(testsupport::GenericLayout(8, 6, 0))};
  coletor.Ligar(link);
  Reports reports;
  reports.Watch(link);
  EXPECT_EQ(link.Describe(), "tcp 127.0.0.1:" + std::to_string(servidor.server.serverPort()));

  ASSERT_TRUE(link.Open()) << "connecting when Open returns";
  // Open only begins the connection, so the signal has to be waited for.
  ASSERT_TRUE(WaitFor([&] { return reports.opened == 1; })) << "connected is told by signal";
  EXPECT_TRUE(link.IsOpen());
  // The client can be connected before the server's side has handled the event, so the socket is
  // waited for separately.
  ASSERT_TRUE(WaitFor([&] { return servidor.Cliente() != nullptr; }));
  // One write carries a whole frame and the first four characters of the next.
  servidor.Cliente()->write(
      "\x02"
      "E00250\r\n\x02"
      "E002");
  servidor.Cliente()->flush();
  ASSERT_TRUE(WaitFor([&] { return coletor.frames.size() == 1; }));
  // Completes "E002" to "E00250", so the parser must have kept the beginning across two
  // deliveries.
  servidor.Cliente()->write("50\r\n");
  ASSERT_TRUE(WaitFor([&] { return coletor.frames.size() == 2; }));
  EXPECT_EQ(coletor.pesos, (std::vector<long double>{250, 250}));
  // A connection made at once (loopback may connect inside the call) outlives the connect bound.
  EXPECT_FALSE(WaitFor([&] { return !reports.lost.empty(); }, std::chrono::milliseconds(TcpScaleLink::kConnectWaitMs) + 300ms));
  EXPECT_TRUE(link.IsOpen());

  // Each Open is a new connection; the previous one is dropped.
  QTcpSocket* primeira = servidor.Cliente();
  ASSERT_TRUE(link.Open());
  ASSERT_TRUE(WaitFor([&] { return reports.opened == 2; }));
  // The list also keeps the dropped connection, so two entries show that the second has been
  // accepted and that Cliente() now returns it.
  ASSERT_TRUE(WaitFor([&] { return servidor.clientes.size() == 2; }));
  EXPECT_TRUE(WaitFor([&] { return primeira->state() == QAbstractSocket::UnconnectedState; })) << "the old connection is closed";
  servidor.Cliente()->write(
      "\x02"
      "E00300\r\n");
  // The collector was connected to the link, not to the socket, so it goes on receiving after the
  // reconnect without being attached again.
  ASSERT_TRUE(WaitFor([&] { return coletor.frames.size() == 3; }));
  EXPECT_EQ(coletor.pesos.back(), 300);

  // The scale going away silently: the link is no longer open, nobody is bothered.
  servidor.Cliente()->close();
  // Only the state and the absence of a warning are checked for this case; whether Lost was
  // signalled is not.
  ASSERT_TRUE(WaitFor([&] { return !link.IsOpen(); }));
  EXPECT_TRUE(reports.warnings.empty());
  link.Close();
}

TEST_F(Transportes, SocketErrorEventReachesTheOwner) {
  Servidor servidor;
  ASSERT_TRUE(servidor.server.isListening());
  serial::ClientSocket socket;
  std::vector<int> erros;
  // The code is passed by pointer, so a handler can change it. It is recorded before it is set to
  // 0.
  QObject::connect(&socket, &serial::ClientSocket::Error, &socket, [&](int* codigo) {
    erros.push_back(*codigo);
    *codigo = 0;
  });
  socket.SetHost("127.0.0.1");
  socket.SetPort(servidor.server.serverPort());
  socket.Open();
  ASSERT_TRUE(socket.WaitForConnected(TcpScaleLink::kConnectWaitMs));
  // Until the server has accepted, Cliente() is null and there would be nothing to close.
  ASSERT_TRUE(WaitFor([&] { return servidor.Cliente() != nullptr; }));
  EXPECT_EQ(socket.Host(), "127.0.0.1");
  servidor.Cliente()->close();
  ASSERT_TRUE(WaitFor([&] { return !socket.Active(); }));
  // The event is given a further second of its own, since it need not have arrived when Active
  // turns false. The result is ignored because the next line checks the list and carries the
  // message.
  WaitFor([&] { return !erros.empty(); }, 1s);
  EXPECT_FALSE(erros.empty()) << "the peer going away reaches the error event";
}

// A scale that refuses, and one that never answers (a loopback listener whose queue is full drops
// the connect, as a black hole does): Open returns at once, the outcome comes by signal within the
// bound, the loss first and then the operator's text. Reopening tells only the log.
TEST_F(Transportes, TcpOpenIsToldBySignalWithinItsBound) {
  quint16 livre = 0;
  {
    // Listens just long enough to learn a port number. The server is destroyed at the end of the
    // block, so a connect to that port is refused.
    Servidor s;
    livre = s.server.serverPort();
  }
  BuracoNegro buraco;
  // If the queue were not full, the second case would connect and would no longer be the one that
  // gets no answer.
  ASSERT_TRUE(buraco.ok());
  struct Caso {
    const char* nome;
    uint16_t porta;
  };
  for (const Caso& c : {Caso{"refused", livre}, Caso{"black hole", buraco.Porta()}}) {
    SCOPED_TRACE(c.nome);
    TcpScaleLink link("127.0.0.1", c.porta);
    // Both signals write into one list, so the order between them can be checked as well as their
    // number.
    std::vector<std::string> ordem;
    QObject::connect(&link, &ScaleLink::Lost, &link, [&](const std::string&) { ordem.push_back("lost"); });
    QObject::connect(&link, &ScaleLink::Warning, &link, [&](const std::string& t) { ordem.push_back(t); });
    const auto inicio = std::chrono::steady_clock::now();
    // True means that connecting has begun, even though both cases fail afterwards.
    EXPECT_TRUE(link.Open());
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 100ms) << "the caller's thread does not wait for the network";
    ASSERT_TRUE(WaitFor([&] { return ordem.size() == 2; }, 3s));
    // The extra 400 ms allow for delays in the test's own event handling on top of the link's
    // limit.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(TcpScaleLink::kConnectWaitMs) + 400ms);
    // The operator's text is expected first and the loss second.
    EXPECT_EQ(ordem[0],
              "Porta de Comunicação parametrizada \"127.0.0.1:" + std::to_string(c.porta) + "\" não existe ou está indisponível.");
    EXPECT_EQ(ordem[1], "lost");
    EXPECT_FALSE(link.IsOpen());

    ordem.clear();
    EXPECT_TRUE(link.Reopen());
    ASSERT_TRUE(WaitFor([&] { return !ordem.empty(); }, 3s));
    // A warning would come before the loss, as in the first round, so looking at the list once it
    // has its first entry is enough to notice one.
    EXPECT_EQ(ordem, (std::vector<std::string>{"lost"})) << "a reopening does not bother the operator";
  }

  // No address at all: the socket cannot even start.
  Reports reports;
  // Without a port or an address the failure is known at once: Open returns false and the warning
  // is already there, so nothing is waited for.
  TcpScaleLink semPorta("127.0.0.1", 0);
  reports.Watch(semPorta);
  EXPECT_FALSE(semPorta.Open());
  TcpScaleLink semEndereco("", 4001);
  reports.Watch(semEndereco);
  EXPECT_FALSE(semEndereco.Open());
  ASSERT_EQ(reports.warnings.size(), 2u);
  // rfind with position 0 can match only at the start, so this tests the beginning of the text.
  // What follows the line break is left open.
  EXPECT_EQ(reports.warnings[0].rfind("Não foi possível abrir a porta de comunicação \"127.0.0.1:0\n", 0), 0u) << reports.warnings[0];
  EXPECT_EQ(reports.warnings[1].rfind("Não foi possível abrir a porta de comunicação \":4001\n", 0), 0u) << reports.warnings[1];
}

// The simulator started as a technician would; its first line says where it listens.
class Simulador {
 public:
  explicit Simulador(const QStringList& args) {
    // Error output goes to the test's own, while standard output stays readable here for the first
    // line.
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(QStringLiteral(PA_SCALE_SIM), args);
    // The first line may take up to ten seconds. Without it ok stays false and primeira empty, and
    // the tests stop there.
    ok = proc.waitForStarted(5000) && WaitFor([&] { return proc.canReadLine(); }, 10s);
    if (ok) primeira = QString::fromUtf8(proc.readLine()).trimmed();
  }
  ~Simulador() {
    proc.terminate();
    if (!proc.waitForFinished(3000)) proc.kill();
    proc.waitForFinished(3000);
  }
  QProcess proc;
  bool ok = false;
  QString primeira;
};

// Port 0 makes the simulator choose a port, which the test then reads out of its first line.
TEST_F(Transportes, SimulatorOverTcpInTheSequenceLayout) {
  Simulador sim({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--layout"), QStringLiteral("sequence"),
                 QStringLiteral("--rate"), QStringLiteral("200"), QStringLiteral("--script"),
                 QStringLiteral("0x3,~120.5x4,120.5x4,0x3,~98.2x3,98.2x4")});
  ASSERT_TRUE(sim.ok);
  const auto m = QRegularExpression(QStringLiteral("listening on 127.0.0.1:(\\d+)")).match(sim.primeira);
  ASSERT_TRUE(m.hasMatch()) << sim.primeira.toStdString();
  // Must describe the same frames as the simulator's "sequence" layout; the two are set
  // independently.
  ScaleFrameLayout l;
  l.startCharacter = 2;
  l.frameLength = 17;
  l.weightLength = 7;
  l.decimals = 1;
  l.sendMode = 1;
  l.sequencePosition = 1;
  l.stabilityChecks = 1;
  Coletor coletor{peripherals::ScaleFrameParser(l)};
  TcpScaleLink link("127.0.0.1", static_cast<uint16_t>(m.captured(1).toUInt()));
  coletor.Ligar(link);
  ASSERT_TRUE(link.Open());
  // Compares exactly. 98.2 has no exact binary form, so where long double is wider than double, a
  // weight that had passed through a double would not equal 98.2L.
  auto viu = [&](long double p) { return std::find(coletor.pesos.begin(), coletor.pesos.end(), p) != coletor.pesos.end(); };
  ASSERT_TRUE(WaitFor([&] { return viu(120.5L) && viu(98.2L); }, 10s));
  // Zero is allowed because the script also contains it. Any other number would be a swinging
  // reading taken as a weight.
  for (long double p : coletor.pesos)
    EXPECT_TRUE(p == 0 || p == 120.5L || p == 98.2L) << static_cast<double>(p) << ": the swing is never sent";
}

TEST_F(Transportes, SimulatorOnAPtyAsATruTestIndicator) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  Simulador sim({QStringLiteral("--serial"), QString::fromStdString(par.B()), QStringLiteral("--layout"), QStringLiteral("trutest"),
                 QStringLiteral("--script"), QStringLiteral("0x2,~61.5x3,61.5x6")});
  // True only after the simulator has printed its first line, so it is running before the link
  // starts to poll.
  ASSERT_TRUE(sim.ok);
  ScaleFrameLayout l;
  // The frame begins after the bracket: an answer such as "[00061.5]\r\n" leaves seven characters
  // of weight, the closing bracket, CR and LF, ten in all.
  l.startCharacter = '[';
  l.frameLength = 10;
  l.captureProtocol = 2;
  l.useScaleStability = 1;
  Coletor coletor{peripherals::ScaleFrameParser(l)};
  PolledIndicatorLink link(Serial(par.A()), 20);
  coletor.Ligar(link);
  ASSERT_TRUE(link.Open());
  // The outcome is kept and asserted after the close, so polling stops even when the weight never
  // came, and the lists are complete when the loops below read them.
  const bool chegou = WaitFor([&] { return !coletor.pesos.empty() && coletor.pesos.back() == 61.5L; }, 10s);
  link.Close();
  ASSERT_TRUE(chegou);
  for (const std::string& f : coletor.frames) EXPECT_EQ(f.size(), 10u);
  for (long double p : coletor.pesos)
    EXPECT_TRUE(p == 0 || p == 61.5L) << static_cast<double>(p) << ": a swinging reading is not confirmed";
}

}  // namespace
