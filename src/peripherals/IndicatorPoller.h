#pragma once
// Polls a Tru-Test weighing indicator: writes "{RW}" to a serial port at a fixed interval from a
// thread of its own. The answers arrive through the port's ordinary receive event; the thread
// reads nothing and touches nothing but the port's thread-safe write.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace serial {
class SerialPort;
}

namespace peripherals {

class IndicatorPoller {
 public:
  // Starts polling at once; the port is shared, not owned, and must outlive the poller. The
  // interval is bounded by BoundedWaitMs.
  IndicatorPoller(serial::SerialPort& port, int intervalMs);
  // Stops and waits, so the thread never writes to a port that is gone.
  ~IndicatorPoller();
  IndicatorPoller(const IndicatorPoller&) = delete;
  IndicatorPoller& operator=(const IndicatorPoller&) = delete;

  // Ends the polling and waits for the thread; a request in flight is completed first.
  void Stop();
  bool Stopped() const { return stopped_; }

  static constexpr const char* kRequest = "{RW}";

 private:
  void Run(int intervalMs);

  serial::SerialPort& port_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopRequested_ = false;
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};

}  // namespace peripherals
