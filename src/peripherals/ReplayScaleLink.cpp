/*
 * Emits the given characters as received ones while open; every Open succeeds and is counted.
 */
#include "peripherals/ReplayScaleLink.h"

namespace peripherals {

bool ReplayScaleLink::Open() {
  open_ = true;
  ++opens_;
  Q_EMIT Opened();
  return true;
}

void ReplayScaleLink::Play(const std::string& characters) {
  if (open_ && !characters.empty()) Q_EMIT Received(characters);
}

}  // namespace peripherals
