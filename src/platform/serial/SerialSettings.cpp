#include "platform/serial/SerialSettings.h"

namespace serial {

// The words are compared as written: the station's port has always been set up so, and a row
// with "par" in lower case has meant space parity.
Parity ParityFromName(std::string_view name) {
  if (name == "Nenhum") return Parity::None;
  if (name == "Par") return Parity::Even;
  if (name == "Ímpar") return Parity::Odd;
  if (name == "Marca") return Parity::Mark;
  return Parity::Space;
}

FlowControl FlowControlFromName(std::string_view name, FlowControl otherwise) {
  if (name == "Nenhum") return FlowControl::None;
  if (name == "Hardware") return FlowControl::Hardware;
  if (name == "Software") return FlowControl::Software;
  return otherwise;
}

StopBits StopBitsFromValue(double value) {
  if (value == 1) return StopBits::One;
  if (value == 1.5) return StopBits::OneAndHalf;
  return StopBits::Two;
}

}  // namespace serial
