/*
 * Keeps the settings of one serial line, applies them to a QSerialPort and moves text in both
 * directions. Setters store a value and, while the port is open, pass it to the device; Open()
 * applies the stored values and then publishes the descriptor in fd_. Reading goes through
 * QSerialPort, whereas WriteText writes to the descriptor itself. The mutex covers fd_ alone, so
 * the other device calls belong on the thread that owns the object. Settings can also be saved to
 * an ini file and loaded back.
 */
#include "platform/serial/SerialPort.h"

#include <poll.h>
#include <unistd.h>

#include <QSettings>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/Log.h"

namespace serial {
namespace {

// A rate in this list is stored in the ini file as a number, any other as "Custom" with its value
// under a second key.
constexpr std::array kStandardRates{110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};

// The position of each name in these three arrays is the value of its enum constant. StoreSettings
// indexes by the enum and FromName casts the index back, so enum and array must change together;
// renaming an entry makes stored files with the old word unreadable.
const std::array<const char*, 5> kParityNames{"None", "Even", "Odd", "Mark", "Space"};
const std::array<const char*, 3> kFlowNames{"None", "Hardware", "Software"};
const std::array<const char*, 3> kStopNames{"1", "1.5", "2"};

// Matches without regard to case: "even" is found at index 1 and gives Parity::Even. When nothing
// matches, `out` is left untouched, so callers must look at the result before using it.
template <typename E, size_t N>
bool FromName(const QString& text, const std::array<const char*, N>& names, E& out) {
  for (size_t i = 0; i < N; ++i)
    if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
      out = static_cast<E>(i);
      return true;
    }
  return false;
}

QSerialPort::Parity ToQt(Parity p) {
  switch (p) {
    case Parity::Even:
      return QSerialPort::EvenParity;
    case Parity::Odd:
      return QSerialPort::OddParity;
    case Parity::Mark:
      return QSerialPort::MarkParity;
    case Parity::Space:
      return QSerialPort::SpaceParity;
    case Parity::None:
      break;
  }
  return QSerialPort::NoParity;
}

QSerialPort::FlowControl ToQt(FlowControl f) {
  switch (f) {
    case FlowControl::Hardware:
      return QSerialPort::HardwareControl;
    case FlowControl::Software:
      return QSerialPort::SoftwareControl;
    case FlowControl::None:
      break;
  }
  return QSerialPort::NoFlowControl;
}

QSerialPort::StopBits ToQt(StopBits s) {
  if (s == StopBits::One) return QSerialPort::OneStop;
  if (s == StopBits::OneAndHalf) {
    // POSIX serial lines know one or two stop bits only.
    static std::once_flag said;
    // The notice appears once per process, however many ports ask for 1.5 stop bits.
    std::call_once(said, [] { qCInfo(lcScale) << "1.5 stop bits are not available on this system; using 2"; });
  }
  return QSerialPort::TwoStop;
}

// A setting the device refuses is logged, not fatal: the line usually still works.
void Check(bool ok, const QSerialPort& device, const char* what) {
  if (!ok) qCWarning(lcScale) << "serial port" << device.portName() << "refused" << what << ":" << device.errorString();
}

// Lines without modem control (ptys, three-wire cables) refuse DTR/RTS on every open: not news.
void CheckModemLine(bool ok, const QSerialPort& device, const char* what) {
  if (!ok) qCInfo(lcScale) << "serial port" << device.portName() << "has no" << what << "line:" << device.errorString();
}

// Waits until the descriptor takes more bytes; a scale line that stays full for a second is stuck.
bool WaitWritable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  // A wake-up that brings only an error or hang-up, without POLLOUT, counts as failure, so
  // WriteText gives up instead of retrying on a dead line.
  return ::poll(&p, 1, 1000) == 1 && (p.revents & POLLOUT);
}

}  // namespace

// "COM3" gives digits "3" and so "/dev/ttyS2". "COM0" and mixed case such as "Com3" do not fit the
// rule and become "/dev/COM0" and "/dev/Com3".
std::string DevicePath(const std::string& name) {
  if (name.size() > 3 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "com") == 0)) {
    const std::string digits = name.substr(3);
    // At most five digits, so the number stays within 99999 and std::stoi cannot overflow.
    if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 6) {
      const int n = std::stoi(digits);
      if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    }
  }
  if (!name.empty() && name.front() == '/') return name;
  return "/dev/" + name;
}

bool IsStandardBaudRate(int rate) {
  for (int r : kStandardRates)
    if (r == rate) return true;
  return false;
}

