// The scale transports on real devices: a socat pty pair stands for the serial cable, a loopback
// TCP server for a network scale, and the scale simulator for the scale itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "peripherals/Rotinas.h"
#include "peripherals/U_RotinaBalanca.h"
#include "peripherals/U_TruTest.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/Dialogs.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using testsupport::WaitFor;

// Compared in full with the caption of the dialogs below, punctuation included.
const std::string kCaption = ".:: Advertência ::.";

// Two linked ptys: what is written to one end comes out of the other.
class SocatPair {
 public:
  explicit SocatPair(const QString& dir) : a_(dir + "/scale-a"), b_(dir + "/scale-b") {
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a_, QStringLiteral("pty,raw,echo=0,link=") + b_});
    // A started process is not enough: socat makes the two links a moment later, and a port opened
    // before then would find no device. If socat fails to start, the wait for the links is skipped
    // and ok() stays false.
    ok_ = proc_.waitForStarted(5000) && WaitFor([&] { return QFileInfo::exists(a_) && QFileInfo::exists(b_); }, 5s);
  }
  ~SocatPair() {
    proc_.terminate();
    // A socat that ignores the polite request for three seconds is killed. The wait after this one
    // collects the killed process and returns at once if it had already ended.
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
  // Keeps the incomplete end of a frame between calls to Receber, so one Coletor has to serve one
  // stream from start to end.
  TBalanca balanca;
  std::vector<std::string> frames;
  std::vector<long double> pesos;
  // Counts raw characters, noise and start characters included, so a test can tell that a piece
  // has arrived even when it completes no frame.
  size_t recebidos = 0;
  // STX, stability character "E" first, then the weight field.
  void Generico(int16_t tamanhoFrame, int16_t tamanhoPeso, int16_t decimais) {
    // Positions count from 1 after the start character, which is not part of the frame. With (13,
    // 7, 1), "E0012050 kg\r\n" has 13 characters: "E" at 1, the digits "0012050" at 2 to 8, and
    // one decimal makes them 1205.0.
    balanca.CaracterInicioString = 2;
    balanca.TamanhoBuffer = tamanhoFrame;
    balanca.PosicaoInicioPeso = 2;
    balanca.TamanhoPeso = tamanhoPeso;
    balanca.CasasDecimaisPeso = decimais;
    balanca.PosicaoCaracterEstabilizacao = 1;
    balanca.CaracterPesoEstavel = "E";
    balanca.UtilizaEstabilizacaoBalanca = 1;
  }
  // Feeds the piece to the parser once, then calls it with an empty string to draw out further
  // frames the same piece completed, until an empty result says none is left. Without that loop,
  // two frames in one arrival would yield one now and leave the other waiting.
  void Receber(const std::string& pedaco) {
    recebidos += pedaco.size();
    for (std::string f = balanca.geraStringLeitura(pedaco); !f.empty(); f = balanca.geraStringLeitura("")) {
      frames.push_back(f);
      balanca.processarString(f);
      // The two questions refer to the frame just given to processarString, so they must follow
      // it. A moving frame is kept in frames but adds no weight to pesos.
      if (balanca.StringProcessada() && balanca.PesoEstavel()) pesos.push_back(balanca.Peso());
    }
  }
};

class Transportes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // Kept so that TearDown can put the process environment back for the tests that follow.
    antigo = qgetenv("TMPDIR");
    antigoRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", tmp.path().toLocal8Bit());  // each test its own work folder
    // Warnings are recorded in dialogs instead of waiting for someone to press a button. TearDown
    // takes the pointer back before the fixture, which owns the recorder, is destroyed.
    ui::SetCurrent(&dialogs);
  }
  void TearDown() override {
    ui::SetCurrent(nullptr);
    qputenv("TMPDIR", antigo);
    qputenv("XDG_RUNTIME_DIR", antigoRuntime);
  }
  // No separator is added here, so the work folder's path has to end with one.
  QString PortIni() const { return QString::fromStdString(PastaTrabalhoTemporaria()) + QStringLiteral("PORT.INI"); }

  // A complete 9600 8N1 record for the given port. Tests that need other settings change single
  // fields of the copy they get.
  static TParametrizacaoPeriferico Serial(const std::string& porta) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = porta;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    p.Paridade = ppNenhum;
    return p;
  }

  // Reads what the peer end receives, as the station's receive event does (up to 50 at a time).
  static void Ligar(serial::SerialPort& porta, std::string& destino) {
    // The port is also the context object, so the connection ends with it. destino is held by
    // reference and must exist as long as events are delivered.
    QObject::connect(&porta, &serial::SerialPort::RxChar, &porta, [&porta, &destino](int) { destino += porta.Read(50); });
  }

  QTemporaryDir tmp;
  QByteArray antigo, antigoRuntime;
  ui::RecordingDialogs dialogs;
};

