#pragma once
// TEMPORARY until the peripherals reshaping lands (replaced by it).
#include <memory>

#include "peripherals/PeripheralParameters.h"
#include "peripherals/ScaleLink.h"
#include "platform/serial/SerialSettings.h"

namespace peripherals {
std::unique_ptr<ScaleLink> MakeScaleLink(const PeripheralParameters& p, const serial::SerialSettings& stationPort, QObject* parent = nullptr);
}
