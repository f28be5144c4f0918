#pragma once
// The serial port component of the peripheral routines, over QSerialPort. Settings may be changed
// before or after opening; a setting the device refuses (ptys refuse modem lines, some drivers
// mark/space parity) is logged and the port stays usable. WriteText may be called from another
// thread (the indicator polling thread): it writes straight to the descriptor under a mutex that
// also guards opening and closing, because QSerialPort itself is not thread-safe.
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/serial/SerialSettings.h"
#include "platform/serial/SerialTypes.h"

namespace serial {

class SerialError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "COMn" names map to /dev/ttyS(n-1); names starting with "/" are paths; others live under /dev.
std::string DevicePath(const std::string& name);

// The rates the component offers by name; any other rate is stored as a custom rate.
bool IsStandardBaudRate(int rate);

// Whether the named port can be opened now: it exists and nobody (this process included) holds it.
bool PortAvailable(const std::string& name);

class SerialPort : public QObject {
  Q_OBJECT
 public:
  explicit SerialPort(QObject* parent = nullptr);
  ~SerialPort() override;

  const std::string& Port() const { return port_; }
  void SetPort(const std::string& name);
  int BaudRate() const { return baudRate_; }
  void SetBaudRate(int rate);
  int DataBits() const { return dataBits_; }
  void SetDataBits(int bits);  // 5 to 8
  StopBits GetStopBits() const { return stopBits_; }
  void SetStopBits(StopBits s);
  Parity GetParity() const { return parity_; }
  void SetParity(Parity p);
  FlowControl GetFlowControl() const { return flow_; }
  void SetFlowControl(FlowControl f);

  // Every setting at once, the port name included; data bits outside 5 to 8 keep the current ones.
  void Apply(const SerialSettings& settings);
  SerialSettings Settings() const;

  void Open();  // throws SerialError with the system's reason
  void Close();
  bool Connected() const;
  void ClearBuffers();  // input and output
  std::string Read(int count);
  // Thread-safe; false when the port is closed or the write failed.
  bool WriteText(const std::string& text);

  // Basic settings (port, rates, bits, parity, flow control) in section "ComPort" of an ini file.
  void StoreSettings(const QString& iniFile) const;
  void LoadSettings(const QString& iniFile);

 Q_SIGNALS:
  void RxChar(int count);  // characters are waiting to be read
  // The open device failed under us (a USB adapter pulled out, a converter gone): the port is
  // useless until it is opened again.
  void DeviceLost(const std::string& reason);

 private:
  void ApplySettings();
  void ApplyModemLines();

  std::string port_ = "COM1";
  int baudRate_ = 9600;
  int dataBits_ = 8;
  StopBits stopBits_ = StopBits::One;
  Parity parity_ = Parity::None;
  FlowControl flow_ = FlowControl::None;

  QSerialPort device_;
  mutable std::mutex mutex_;  // guards fd_ against a write from the polling thread during close
  int fd_ = -1;
};

}  // namespace serial