TEST_F(Transportes, SerialPortOpensAndFramesArriveInPieces) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  serial::SerialPort estacao, balanca;
  ASSERT_TRUE(AbrirPortaPeriferico(&estacao, Serial(par.A())));
  EXPECT_TRUE(estacao.Connected());
  EXPECT_EQ(estacao.BaudRate(), 9600);
  EXPECT_EQ(estacao.DataBits(), 8);
  EXPECT_EQ(estacao.GetParity(), serial::Parity::None);
  EXPECT_EQ(estacao.GetStopBits(), serial::StopBits::One);
  EXPECT_TRUE(dialogs.shown.empty());

  Coletor coletor;
  coletor.Generico(13, 7, 1);
  QObject::connect(&estacao, &serial::SerialPort::RxChar, &estacao, [&](int) { coletor.Receber(estacao.Read(50)); });

  balanca.SetPort(par.B());
  balanca.Open();
  // Frames split at awkward places, with line noise before the first start character.
  size_t escritos = 0;
  // The first piece ends inside a moving frame, the second completes it and brings the next start
  // character, and the fourth completes that frame and carries a whole third one. The last literal
  // is written in two parts because "\x02E0012" would be read as one long hexadecimal escape.
  for (const std::string pedaco : {"noise\x02O000", "5000 kg\r\n\x02", "E0012",
                                   "050 kg\r\n\x02"
                                   "E0012050 kg\r\n"}) {
    ASSERT_TRUE(balanca.WriteText(pedaco));
    escritos += pedaco.size();
    // Waiting for the exact count before the next write keeps the pieces apart; otherwise they
    // could merge into one read and the splits would go untested.
    ASSERT_TRUE(WaitFor([&] { return coletor.recebidos == escritos; }));
  }
  ASSERT_TRUE(WaitFor([&] { return coletor.frames.size() == 3; }));
  EXPECT_EQ(coletor.frames[0], "O0005000 kg\r\n");
  EXPECT_EQ(coletor.frames[1], "E0012050 kg\r\n");
  // Three frames but two weights: the "O" frame with 500.0 is moving and is left out.
  EXPECT_EQ(coletor.pesos, (std::vector<long double>{1205.0L, 1205.0L}));

  FecharPortaPeriferico(&estacao);
  EXPECT_FALSE(estacao.Connected());
  EXPECT_FALSE(estacao.WriteText("x"));
}

