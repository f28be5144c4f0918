/*
 * Turns three ways of reaching a scale into the same ScaleLink signals and chooses among them from
 * the peripheral parameters. The serial and polled links know the outcome when Open returns, while
 * the network link only starts a connect there and settles it later through a socket signal or a
 * timer. Serial and network opens begin by closing, so an attempt never builds on the state of the
 * one before. The polled link keeps its port on a second thread and crosses to it with blocking
 * calls.
 */
#include "peripherals/ScaleLinks.h"

#include <exception>

#include "peripherals/IndicatorPoller.h"
#include "platform/Log.h"
#include "platform/files/WorkFolder.h"
#include "platform/text/Text.h"

namespace peripherals {
namespace {

const char* const kPortSettingsFile = "PORT.INI";
// The communication code of a scale on a serial port; any other code is a network scale.
const char* const kSerialCommunication = "S";

// The argument is a serial port name or, from TcpScaleLink, the host and port joined by a colon.
std::string UnavailableMessage(const std::string& port) {
  return text::FillArgs(text::Translate("ScaleLinks", "Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível."),
                        {port});
}

QString PortSettingsFile() { return QString::fromStdString((files::WorkFolder() / kPortSettingsFile).string()); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Serial port

SerialScaleLink::SerialScaleLink(std::optional<serial::SerialSettings> settings, Unavailable unavailable, QObject* parent)
    : ScaleLink(parent), settings_(std::move(settings)), unavailable_(unavailable) {
  connect(&port_, &serial::SerialPort::RxChar, this, [this](int) { ReadWaiting(); });
  connect(&port_, &serial::SerialPort::DeviceLost, this, [this](const std::string& reason) {
    qCWarning(lcScale).noquote() << Describe().c_str() << "lost:" << reason.c_str();
    // Closes the port directly, not through Close(), so a lost device does not write the settings
    // file. It comes before Lost, because a slot may open the link again at once.
    port_.Close();
    Q_EMIT Lost(Describe() + ": " + reason);
  });
}

SerialScaleLink::~SerialScaleLink() = default;

// Reads until a chunk comes back empty, so one notification drains the port: with 120 characters
// waiting and chunks of 50, Received is sent with 50, 50 and 20. The count the signal brings is
// not used.
void SerialScaleLink::ReadWaiting() {
  for (std::string chunk = port_.Read(kReadChunk); !chunk.empty(); chunk = port_.Read(kReadChunk)) Q_EMIT Received(chunk);
}

// A failed store is only logged, because Close still has to clear and close the port after it.
void SerialScaleLink::StoreSettings() {
  try {
    port_.StoreSettings(PortSettingsFile());
  } catch (const std::exception& e) {
    qCWarning(lcScale) << "could not store the serial settings:" << e.what();
  }
}

bool SerialScaleLink::Open() { return OpenPort(unavailable_); }

// Overrides the choice made at construction, so repeated attempts on an absent port never send
// Warning.
bool SerialScaleLink::Reopen() { return OpenPort(Unavailable::Log); }

bool SerialScaleLink::OpenPort(Unavailable unavailable) {
  Close();
  // Without settings the stored ones are only loaded into the port; the result is false even when
  // loading succeeds.
  if (!settings_) {
    try {
      port_.LoadSettings(PortSettingsFile());
    } catch (const std::exception& e) {
      qCWarning(lcScale) << "could not load the serial settings:" << e.what();
    }
    return false;
  }
  port_.Apply(*settings_);
  const std::string& name = settings_->port;
  if (name.empty()) return false;
  try {
    if (serial::PortAvailable(name)) {
      port_.Open();
      // Drops what was buffered before this opening, so the first characters delivered belong to
      // the new session.
      port_.ClearBuffers();
      Q_EMIT Opened();
      return true;
    }
    if (unavailable == Unavailable::Warn)
      Q_EMIT Warning(UnavailableMessage(name));
    else
      qCWarning(lcScale) << "serial port" << name.c_str() << "does not exist or is in use";
  } catch (const std::exception& e) {
    qCWarning(lcScale) << "opening the serial port failed:" << e.what();
  }
  return false;
}

void SerialScaleLink::Close() {
  // A link that was never opened leaves the settings file alone, even though every opening calls
  // Close first.
  if (!port_.Connected()) return;
  StoreSettings();
  port_.ClearBuffers();
  port_.Close();
}

// ---------------------------------------------------------------------------------------------
// Polled indicator

PolledIndicatorLink::PolledIndicatorLink(std::optional<serial::SerialSettings> settings, int intervalMs,
                                         SerialScaleLink::Unavailable unavailable, QObject* parent)
    : ScaleLink(parent), describe_("serial " + (settings ? settings->port : std::string())) {
  // Created without a parent, since Qt refuses to move an object that has one to another thread.
  // The finished connection below deletes it instead.
  poller_ = new IndicatorPoller(std::move(settings), intervalMs, unavailable);
  poller_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, poller_, &QObject::deleteLater);
  // Queued to this thread: the characters are handed over, the port stays where it is.
  connect(poller_, &IndicatorPoller::Received, this, &ScaleLink::Received);
  connect(poller_, &IndicatorPoller::Lost, this, &ScaleLink::Lost);
  connect(poller_, &IndicatorPoller::Warning, this, &ScaleLink::Warning);
  thread_.setObjectName(QStringLiteral("indicator poller"));
  thread_.start();
}

PolledIndicatorLink::~PolledIndicatorLink() {
  // Must come before quit(): the blocking call needs the thread's event loop still running to
  // answer it. wait() then keeps thread_ from being destroyed while it runs.
  Close();
  thread_.quit();
  thread_.wait();
}

bool PolledIndicatorLink::Open() { return OpenOnThread(false); }

bool PolledIndicatorLink::Reopen() { return OpenOnThread(true); }

bool PolledIndicatorLink::OpenOnThread(bool quiet) {
  bool opened = false;
  // Capturing a local by reference works only because this call blocks until the lambda has run.
  // Calling it from the polling thread itself would deadlock. Opened is then sent from the
  // caller's thread.
  QMetaObject::invokeMethod(
      poller_, [this, quiet, &opened] { opened = poller_->Open(quiet); }, Qt::BlockingQueuedConnection);
  if (opened) Q_EMIT Opened();
  return opened;
}

void PolledIndicatorLink::Close() {
  QMetaObject::invokeMethod(
      poller_, [this] { poller_->Close(); }, Qt::BlockingQueuedConnection);
}

bool PolledIndicatorLink::IsOpen() const { return poller_->IsOpen(); }

void PolledIndicatorLink::Discard() {
  QMetaObject::invokeMethod(
      poller_, [this] { poller_->Discard(); }, Qt::BlockingQueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Network scale

TcpScaleLink::TcpScaleLink(std::string host, uint16_t port, QObject* parent) : ScaleLink(parent), host_(std::move(host)), port_(port) {
  connectLimit_.setSingleShot(true);
  connectLimit_.setInterval(kConnectWaitMs);
  connect(&connectLimit_, &QTimer::timeout, this, [this] {
    // A thread held up elsewhere (a database wait) may see the limit before the connection made
    // meanwhile: the socket is asked once more (a poll of at most 1 ms) before the scale is given up.
    if (socket_.WaitForConnected(kConnectLookMs)) return Connected();
    NotConnected("tcp " + Address() + ": not connected within " + std::to_string(kConnectWaitMs) + " ms");
  });
  connect(&socket_, &serial::ClientSocket::Connected, this, [this] { Connected(); });
  connect(&socket_, &serial::ClientSocket::Read, this, [this] {
    const std::string received = socket_.ReceiveText();
    if (!received.empty()) Q_EMIT Received(received);
  });
  // While connecting, an error ends the attempt; on an established connection it reports Lost
  // once, as connected_ is cleared first. With both flags false, as after Close, it is only
  // logged.
  connect(&socket_, &serial::ClientSocket::Error, this, [this](int* code) {
    qCInfo(lcScale) << "scale socket" << QString::fromStdString(Address()) << "error" << *code;
    *code = 0;
    if (connecting_) return NotConnected("tcp " + Address() + ": connection failed");
    // An error on a connection that was up means the converter dropped it.
    if (connected_) {
      connected_ = false;
      Q_EMIT Lost("tcp " + Address() + ": connection lost");
    }
  });
}

void TcpScaleLink::Report(const std::string& text) {
  if (quiet_)
    qCInfo(lcScale).noquote() << QString::fromStdString(text);
  else
    Q_EMIT Warning(text);
}

bool TcpScaleLink::Open() { return Connect(false); }

bool TcpScaleLink::Reopen() { return Connect(true); }

bool TcpScaleLink::Connect(bool quiet) {
  // Close resets both flags and the timer, so it has to run before connecting_ is set and the
  // limit started.
  Close();
  quiet_ = quiet;
  socket_.SetHost(host_);
  socket_.SetPort(port_);
  // Connected or not is told by signal, the caller's thread never waits for the network; on
  // loopback the connection may be made inside Open, so the wait is under way before it.
  connecting_ = true;
  connectLimit_.start();
  try {
    socket_.Open();
  } catch (const std::exception& e) {
    // Ends the attempt and stops the timer, so the limit cannot later report the same failure
    // through Lost.
    Close();
    Report(text::FillArgs(text::Translate("ScaleLinks", "Não foi possível abrir a porta de comunicação \"%1\n%2"), {Address(), e.what()}));
    return false;
  }
  return true;
}

void TcpScaleLink::Connected() {
  // Lets only the first report of a connection through. The limit handler calls this too, so the
  // socket's own signal for the same connection does not send Opened twice.
  if (!connecting_) return;
  connectLimit_.stop();
  connecting_ = false;
  connected_ = true;
  Q_EMIT Opened();
}

void TcpScaleLink::NotConnected(const std::string& reason) {
  // Closing first leaves the link idle before any slot runs; a slot that reopens on Lost would
  // otherwise have its new attempt closed here. Lost is sent even when quiet_ keeps the warning in
  // the log.
  Close();
  Report(UnavailableMessage(Address()));
  Q_EMIT Lost(reason);
}

// The flags are cleared before the socket is touched, so an error signalled during the disconnect
// is not taken for a lost connection.
void TcpScaleLink::Close() {
  connectLimit_.stop();
  connecting_ = false;
  connected_ = false;
  socket_.Disconnect();
  socket_.Close();
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<ScaleLink> MakeScaleLink(const PeripheralParameters& p, const serial::SerialSettings& stationPort, QObject* parent) {
  if (p.communication == kSerialCommunication) {
    // Polling is chosen only on a serial port; an indicator layout with any other communication
    // code still gets the plain network link. The station's text wait serves as the polling
    // interval.
    if (p.frame.PolledIndicator())
      return std::make_unique<PolledIndicatorLink>(stationPort, p.waitMs, SerialScaleLink::Unavailable::Log, parent);
    return std::make_unique<SerialScaleLink>(stationPort, SerialScaleLink::Unavailable::Log, parent);
  }
  return std::make_unique<TcpScaleLink>(p.host, p.tcpPort, parent);
}

}  // namespace peripherals
