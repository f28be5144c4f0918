// scale-sim: a rail scale for the weighing station, on a TCP listening port or a serial device
// (for example one end of a socat pty pair). It plays a script of weights (empty scale, a carcass
// hung and swinging, settled, removed) as fixed-length frames at a given rate, in the generic
// layout, with a weighing sequence number, or as a Tru-Test indicator answering "{RW}".
//
// For a rig that drives it (--control), lines on standard input: "go" starts a script held by
// --hold, "drop MS" closes the connections and stops listening for MS milliseconds (a converter
// that drops out) while the rail goes on; "drop-when-empty MS" does so as the next carcass leaves. With --announce each carcass is reported
// as it settles
// ("half N WEIGHT"), the empty scale after it ("gap N"), the connection state ("down", "up") and
// the end of the script ("end").
#include <unistd.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "ScaleScript.h"
#include "platform/serial/SerialPort.h"

namespace {

using scalesim::Layout;

class Simulator : public QObject {
 public:
  Simulator(scalesim::FrameFormat format, std::vector<scalesim::Step> steps, long loops)
      : format_(format), writer_(format), steps_(std::move(steps)), loops_(loops) {}

  void ListenTcp(const QString& address, quint16 port) {
    server_ = std::make_unique<QTcpServer>();
    if (!server_->listen(QHostAddress(address), port)) Fail("cannot listen on " + address + ": " + server_->errorString());
    connect(server_.get(), &QTcpServer::newConnection, this, [this] { Accept(); });
    std::printf("scale-sim: listening on %s:%u\n", qPrintable(server_->serverAddress().toString()), server_->serverPort());
  }

  void OpenSerial(const std::string& device) {
    serial_ = std::make_unique<serial::SerialPort>();
    serial_->SetPort(device);
    try {
      serial_->Open();
    } catch (const std::exception& e) {
      Fail(QString::fromStdString(e.what()));
    }
    connect(serial_.get(), &serial::SerialPort::RxChar, this, [this](int n) { Requests(serial_->Read(n), nullptr); });
    std::printf("scale-sim: writing to %s\n", device.c_str());
  }

  void Start(int rate, bool hold) {
    std::printf("scale-sim: station parameters %s\n", writer_.StationParameters().c_str());
    std::fflush(stdout);
    if (format_.layout == Layout::TruTest) return;  // the indicator speaks when asked
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    held_ = hold;
    timer_.start(1000 / rate);
  }

  void SetAnnounce(bool on) { announce_ = on; }

