#pragma once
// The ways to a scale: a serial port, a polled indicator on a serial port and a TCP socket (a
// serial-to-Ethernet converter), and the factory that picks one from the peripheral parameters.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "peripherals/PeripheralParameters.h"
#include "peripherals/ScaleLink.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/SerialSettings.h"

namespace peripherals {

class IndicatorPoller;

// The scale on a serial port. Characters are read as they arrive, up to 50 at a time, until none
// are waiting. Closing an open port stores its settings in "PORT.INI" in the work folder.
class SerialScaleLink : public ScaleLink {
  Q_OBJECT
 public:
  // What to do when the port is absent or held by someone else: warn the operator, or only log.
  enum class Unavailable { Warn, Log };

  // Without settings the port takes those stored at the last close, and opens nothing (there is
  // no port name of the station's own to open).
  explicit SerialScaleLink(std::optional<serial::SerialSettings> settings, Unavailable unavailable = Unavailable::Warn,
                           QObject* parent = nullptr);
  ~SerialScaleLink() override;

  // Closes, sets the port up, opens it exclusively and clears both buffers.
  bool Open() override;
  // Open again after a loss: an absent port is only logged (the station keeps trying).
  bool Reopen() override;
  void Close() override;
  bool IsOpen() const override { return port_.Connected(); }
  void Discard() override { port_.ClearBuffers(); }
  std::string Describe() const override { return "serial " + (settings_ ? settings_->port : port_.Port()); }

  // The port's settings as they stand (after Open: as set up).
  serial::SerialSettings Settings() const { return port_.Settings(); }

  static constexpr int kReadChunk = 50;

 protected:
  serial::SerialPort& Port() { return port_; }
  // The port has just opened.
  virtual void Opened() {}

 private:
  void ReadWaiting();
  void StoreSettings();
  bool OpenPort(Unavailable unavailable);

  std::optional<serial::SerialSettings> settings_;
  Unavailable unavailable_;
  serial::SerialPort port_;
};

// A Tru-Test indicator on a serial port: while the link is open a thread asks for the weight
// ("{RW}") at the interval; the answers arrive as on a serial scale.
class PolledIndicatorLink : public SerialScaleLink {
  Q_OBJECT
 public:
  PolledIndicatorLink(std::optional<serial::SerialSettings> settings, int intervalMs, Unavailable unavailable = Unavailable::Warn,
                      QObject* parent = nullptr);
  ~PolledIndicatorLink() override;

  void Close() override;

 private:
  void Opened() override;

  int intervalMs_;
  std::unique_ptr<IndicatorPoller> poller_;
};

// A network scale. Open drops the connection and connects anew, waiting at most kConnectWaitMs on
// the calling thread; the operator is warned when the scale cannot be reached (Reopen only logs).
// Socket errors are logged, never raised; one on an open connection reports the scale Lost.
class TcpScaleLink : public ScaleLink {
  Q_OBJECT
 public:
  TcpScaleLink(std::string host, uint16_t port, QObject* parent = nullptr);

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return socket_.Active(); }
  void Discard() override { socket_.ReceiveText(); }
  std::string Describe() const override { return "tcp " + Address(); }
  bool Reopen() override;

  static constexpr int kConnectWaitMs = 600;

 private:
  std::string Address() const { return host_ + ":" + std::to_string(port_); }
  void Report(const std::string& text) const;

  std::string host_;
  uint16_t port_;
  serial::ClientSocket socket_;
  bool connected_ = false;  // a connection was made and not closed by us
  bool quiet_ = false;      // reopening: failures go to the log only
};

// Serial when communication is "S" (polled when the capture protocol is 2), otherwise TCP to
// host:tcpPort. `stationPort` are the settings of the station row the serial port is set up with;
// an unavailable serial port is only logged, as the station has always skipped it silently.
std::unique_ptr<ScaleLink> MakeScaleLink(const PeripheralParameters& p, const serial::SerialSettings& stationPort,
                                         QObject* parent = nullptr);

}  // namespace peripherals
