#pragma once
// The generic frame layout the scale tests send: STX, the stability character ('E' stable) first,
// then the weight field.
#include "peripherals/ScaleFrameLayout.h"

namespace testsupport {

inline peripherals::ScaleFrameLayout GenericLayout(int frameLength, int weightLength, int decimals) {
  peripherals::ScaleFrameLayout l;
  l.startCharacter = 2;
  l.frameLength = frameLength;
  l.weightPosition = 2;
  l.weightLength = weightLength;
  l.decimals = decimals;
  l.stabilityPosition = 1;
  l.stableCharacter = "E";
  l.useScaleStability = 1;
  return l;
}

}  // namespace testsupport
