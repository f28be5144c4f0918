#pragma once
// Polls a Tru-Test weighing indicator: writes "{RW}" to its serial port at a fixed interval. The
// poller owns the port and lives on the polling thread: the port is made there on the first open
// and only ever touched there. What the indicator answers leaves as signals, queued to whoever
// listens on another thread.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "peripherals/ScaleLinks.h"

namespace peripherals {

class IndicatorPoller : public QObject {
  Q_OBJECT
 public:
  // The interval is bounded by BoundedWaitMs; 0 asks back to back.
  IndicatorPoller(std::optional<serial::SerialSettings> settings, int intervalMs, SerialScaleLink::Unavailable unavailable);
  ~IndicatorPoller() override;

  // On the poller's thread: opens the port (quietly when reopening) and starts polling.
  bool Open(bool quiet);
  void Close();
  void Discard();
  // Safe from any thread.
  bool IsOpen() const { return open_; }

  static constexpr const char* kRequest = "{RW}";

 Q_SIGNALS:
  void Received(const std::string& characters);
  void Lost(const std::string& reason);
  void Warning(const std::string& text);

 private:
  SerialScaleLink& Port();

  std::optional<serial::SerialSettings> settings_;
  SerialScaleLink::Unavailable unavailable_;
  std::unique_ptr<SerialScaleLink> port_;
  QTimer poll_;
  std::atomic<bool> open_{false};
};

}  // namespace peripherals
