#pragma once
// The ways to a scale: a serial port, a polled indicator on a serial port and a TCP socket (a
// serial-to-Ethernet converter), and the factory that picks one from the peripheral parameters.
#include <QThread>
#include <QTimer>
#include <atomic>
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
  int TextsStaleAfterRecording() const override { return kTextsStaleAfterRecording; }

  // The port's settings as they stand (after Open: as set up).
  serial::SerialSettings Settings() const { return port_.Settings(); }
  // Sends to the device (a request to an indicator); false when the port is closed.
  bool Write(const std::string& text) { return port_.WriteText(text); }

  static constexpr int kReadChunk = 50;
  static constexpr int kTextsStaleAfterRecording = 5;

 private:
  void ReadWaiting();
  void StoreSettings();
  bool OpenPort(Unavailable unavailable);

  std::optional<serial::SerialSettings> settings_;
  Unavailable unavailable_;
  serial::SerialPort port_;
};

// A Tru-Test indicator on a serial port: while the link is open the weight is asked for ("{RW}")
// at the interval. The port and the polling live on a thread of their own; the answers reach the
// link's thread as characters, as on a serial scale. Open and Close wait for that thread only as
// long as opening or closing the local device takes.
class PolledIndicatorLink : public ScaleLink {
  Q_OBJECT
 public:
  PolledIndicatorLink(std::optional<serial::SerialSettings> settings, int intervalMs,
                      SerialScaleLink::Unavailable unavailable = SerialScaleLink::Unavailable::Warn, QObject* parent = nullptr);
  ~PolledIndicatorLink() override;

  bool Open() override;
  bool Reopen() override;
  void Close() override;
  bool IsOpen() const override;
  void Discard() override;
  std::string Describe() const override { return describe_; }
  int TextsStaleAfterRecording() const override { return SerialScaleLink::kTextsStaleAfterRecording; }

  // The thread that owns the port and writes the requests.
  const QThread* PollingThread() const { return &thread_; }

 private:
  bool OpenOnThread(bool quiet);

  std::string describe_;
  QThread thread_;
  IndicatorPoller* poller_;  // lives on thread_, deleted as it ends
};

// A network scale. Open drops the connection and connects anew in the background: Opened when
// connected, or Lost (and, from Open, Warning) when the scale refuses or does not answer within
// kConnectWaitMs. Socket errors are logged, never raised; one on an open connection reports Lost.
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
  bool ReconnectsAfterRecording() const override { return true; }

  static constexpr int kConnectWaitMs = 600;
  static constexpr int kConnectLookMs = 1;

 private:
  std::string Address() const { return host_ + ":" + std::to_string(port_); }
  bool Connect(bool quiet);
  void Connected();
  void NotConnected(const std::string& reason);
  void Report(const std::string& text);

  std::string host_;
  uint16_t port_;
  serial::ClientSocket socket_;
  QTimer connectLimit_;
  bool connecting_ = false;  // a connect under way
  bool connected_ = false;   // a connection was made and not closed by us
  bool quiet_ = false;       // reopening: failures go to the log only
};

// Serial when communication is "S" (polled when the frame layout is an indicator's), otherwise TCP
// to host:tcpPort. `stationPort` are the settings of the station row the serial port is set up
// with; an unavailable serial port is only logged, as the station has always skipped it silently.
std::unique_ptr<ScaleLink> MakeScaleLink(const PeripheralParameters& p, const serial::SerialSettings& stationPort,
                                         QObject* parent = nullptr);

}  // namespace peripherals