  // Commands on standard input, one a line.
  void Control() {
    control_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(control_.get(), &QSocketNotifier::activated, this, [this] {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        control_->setEnabled(false);
        return;
      }
      commands_.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = commands_.find('\n')) != std::string::npos; commands_.erase(0, end + 1)) Command(commands_.substr(0, end));
    });
  }

 private:
  [[noreturn]] static void Fail(const QString& why) {
    std::fprintf(stderr, "scale-sim: %s\n", qPrintable(why));
    std::exit(2);
  }

  void Command(const std::string& line) {
    if (line == "go") {
      held_ = false;
    } else if (line.starts_with("drop-when-empty ") && server_) {
      dropWhenEmptyMs_ = std::atoi(line.c_str() + 16);
    } else if (line.starts_with("drop ") && server_) {
      Drop(std::atoi(line.c_str() + 5));
    }
  }

  // The connections closed and no listening for `ms`, while the rail goes on.
  void Drop(int ms) {
    const quint16 port = server_->serverPort();
    const QHostAddress address = server_->serverAddress();
    for (QTcpSocket* c : std::vector<QTcpSocket*>(clients_)) c->abort();
    server_->close();
    Announce("down");
    QTimer::singleShot(ms, this, [this, address, port] {
      if (!server_->listen(address, port)) Fail("cannot listen again: " + server_->errorString());
      Announce("up");
    });
  }

  void Announce(const std::string& line) {
    if (!announce_) return;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  // A carcass is announced once, at its first settled frame; the empty scale after it once too.
  void AnnounceStep(const scalesim::Step& s) {
    if (s.weight > 0 && s.stable && !loaded_) {
      loaded_ = true;
      char text[64];
      std::snprintf(text, sizeof text, "half %d %.1f", ++halves_, s.weight);
      Announce(text);
    } else if (s.weight == 0 && loaded_) {
      loaded_ = false;
      Announce("gap " + std::to_string(halves_));
    }
  }

  void Accept() {
    while (QTcpSocket* c = server_->nextPendingConnection()) {
      clients_.push_back(c);
      connect(c, &QTcpSocket::readyRead, this, [this, c] { Requests(c->readAll().toStdString(), c); });
      connect(c, &QTcpSocket::disconnected, this, [this, c] {
        std::erase(clients_, c);
        c->deleteLater();
      });
    }
  }

  // Each "{RW}" gets the indicator's answer for the next step of the script.
  void Requests(const std::string& text, QTcpSocket* from) {
    if (format_.layout != Layout::TruTest) return;
    pending_ += text;
    for (size_t p; (p = pending_.find("{RW}")) != std::string::npos;) {
      pending_.erase(0, p + 4);
      const std::string answer = NextFrame();
      if (from)
        from->write(answer.data(), static_cast<qint64>(answer.size()));
      else
        serial_->WriteText(answer);
    }
    if (pending_.size() > 64) pending_.erase(0, pending_.size() - 3);
  }

  void Tick() {
    if (held_) {
      const std::string empty = writer_.Frame({0, true});
      for (QTcpSocket* c : clients_) c->write(empty.data(), static_cast<qint64>(empty.size()));
      return;
    }
    const scalesim::Step& s = steps_[position_];
    // Dropped as the carcass leaves: not one frame of the empty scale goes out before.
    if (dropWhenEmptyMs_ > 0 && s.weight == 0 && loaded_) Drop(std::exchange(dropWhenEmptyMs_, 0));
    AnnounceStep(s);
    // A sequence scale reports a weighing once it has settled; the swing is not sent.
    const bool send = format_.layout != Layout::Sequence || s.stable;
    const std::string frame = NextFrame();
    if (!send) return;
    for (QTcpSocket* c : clients_) c->write(frame.data(), static_cast<qint64>(frame.size()));
    if (serial_) serial_->WriteText(frame);
  }

  std::string NextFrame() {
    const std::string frame = writer_.Frame(steps_[position_]);
    if (++position_ == steps_.size()) {
      position_ = 0;
      if (loops_ > 0 && --loops_ == 0) {
        Announce("end");
        QTimer::singleShot(100, qApp, [] { QCoreApplication::quit(); });
      }
    }
    return frame;
  }

  scalesim::FrameFormat format_;
  scalesim::FrameWriter writer_;
  std::vector<scalesim::Step> steps_;
  size_t position_ = 0;
  long loops_;
  int dropWhenEmptyMs_ = 0;  // the next empty scale drops the connections for this long
  // Before the server: its sockets, deleted with it, leave this list as they disconnect.
  std::vector<QTcpSocket*> clients_;
  std::unique_ptr<QTcpServer> server_;
  std::unique_ptr<serial::SerialPort> serial_;
  std::string pending_;
  QTimer timer_;
  bool held_ = false;
  bool announce_ = false;
  bool loaded_ = false;
  int halves_ = 0;
  std::unique_ptr<QSocketNotifier> control_;
  std::string commands_;
};