TEST_F(Transportes, SettingsPtysRefuseAreNotFatalAndPortIniFollowsTheClose) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  serial::SerialPort estacao;
  // Every setting differs from the Serial defaults, so the values read back at the end can only
  // come from the file and not from a default.
  TParametrizacaoPeriferico p = Serial(par.A());
  p.BitsSegundos = 19200;
  p.BitsDados = 7;
  p.BitsParada = 1.5;
  p.Paridade = ppPar;
  p.ControleFluxo = cfHardware;
  ASSERT_TRUE(AbrirPortaPeriferico(&estacao, p));
  // Opening writes no file; the settings are stored when an open port is closed.
  ASSERT_FALSE(QFile::exists(PortIni()));
  FecharPortaPeriferico(&estacao);
  ASSERT_TRUE(QFile::exists(PortIni()));
  QSettings ini(PortIni(), QSettings::IniFormat);
  EXPECT_EQ(ini.value(QStringLiteral("ComPort/Port")).toString().toStdString(), par.A());
  EXPECT_EQ(ini.value(QStringLiteral("ComPort/Parity")).toString(), QStringLiteral("Even"));

  // Closing a closed port leaves the file alone.
  ASSERT_TRUE(QFile::remove(PortIni()));
  FecharPortaPeriferico(&estacao);
  EXPECT_FALSE(QFile::exists(PortIni()));

  // A record without parameters restores the file's settings and opens nothing.
  estacao.StoreSettings(PortIni());
  serial::SerialPort outra;
  EXPECT_FALSE(AbrirPortaPeriferico(&outra, TParametrizacaoPeriferico{}));
  EXPECT_FALSE(outra.Connected());
  EXPECT_EQ(outra.Port(), par.A());
  EXPECT_EQ(outra.BaudRate(), 19200);
  EXPECT_EQ(outra.DataBits(), 7);
  EXPECT_EQ(outra.GetStopBits(), serial::StopBits::OneAndHalf);
  EXPECT_EQ(outra.GetParity(), serial::Parity::Even);
  EXPECT_EQ(outra.GetFlowControl(), serial::FlowControl::Hardware);
  // Neither the settings a pty cannot honour nor the record without parameters produces a warning.
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Transportes, PortInUseOrMissingIsUnavailable) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  EXPECT_TRUE(PortaSerialExiste(par.A()));
  serial::SerialPort estacao, segunda;
  ASSERT_TRUE(AbrirPortaPeriferico(&estacao, Serial(par.A())));
  // The device is still there, but held open: "exists" here means that the port can be opened now,
  // which is why closing it at the end turns the answer back to true.
  EXPECT_FALSE(PortaSerialExiste(par.A()));
  EXPECT_FALSE(AbrirPortaPeriferico(&segunda, Serial(par.A())));
  EXPECT_FALSE(segunda.Connected());
  const std::string ausente = tmp.path().toStdString() + "/nao-existe";
  EXPECT_FALSE(PortaSerialExiste(ausente));
  EXPECT_FALSE(AbrirPortaPeriferico(&segunda, Serial(ausente)));
  // Two warnings for the two failed openings; the three PortaSerialExiste calls before this point
  // add none.
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].text, "Porta de Comunicação parametrizada \"" + par.A() + "\" não existe ou está indisponível.");
  EXPECT_EQ(dialogs.shown[1].text, "Porta de Comunicação parametrizada \"" + ausente + "\" não existe ou está indisponível.");
  for (const auto& d : dialogs.shown) {
    EXPECT_EQ(d.caption, kCaption);
    EXPECT_EQ(d.icon, ui::Icon::Warning);
    EXPECT_EQ(d.buttons, ui::Buttons::Ok);
  }
  FecharPortaPeriferico(&estacao);
  EXPECT_TRUE(PortaSerialExiste(par.A()));
}

TEST_F(Transportes, UnknownDevice) {
  QObject outro;
  // A plain QObject is neither a serial port nor a socket. The text expected below is the one for
  // the device type, not the one for an unavailable port, so the type decides before the port name
  // matters.
  EXPECT_FALSE(AbrirPortaPeriferico(&outro, Serial("COM1")));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Dispositivo desconhecido.\nEntre em contato com o suporte técnico!");
  EXPECT_EQ(dialogs.shown[0].caption, kCaption);
}

