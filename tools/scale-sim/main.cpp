// scale-sim: a rail scale for the weighing station, on a TCP listening port or a serial device
// (for example one end of a socat pty pair). It plays a script of weights (empty scale, a carcass
// hung and swinging, settled, removed) as fixed-length frames at a given rate, in the generic
// layout, with a weighing sequence number, or as a Tru-Test indicator answering "{RW}".
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <memory>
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

  void Start(int rate) {
    std::printf("scale-sim: station parameters %s\n", writer_.StationParameters().c_str());
    std::fflush(stdout);
    if (format_.layout == Layout::TruTest) return;  // the indicator speaks when asked
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    timer_.start(1000 / rate);
  }

 private:
  [[noreturn]] static void Fail(const QString& why) {
    std::fprintf(stderr, "scale-sim: %s\n", qPrintable(why));
    std::exit(2);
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
    const scalesim::Step& s = steps_[position_];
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
      if (loops_ > 0 && --loops_ == 0) QTimer::singleShot(100, qApp, [] { QCoreApplication::quit(); });
    }
    return frame;
  }

  scalesim::FrameFormat format_;
  scalesim::FrameWriter writer_;
  std::vector<scalesim::Step> steps_;
  size_t position_ = 0;
  long loops_;
  std::unique_ptr<QTcpServer> server_;
  std::vector<QTcpSocket*> clients_;
  std::unique_ptr<serial::SerialPort> serial_;
  std::string pending_;
  QTimer timer_;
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
    auto steps = scalesim::ParseScript(p.value(QStringLiteral("script")).toStdString());
    CheckFits(f, steps);
    Simulator sim(f, std::move(steps), p.value(QStringLiteral("loops")).toLong());
    if (p.isSet(QStringLiteral("tcp")))
      sim.ListenTcp(p.value(QStringLiteral("bind")), static_cast<quint16>(p.value(QStringLiteral("tcp")).toUInt()));
    else
      sim.OpenSerial(p.value(QStringLiteral("serial")).toStdString());
    sim.Start(rate);
    return app.exec();
  } catch (const scalesim::ScriptError& e) {
    std::fprintf(stderr, "scale-sim: %s\n", e.what());
    return 2;
  }
}