// Every frame of the script must keep the fixed length the station cuts by.
void CheckFits(const scalesim::FrameFormat& f, const std::vector<scalesim::Step>& steps) {
  scalesim::FrameWriter w(f);
  const size_t expected = static_cast<size_t>(w.FrameLength()) + 1;  // with the start character
  for (const scalesim::Step& s : steps)
    if (w.Frame(s).size() != expected) throw scalesim::ScriptError("weight " + std::to_string(s.weight) + " does not fit the weight field");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // whoever started us waits for the "listening" line
  QCoreApplication::setApplicationName(QStringLiteral("scale-sim"));
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Rail scale simulator for the carcass weighing station."));
  p.addHelpOption();
  p.addOptions({
      {QStringLiteral("tcp"), QStringLiteral("Listen on this TCP port (0 picks a free one)."), QStringLiteral("port")},
      {QStringLiteral("bind"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("address"),
       QStringLiteral("127.0.0.1")},
      {QStringLiteral("serial"), QStringLiteral("Write to this serial device (COMn, a name under /dev or a path)."),
       QStringLiteral("device")},
      {QStringLiteral("layout"), QStringLiteral("generic, sequence or trutest."), QStringLiteral("layout"), QStringLiteral("generic")},
      {QStringLiteral("rate"), QStringLiteral("Frames per second (generic, sequence)."), QStringLiteral("fps"), QStringLiteral("10")},
      {QStringLiteral("script"), QStringLiteral("Weights: e.g. 0x10,~120.5x8,120.5x15,0x10 (~ swinging, xN frames)."),
       QStringLiteral("script"), QString::fromLatin1(scalesim::DefaultScript())},
      {QStringLiteral("script-file"), QStringLiteral("Read the script from this file (long scripts)."), QStringLiteral("file")},
      {QStringLiteral("control"), QStringLiteral("Take commands on standard input: go, drop MS, drop-when-empty MS.")},
      {QStringLiteral("hold"), QStringLiteral("Send an empty scale until the command \"go\".")},
      {QStringLiteral("announce"), QStringLiteral("Print each settled carcass, empty scale, drop and the end.")},
      {QStringLiteral("loops"), QStringLiteral("Play the script this many times, 0 for ever."), QStringLiteral("n"), QStringLiteral("0")},
      {QStringLiteral("decimals"), QStringLiteral("Implied decimals of the weight field."), QStringLiteral("n"), QStringLiteral("1")},
      {QStringLiteral("weight-length"), QStringLiteral("Characters of the weight field."), QStringLiteral("n"), QStringLiteral("7")},
      {QStringLiteral("start"), QStringLiteral("Start character code (generic, sequence)."), QStringLiteral("code"), QStringLiteral("2")},
  });
  p.process(app);
  if (p.isSet(QStringLiteral("tcp")) == p.isSet(QStringLiteral("serial"))) {
    std::fprintf(stderr, "scale-sim: give either --tcp or --serial\n");
    return 2;
  }
  try {
    scalesim::FrameFormat f;
    f.layout = scalesim::ParseLayout(p.value(QStringLiteral("layout")).toStdString());
    f.decimals = p.value(QStringLiteral("decimals")).toInt();
    f.weightLength = p.value(QStringLiteral("weight-length")).toInt();
    f.startCode = p.value(QStringLiteral("start")).toInt();
    const int rate = p.value(QStringLiteral("rate")).toInt();
    if (rate < 1 || rate > 1000 || f.weightLength < 2 || f.weightLength > 20 || f.decimals < 0 || f.decimals > 6 || f.startCode < 1 ||
        f.startCode > 255)
      throw scalesim::ScriptError("rate 1..1000, weight length 2..20, decimals 0..6, start code 1..255");
    std::string script = p.value(QStringLiteral("script")).toStdString();
    if (p.isSet(QStringLiteral("script-file"))) {
      QFile file(p.value(QStringLiteral("script-file")));
      if (!file.open(QIODevice::ReadOnly)) throw scalesim::ScriptError("cannot read " + file.fileName().toStdString());
      script = file.readAll().trimmed().toStdString();
    }
    auto steps = scalesim::ParseScript(script);
    CheckFits(f, steps);
    Simulator sim(f, std::move(steps), p.value(QStringLiteral("loops")).toLong());
    if (p.isSet(QStringLiteral("tcp")))
      sim.ListenTcp(p.value(QStringLiteral("bind")), static_cast<quint16>(p.value(QStringLiteral("tcp")).toUInt()));
    else
      sim.OpenSerial(p.value(QStringLiteral("serial")).toStdString());
    sim.SetAnnounce(p.isSet(QStringLiteral("announce")));
    if (p.isSet(QStringLiteral("control"))) sim.Control();
    sim.Start(rate, p.isSet(QStringLiteral("hold")));
    return app.exec();
  } catch (const scalesim::ScriptError& e) {
    std::fprintf(stderr, "scale-sim: %s\n", e.what());
    return 2;
  }
}