TEST_F(Transportes, TruTestPollsAtTheIntervalAndStops) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  serial::SerialPort estacao, indicador;
  ASSERT_TRUE(AbrirPortaPeriferico(&estacao, Serial(par.A())));
  indicador.SetPort(par.B());
  indicador.Open();
  std::string recebido;
  Ligar(indicador, recebido);

  // Taken before the thread starts, so the measured time cannot come out shorter than the polling
  // itself.
  const auto inicio = std::chrono::steady_clock::now();
  // The caller owns the returned object. It is declared after estacao and so is destroyed before
  // the port it writes to.
  std::unique_ptr<TTruTest> truTest(TTruTest::SolicitarPesagens(estacao, 40));
  ASSERT_TRUE(WaitFor([&] { return recebido.size() >= 5 * 4; }));
  // "{RW}" has 4 characters, so 20 characters are five requests. At 40 ms each the lower bound is
  // 200 ms, which holds only if the thread also waits before its first request.
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 5 * 40ms) << "five requests take at least five intervals";
  EXPECT_EQ(recebido.substr(0, 20), "{RW}{RW}{RW}{RW}{RW}");

  // With the port closed the thread goes on without writing; it resumes once the port is open.
  estacao.Close();
  // A condition that is never true turns WaitFor into a plain pause. Clearing before it ended
  // could let a late request count as one written to the closed port.
  WaitFor([] { return false; }, 100ms);  // let a request in flight arrive
  recebido.clear();
  // 200 ms covers five intervals, enough for a request to show up if the thread were still
  // writing.
  EXPECT_FALSE(WaitFor([&] { return !recebido.empty(); }, 200ms));
  EXPECT_FALSE(truTest->processoTerminado());
  estacao.Open();
  // Searches instead of comparing the start, since what matters is that a whole request arrives
  // again.
  EXPECT_TRUE(WaitFor([&] { return recebido.find("{RW}") != std::string::npos; }));

  truTest->Terminate();
  // This is the thread's own WaitFor, which waits for it to end after Terminate has asked for it,
  // and not the test helper of the same name.
  truTest->WaitFor();
  EXPECT_TRUE(truTest->processoTerminado());
  WaitFor([] { return false; }, 100ms);
  recebido.clear();
  EXPECT_FALSE(WaitFor([&] { return !recebido.empty(); }, 200ms)) << "nothing after the stop";
}

TEST_F(Transportes, TruTestWithoutIntervalSendsBackToBack) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  serial::SerialPort estacao, indicador;
  ASSERT_TRUE(AbrirPortaPeriferico(&estacao, Serial(par.A())));
  indicador.SetPort(par.B());
  indicador.Open();
  std::string recebido;
  Ligar(indicador, recebido);
  TTruTest truTest(estacao, 0);
  // 1600 characters are 400 requests. They have to arrive within the helper's default limit, which
  // shows that an interval of 0 adds no noticeable wait.
  ASSERT_TRUE(WaitFor([&] { return recebido.size() >= 400 * 4; }));
  truTest.Terminate();
  truTest.WaitFor();
  EXPECT_TRUE(truTest.processoTerminado());
  EXPECT_EQ(recebido.substr(0, 8), "{RW}{RW}");
}

class Servidor {
 public:
  Servidor() {
    // Port 0 lets the system choose a free port, so tests do not collide; serverPort() then tells
    // which one it was.
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { cliente = server.nextPendingConnection(); });
  }
  QTcpServer server;
  // Null until a client connects, then the latest connection. The server owns the socket, so it
  // must not be deleted here or used after the server is gone.
  QTcpSocket* cliente = nullptr;
};

TParametrizacaoPeriferico Rede(quint16 porta) {
  TParametrizacaoPeriferico p;
  p.Parametrizado = true;
  p.balancaComunicacao = "I";
  p.balancaIP = "127.0.0.1";
  // The field is a signed 16-bit number, so ports above 32767 are stored as negative: 40000
  // becomes -25536. The code that connects has to read it back as unsigned, and the warning text
  // checked below expects the unsigned number.
  p.balancaIpPorta = static_cast<int16_t>(porta);
  return p;
}

