#include "peripherals/IndicatorPoller.h"

#include <chrono>

#include "peripherals/PeripheralParameters.h"
#include "platform/serial/SerialPort.h"

namespace peripherals {

IndicatorPoller::IndicatorPoller(serial::SerialPort& port, int intervalMs)
    : port_(port), thread_([this, interval = BoundedWaitMs(intervalMs)] { Run(interval); }) {}

IndicatorPoller::~IndicatorPoller() { Stop(); }

void IndicatorPoller::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void IndicatorPoller::Run(int intervalMs) {
  const auto interval = std::chrono::milliseconds(intervalMs);
  std::unique_lock lock(mutex_);
  while (!stopRequested_) {
    // The pause ends early on a stop request, so stopping never waits a whole interval.
    if (wake_.wait_for(lock, interval, [this] { return stopRequested_; })) break;
    lock.unlock();
    // A closed port is skipped until it is open again.
    if (port_.Connected()) port_.WriteText(kRequest);
    lock.lock();
  }
  stopped_ = true;
}

}  // namespace peripherals
