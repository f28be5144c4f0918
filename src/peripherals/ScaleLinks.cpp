#include "peripherals/ScaleLinks.h"

#include <exception>

#include "peripherals/IndicatorPoller.h"
#include "platform/Log.h"
#include "platform/files/WorkFolder.h"
#include "platform/text/Text.h"
#include "platform/ui/Dialogs.h"

namespace peripherals {
namespace {

const char* const kPortSettingsFile = "PORT.INI";

void Warn(const std::string& text) {
  ui::Current().Message(text, ui::Icon::Warning, ui::Buttons::Ok, text::Translate("ScaleLinks", ".:: Advertência ::."));
}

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
    port_.Close();
    Q_EMIT Lost(Describe() + ": " + reason);
  });
}

SerialScaleLink::~SerialScaleLink() = default;

void SerialScaleLink::ReadWaiting() {
  for (std::string chunk = port_.Read(kReadChunk); !chunk.empty(); chunk = port_.Read(kReadChunk)) Q_EMIT Received(chunk);
}

void SerialScaleLink::StoreSettings() {
  try {
    port_.StoreSettings(PortSettingsFile());
  } catch (const std::exception& e) {
    qCWarning(lcScale) << "could not store the serial settings:" << e.what();
  }
}

bool SerialScaleLink::Open() { return OpenPort(unavailable_); }

bool SerialScaleLink::Reopen() { return OpenPort(Unavailable::Log); }

bool SerialScaleLink::OpenPort(Unavailable unavailable) {
  Close();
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
      port_.ClearBuffers();
      Opened();
      return true;
    }
    if (unavailable == Unavailable::Warn)
      Warn(UnavailableMessage(name));
    else
      qCWarning(lcScale) << "serial port" << name.c_str() << "does not exist or is in use";
  } catch (const std::exception& e) {
    qCWarning(lcScale) << "opening the serial port failed:" << e.what();
  }
  return false;
}

void SerialScaleLink::Close() {
  if (!port_.Connected()) return;
  StoreSettings();
  port_.ClearBuffers();
  port_.Close();
}

// ---------------------------------------------------------------------------------------------
// Polled indicator

PolledIndicatorLink::PolledIndicatorLink(std::optional<serial::SerialSettings> settings, int intervalMs, Unavailable unavailable,
                                         QObject* parent)
    : SerialScaleLink(std::move(settings), unavailable, parent), intervalMs_(intervalMs) {}

PolledIndicatorLink::~PolledIndicatorLink() { poller_.reset(); }

void PolledIndicatorLink::Opened() { poller_ = std::make_unique<IndicatorPoller>(Port(), intervalMs_); }

void PolledIndicatorLink::Close() {
  poller_.reset();
  SerialScaleLink::Close();
}

// ---------------------------------------------------------------------------------------------
// Network scale

TcpScaleLink::TcpScaleLink(std::string host, uint16_t port, QObject* parent) : ScaleLink(parent), host_(std::move(host)), port_(port) {
  connect(&socket_, &serial::ClientSocket::Read, this, [this] {
    const std::string received = socket_.ReceiveText();
    if (!received.empty()) Q_EMIT Received(received);
  });
  connect(&socket_, &serial::ClientSocket::Error, this, [this](int* code) {
    qCInfo(lcScale) << "scale socket" << QString::fromStdString(Address()) << "error" << *code;
    *code = 0;
    // An error on a connection that was up means the converter dropped it.
    if (connected_) {
      connected_ = false;
      Q_EMIT Lost("tcp " + Address() + ": connection lost");
    }
  });
}

void TcpScaleLink::Report(const std::string& text) const {
  if (quiet_)
    qCInfo(lcScale).noquote() << QString::fromStdString(text);
  else
    Warn(text);
}

bool TcpScaleLink::Open() {
  Close();
  socket_.SetHost(host_);
  socket_.SetPort(port_);
  try {
    socket_.Open();
  } catch (const std::exception& e) {
    Report(text::FillArgs(text::Translate("ScaleLinks", "Não foi possível abrir a porta de comunicação \"%1\n%2"), {Address(), e.what()}));
    return false;
  }
  if (socket_.WaitForConnected(kConnectWaitMs)) {
    connected_ = true;
    return true;
  }
  Report(UnavailableMessage(Address()));
  return false;
}

bool TcpScaleLink::Reopen() {
  quiet_ = true;
  const bool opened = Open();
  quiet_ = false;
  return opened;
}

void TcpScaleLink::Close() {
  connected_ = false;
  socket_.Disconnect();
  socket_.Close();
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<ScaleLink> MakeScaleLink(const PeripheralParameters& p, const serial::SerialSettings& stationPort, QObject* parent) {
  if (p.communication == "S") {
    if (p.frame.captureProtocol == 2)
      return std::make_unique<PolledIndicatorLink>(stationPort, p.waitMs, SerialScaleLink::Unavailable::Log, parent);
    return std::make_unique<SerialScaleLink>(stationPort, SerialScaleLink::Unavailable::Log, parent);
  }
  return std::make_unique<TcpScaleLink>(p.host, p.tcpPort, parent);
}

}  // namespace peripherals