// Answers by really opening the port and closing it again, so the result holds only for that
// moment: Open() can still fail afterwards. An empty name is refused first, as DevicePath would
// turn it into "/dev/".
bool PortAvailable(const std::string& name) {
  if (name.empty()) return false;
  // QSerialPort opens exclusively (lock file and TIOCEXCL), so a port in use anywhere fails here.
  QSerialPort probe;
  probe.setPortName(QString::fromStdString(DevicePath(name)));
  const bool available = probe.open(QIODevice::ReadWrite);
  probe.close();
  return available;
}

SerialPort::SerialPort(QObject* parent) : QObject(parent) {
  // The count is all that is waiting, not just what arrived last: if 4 bytes were left unread and
  // 6 more come in, it is 10.
  connect(&device_, &QSerialPort::readyRead, this, [this] { Q_EMIT RxChar(static_cast<int>(device_.bytesAvailable())); });
  connect(&device_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    // Other errors, such as a failed open or a refused setting, are reported where they occur. The
    // port is not closed here: fd_ stays set, so Connected() remains true and Open() does nothing
    // until Close() has been called.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) Q_EMIT DeviceLost(device_.errorString().toStdString());
  });
}

SerialPort::~SerialPort() { Close(); }

// Only stores the name; an open port stays on its device until it is closed and opened again.
void SerialPort::SetPort(const std::string& name) { port_ = name; }

void SerialPort::SetBaudRate(int rate) {
  // Stored even if the device then refuses it, so BaudRate() gives the requested rate, not
  // necessarily the one in force. The other setters work the same way.
  baudRate_ = rate;
  if (device_.isOpen()) Check(device_.setBaudRate(rate), device_, "the baud rate");
}

void SerialPort::SetDataBits(int bits) {
  // Out-of-range values are dropped silently, which Apply and LoadSettings rely on; it also keeps
  // the cast below valid, as Qt's constants for 5 to 8 bits have those same values.
  if (bits < 5 || bits > 8) return;
  dataBits_ = bits;
  if (device_.isOpen()) Check(device_.setDataBits(static_cast<QSerialPort::DataBits>(bits)), device_, "the data bits");
}

void SerialPort::SetStopBits(StopBits s) {
  stopBits_ = s;
  if (device_.isOpen()) Check(device_.setStopBits(ToQt(s)), device_, "the stop bits");
}

void SerialPort::SetParity(Parity p) {
  parity_ = p;
  if (device_.isOpen()) Check(device_.setParity(ToQt(p)), device_, "the parity");
}

void SerialPort::SetFlowControl(FlowControl f) {
  flow_ = f;
  if (device_.isOpen()) Check(device_.setFlowControl(ToQt(f)), device_, "the flow control");
}

// On an open port each setter reaches the device in turn, so the line passes through mixed
// settings until the last one is set.
void SerialPort::Apply(const SerialSettings& settings) {
  SetPort(settings.port);
  SetBaudRate(settings.baudRate);
  SetDataBits(settings.dataBits);
  SetStopBits(settings.stopBits);
  SetParity(settings.parity);
  SetFlowControl(settings.flowControl);
}

// The values are matched to the fields of SerialSettings by position, so their order must follow
// the struct.
SerialSettings SerialPort::Settings() const { return {port_, baudRate_, dataBits_, stopBits_, parity_, flow_}; }

void SerialPort::ApplySettings() {
  Check(device_.setBaudRate(baudRate_), device_, "the baud rate");
  Check(device_.setDataBits(static_cast<QSerialPort::DataBits>(dataBits_)), device_, "the data bits");
  Check(device_.setStopBits(ToQt(stopBits_)), device_, "the stop bits");
  Check(device_.setParity(ToQt(parity_)), device_, "the parity");
  Check(device_.setFlowControl(ToQt(flow_)), device_, "the flow control");
}

// The line's modem outputs stay low (DTR and RTS disabled); RTS belongs to hardware flow control.
void SerialPort::ApplyModemLines() {
  CheckModemLine(device_.setDataTerminalReady(false), device_, "DTR");
  if (flow_ != FlowControl::Hardware) CheckModemLine(device_.setRequestToSend(false), device_, "RTS");
}

void SerialPort::Open() {
  if (Connected()) return;
  device_.setPortName(QString::fromStdString(DevicePath(port_)));
  if (!device_.open(QIODevice::ReadWrite)) {
    // Copied before clearError(), which resets the error text.
    const std::string reason = device_.errorString().toStdString();
    device_.clearError();
    throw SerialError("Não foi possível abrir a porta " + port_ + ": " + reason);
  }
  ApplySettings();
  ApplyModemLines();
  // The descriptor is published last, so a WriteText on another thread returns false until the
  // line is fully configured.
  std::lock_guard lock(mutex_);
  fd_ = static_cast<int>(device_.handle());
  qCInfo(lcScale) << "serial port" << QString::fromStdString(port_) << "open on" << device_.portName();
}