TEST_F(Transportes, NetworkScaleFramesAndSilentPeerLoss) {
  Servidor servidor;
  ASSERT_TRUE(servidor.server.isListening());
  serial::ClientSocket socket;
  Coletor coletor;
  // "E00250\r\n" has 8 characters. The six-character weight field covers positions 2 to 7, so it
  // takes in the carriage return after "00250", and the parser still has to give 250.
  coletor.Generico(8, 6, 0);
  QObject::connect(&socket, &serial::ClientSocket::Read, &socket, [&] { coletor.Receber(socket.ReceiveText()); });
  std::vector<int> erros;
  QObject::connect(&socket, &serial::ClientSocket::Error, &socket, [&](int* codigo) {
    // Saved before the code is cleared through the pointer; the other way round the list would
    // hold zeros.
    erros.push_back(*codigo);
    *codigo = 0;
  });

  EXPECT_FALSE(AbrirPortaPeriferico(&socket, Rede(servidor.server.serverPort()))) << "a socket never reports success here";
  // Since opening returns false even when it goes well, this call is what tells whether the
  // connection was made.
  ASSERT_TRUE(AguardarConexaoBalanca(socket));
  // The client can be connected before the server's newConnection has been handled, and until then
  // cliente is null.
  ASSERT_TRUE(WaitFor([&] { return servidor.cliente != nullptr; }));
  EXPECT_EQ(socket.Host(), "127.0.0.1");
  servidor.cliente->write(
      "\x02"
      "E00250\r\n\x02"
      "E002");
  servidor.cliente->flush();
  // The first write holds one whole frame and the start of a second, so exactly one may be out
  // before "50\r\n" arrives.
  ASSERT_TRUE(WaitFor([&] { return coletor.frames.size() == 1; }));
  servidor.cliente->write("50\r\n");
  ASSERT_TRUE(WaitFor([&] { return coletor.frames.size() == 2; }));
  EXPECT_EQ(coletor.pesos, (std::vector<long double>{250, 250}));

  servidor.cliente->close();
  ASSERT_TRUE(WaitFor([&] { return !socket.Active(); }));
  // The error event may come after the socket turns inactive. The result is ignored because the
  // next line makes the check with a message.
  WaitFor([&] { return !erros.empty(); }, 1s);
  EXPECT_FALSE(erros.empty()) << "the peer going away reaches the error event";
  EXPECT_TRUE(dialogs.shown.empty());
  FecharPortaPeriferico(&socket);
}

TEST_F(Transportes, NetworkScaleNotListeningWarns) {
  quint16 livre = 0;
  {
    // The server lives just long enough to learn a free port number. Leaving the block closes it,
    // so nothing listens there when the socket tries.
    Servidor s;
    livre = s.server.serverPort();
  }
  serial::ClientSocket socket;
  QObject::connect(&socket, &serial::ClientSocket::Error, &socket, [](int* codigo) { *codigo = 0; });
  EXPECT_FALSE(AbrirPortaPeriferico(&socket, Rede(livre)));
  EXPECT_FALSE(AguardarConexaoBalanca(socket));
  // One warning for the whole attempt, although both the opening and the wait returned false.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text,
            "Porta de Comunicação parametrizada \"127.0.0.1:" + std::to_string(livre) + "\" não existe ou está indisponível.");
  EXPECT_EQ(dialogs.shown[0].caption, kCaption);

  // No address at all: the socket cannot even start.
  dialogs.Clear();
  EXPECT_FALSE(AbrirPortaPeriferico(&socket, Rede(0)));
  TParametrizacaoPeriferico semEndereco = Rede(4001);
  semEndereco.balancaIP.clear();
  EXPECT_FALSE(AbrirPortaPeriferico(&socket, semEndereco));
  ASSERT_EQ(dialogs.shown.size(), 2u);
  // rfind with position 0 gives 0 only if the text starts with this prefix. What follows the line
  // break is left unchecked and is printed if the comparison fails.
  EXPECT_EQ(dialogs.shown[0].text.rfind("Não foi possível abrir a porta de comunicação \"127.0.0.1:0\n", 0), 0u) << dialogs.shown[0].text;
  EXPECT_EQ(dialogs.shown[1].text.rfind("Não foi possível abrir a porta de comunicação \":4001\n", 0), 0u) << dialogs.shown[1].text;
  EXPECT_EQ(dialogs.shown[1].caption, kCaption);
}

