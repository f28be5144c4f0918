// printer-sink: a raw label printer on a TCP port, as a Zebra printer listens on 9100. Each
// connection is one job; when the peer closes it, the bytes received are stored as
// DIR/job-NNNNNN.prn (written to a ".part" file first and renamed, so a reader never sees half a job).
//
//   printer-sink [--bind ADDR] [--port N] [--dir DIR] [--control]
//
// With --control, lines on standard input switch the printer off ("stop": nothing listens, so
// connections are refused) and on again ("start", on the same port).
// Defaults: 127.0.0.1, 9100, ./printer-jobs. --port 0 picks a free port. The line
// "printer-sink listening on ADDR:PORT" is printed once listening.
#include <unistd.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <string>

namespace {

class Sink : public QObject {
 public:
  Sink(QDir dir, QObject* parent) : QObject(parent), dir_(std::move(dir)) {
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
  }
  bool Listen(const QHostAddress& address, quint16 port) { return server_.listen(address, port); }
  QString Address() const { return server_.serverAddress().toString() + ':' + QString::number(server_.serverPort()); }
  QString ErrorText() const { return server_.errorString(); }

  void Control() {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    QObject::connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) return notifier->setEnabled(false);
      commands_.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = commands_.find('\n')) != std::string::npos; commands_.erase(0, end + 1)) Command(commands_.substr(0, end));
    });
  }

 private:
  void Accept() {
    // Jobs are numbered in the order their connections came in, whenever they end.
    while (QTcpSocket* s = server_.nextPendingConnection()) {
      auto* job = new QByteArray;
      const int number = ++count_;
      QObject::connect(s, &QTcpSocket::readyRead, this, [s, job] { job->append(s->readAll()); });
      QObject::connect(s, &QTcpSocket::disconnected, this, [this, s, job, number] {
        job->append(s->readAll());
        Store(number, *job);
        delete job;
        s->deleteLater();
      });
    }
  }

  void Command(const std::string& line) {
    if (line == "stop" && server_.isListening()) {
      address_ = server_.serverAddress();
      port_ = server_.serverPort();
      server_.close();
    } else if (line == "start" && !server_.isListening() && !server_.listen(address_, port_)) {
      std::fprintf(stderr, "printer-sink: cannot listen again: %s\n", qPrintable(server_.errorString()));
    }
    std::printf("printer-sink: %s\n", line.c_str());
    std::fflush(stdout);
  }

  void Store(int number, const QByteArray& data) {
    const QString name = QString("job-%1.prn").arg(number, 6, 10, QChar('0'));
    QFile part(dir_.filePath(name + ".part"));
    if (!part.open(QIODevice::WriteOnly) || part.write(data) != data.size() || !part.flush()) {
      std::fprintf(stderr, "printer-sink: cannot store %s: %s\n", qPrintable(name), qPrintable(part.errorString()));
      return;
    }
    part.close();
    QFile::remove(dir_.filePath(name));
    part.rename(dir_.filePath(name));
    std::printf("printer-sink: stored %s (%lld bytes)\n", qPrintable(name), static_cast<long long>(data.size()));
    std::fflush(stdout);
  }

  QDir dir_;
  QTcpServer server_{this};
  int count_ = 0;
  QHostAddress address_;
  quint16 port_ = 0;
  std::string commands_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.setApplicationDescription("Loopback raw label printer: stores each job as a file.");
  p.addHelpOption();
  p.addOption({"bind", "Address to listen on.", "addr", "127.0.0.1"});
  p.addOption({"port", "TCP port (0: any free port).", "port", "9100"});
  p.addOption({"dir", "Folder for the job files.", "dir", "printer-jobs"});
  p.addOption({"control", "Take \"stop\" and \"start\" on standard input."});
  p.process(app);

  bool ok = false;
  const uint port = p.value("port").toUInt(&ok);
  if (!ok || port > 65535) {
    std::fprintf(stderr, "printer-sink: bad port '%s'\n", qPrintable(p.value("port")));
    return 2;
  }
  QDir dir(p.value("dir"));
  if (!dir.mkpath(".")) {
    std::fprintf(stderr, "printer-sink: cannot create '%s'\n", qPrintable(dir.path()));
    return 2;
  }
  Sink sink(dir, &app);
  if (!sink.Listen(QHostAddress(p.value("bind")), static_cast<quint16>(port))) {
    std::fprintf(stderr, "printer-sink: cannot listen: %s\n", qPrintable(sink.ErrorText()));
    return 1;
  }
  if (p.isSet("control")) sink.Control();
  std::printf("printer-sink listening on %s\n", qPrintable(sink.Address()));
  std::fflush(stdout);
  return app.exec();
}