// Withdraws fd_ before closing the device. WriteText holds the mutex for its whole loop, so this
// waits for a running write to end, and no later one can reach a descriptor number that has been
// closed and perhaps reused. Calling it on a closed port does no harm.
void SerialPort::Close() {
  {
    std::lock_guard lock(mutex_);
    fd_ = -1;
  }
  if (device_.isOpen()) device_.close();
}

bool SerialPort::Connected() const {
  // The mutex is not recursive, so this must not be called while holding it; Open() asks before it
  // takes the lock.
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

void SerialPort::ClearBuffers() {
  if (device_.isOpen()) device_.clear(QSerialPort::AllDirections);
}

// Returns what has already arrived, up to `count` bytes, without waiting for more; the result may
// be shorter or empty.
std::string SerialPort::Read(int count) {
  if (!device_.isOpen() || count <= 0) return {};
  return device_.read(count).toStdString();
}

bool SerialPort::WriteText(const std::string& text) {
  // Held until the whole text is written, so texts from two threads are not mixed. On failure part
  // of the text may already have gone out.
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && WaitWritable(fd_)) {
      continue;
    } else {
      qCWarning(lcScale) << "serial write failed:" << std::strerror(errno);
      return false;
    }
  }
  return true;
}

void SerialPort::StoreSettings(const QString& iniFile) const {
  QSettings ini(iniFile, QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("ComPort"));
  ini.setValue(QStringLiteral("Port"), QString::fromStdString(port_));
  // 9600 is stored as BaudRate=9600 and a leftover CustomBaudRate is removed; 250000 is stored as
  // BaudRate=Custom with CustomBaudRate=250000.
  if (IsStandardBaudRate(baudRate_)) {
    ini.setValue(QStringLiteral("BaudRate"), baudRate_);
    ini.remove(QStringLiteral("CustomBaudRate"));
  } else {
    ini.setValue(QStringLiteral("BaudRate"), QStringLiteral("Custom"));
    ini.setValue(QStringLiteral("CustomBaudRate"), baudRate_);
  }
  ini.setValue(QStringLiteral("StopBits"), kStopNames[static_cast<size_t>(stopBits_)]);
  ini.setValue(QStringLiteral("DataBits"), dataBits_);
  ini.setValue(QStringLiteral("Parity"), kParityNames[static_cast<size_t>(parity_)]);
  ini.setValue(QStringLiteral("FlowControl"), kFlowNames[static_cast<size_t>(flow_)]);
  ini.endGroup();
  // Forces the write now, so that status() can tell whether it worked.
  ini.sync();
  if (ini.status() != QSettings::NoError) qCWarning(lcScale) << "could not write" << iniFile;
}

// Keys that are missing or unreadable keep the current setting.
void SerialPort::LoadSettings(const QString& iniFile) {
  QSettings ini(iniFile, QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("ComPort"));
  if (ini.contains(QStringLiteral("Port"))) SetPort(ini.value(QStringLiteral("Port")).toString().toStdString());
  bool ok = false;
  const QString rate = ini.value(QStringLiteral("BaudRate")).toString();
  int r = rate.toInt(&ok);
  // The word "Custom" fails the conversion above, which sends the lookup to the second key; `ok`
  // then speaks for that key.
  if (!ok && rate == QLatin1String("Custom")) r = ini.value(QStringLiteral("CustomBaudRate")).toInt(&ok);
  if (ok && r > 0) SetBaudRate(r);
  const int bits = ini.value(QStringLiteral("DataBits")).toInt(&ok);
  if (ok) SetDataBits(bits);
  // Left uninitialised on purpose of the check below: a missing key reads as empty text, matches
  // no name, and the variable is never used.
  StopBits s;
  if (FromName(ini.value(QStringLiteral("StopBits")).toString(), kStopNames, s)) SetStopBits(s);
  Parity p;
  if (FromName(ini.value(QStringLiteral("Parity")).toString(), kParityNames, p)) SetParity(p);
  FlowControl f;
  if (FromName(ini.value(QStringLiteral("FlowControl")).toString(), kFlowNames, f)) SetFlowControl(f);
  ini.endGroup();
}

}  // namespace serial
