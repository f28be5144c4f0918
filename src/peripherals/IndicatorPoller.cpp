/*
 * Drives a serial link from a timer: each timeout writes the request, and the link's signals are
 * passed on as the poller's own. Port creates the link on first use. Close and Discard leave an
 * uncreated link alone.
 */
#include "peripherals/IndicatorPoller.h"

#include "peripherals/PeripheralParameters.h"

namespace peripherals {

IndicatorPoller::IndicatorPoller(std::optional<serial::SerialSettings> settings, int intervalMs, SerialScaleLink::Unavailable unavailable)
    : settings_(std::move(settings)), unavailable_(unavailable), poll_(this) {
  poll_.setInterval(BoundedWaitMs(intervalMs));
  connect(&poll_, &QTimer::timeout, this, [this] { Port().Write(kRequest); });
}

IndicatorPoller::~IndicatorPoller() = default;

SerialScaleLink& IndicatorPoller::Port() {
  if (port_) return *port_;
  // Made here, on the polling thread, so that the device and its notifiers belong to it.
  port_ = std::make_unique<SerialScaleLink>(settings_, unavailable_);
  connect(port_.get(), &ScaleLink::Received, this, &IndicatorPoller::Received);
  connect(port_.get(), &ScaleLink::Warning, this, &IndicatorPoller::Warning);
  connect(port_.get(), &ScaleLink::Lost, this, [this](const std::string& reason) {
    // Polling stops and the flag drops before Lost goes out, so a directly connected listener
    // already sees IsOpen as false.
    poll_.stop();
    open_ = false;
    Q_EMIT Lost(reason);
  });
  return *port_;
}

bool IndicatorPoller::Open(bool quiet) {
  // Stopped first, so a failed open leaves no timer writing.
  poll_.stop();
  open_ = quiet ? Port().Reopen() : Port().Open();
  if (open_) poll_.start();
  return open_;
}

void IndicatorPoller::Close() {
  poll_.stop();
  if (port_) port_->Close();
  open_ = false;
}

void IndicatorPoller::Discard() {
  if (port_) port_->Discard();
}

}  // namespace peripherals