// The simulator started as a technician would; its first line says where it listens.
class Simulador {
 public:
  explicit Simulador(const QStringList& args) {
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(QStringLiteral(PA_SCALE_SIM), args);
    // Being started is not enough: the first line carries the address, so ok stays false if no
    // full line arrives within ten seconds.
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

TEST_F(Transportes, SimulatorOverTcpInTheSequenceLayout) {
  // Port 0 leaves the choice to the simulator, so the number has to be taken from its first line
  // before connecting.
  Simulador sim({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--layout"), QStringLiteral("sequence"),
                 QStringLiteral("--rate"), QStringLiteral("200"), QStringLiteral("--script"),
                 QStringLiteral("0x3,~120.5x4,120.5x4,0x3,~98.2x3,98.2x4")});
  ASSERT_TRUE(sim.ok);
  const auto m = QRegularExpression(QStringLiteral("listening on 127.0.0.1:(\\d+)")).match(sim.primeira);
  ASSERT_TRUE(m.hasMatch()) << sim.primeira.toStdString();
  serial::ClientSocket socket;
  Coletor coletor;
  coletor.balanca.CaracterInicioString = 2;
  coletor.balanca.TamanhoBuffer = 17;
  coletor.balanca.TamanhoPeso = 7;
  coletor.balanca.CasasDecimaisPeso = 1;
  coletor.balanca.FormaEnvioPeso = 1;
  coletor.balanca.PosicaoInicioIndicadorPesagem = 1;
  coletor.balanca.QuantidadeVerificacoesPeso = 1;
  QObject::connect(&socket, &serial::ClientSocket::Read, &socket, [&] { coletor.Receber(socket.ReceiveText()); });
  // The result is not checked, because a socket gives false here even when it goes on to connect.
  AbrirPortaPeriferico(&socket, Rede(static_cast<quint16>(m.captured(1).toUInt())));
  ASSERT_TRUE(AguardarConexaoBalanca(socket));
  // An exact comparison of long doubles: where that type is wider than double, a weight computed
  // as a double 98.2 would not equal 98.2L.
  auto viu = [&](long double p) { return std::find(coletor.pesos.begin(), coletor.pesos.end(), p) != coletor.pesos.end(); };
  ASSERT_TRUE(WaitFor([&] { return viu(120.5L) && viu(98.2L); }, 10s));
  for (long double p : coletor.pesos)
    EXPECT_TRUE(p == 0 || p == 120.5L || p == 98.2L) << static_cast<double>(p) << ": the swing is never sent";
}

TEST_F(Transportes, SimulatorOnAPtyAsATruTestIndicator) {
  SocatPair par(tmp.path());
  ASSERT_TRUE(par.ok());
  Simulador sim({QStringLiteral("--serial"), QString::fromStdString(par.B()), QStringLiteral("--layout"), QStringLiteral("trutest"),
                 QStringLiteral("--script"), QStringLiteral("0x2,~61.5x3,61.5x6")});
  ASSERT_TRUE(sim.ok);
  serial::SerialPort estacao;
  ASSERT_TRUE(AbrirPortaPeriferico(&estacao, Serial(par.A())));
  Coletor coletor;
  // The field takes the character's code, so '[' starts a frame here where the other layouts use
  // 2.
  coletor.balanca.CaracterInicioString = '[';
  coletor.balanca.TamanhoBuffer = 10;
  coletor.balanca.ProtocoloCapturaPeso = 2;
  coletor.balanca.UtilizaEstabilizacaoBalanca = 1;
  QObject::connect(&estacao, &serial::SerialPort::RxChar, &estacao, [&](int) { coletor.Receber(estacao.Read(50)); });
  // Requests go out through the same port that receives the answers. Declared after estacao, the
  // poller is destroyed first.
  TTruTest truTest(estacao, 20);
  // The outcome is kept instead of asserted at once, so the thread is stopped and waited for
  // before a failed assertion can leave the test.
  const bool chegou = WaitFor([&] { return !coletor.pesos.empty() && coletor.pesos.back() == 61.5L; }, 10s);
  truTest.Terminate();
  truTest.WaitFor();
  ASSERT_TRUE(chegou);
  for (const std::string& f : coletor.frames) EXPECT_EQ(f.size(), 10u);
  for (long double p : coletor.pesos)
    EXPECT_TRUE(p == 0 || p == 61.5L) << static_cast<double>(p) << ": a swinging reading is not confirmed";
}

}  // namespace
