#include "platform/serial/SerialSettings.h"

#include "platform/text/Text.h"

namespace serial {

Parity ParityFromName(std::string_view name) {
  const std::string word = text::ToUpper(text::Trim(name));
  if (word == "NENHUM") return Parity::None;
  if (word == "PAR") return Parity::Even;
  if (word == "ÍMPAR") return Parity::Odd;
  if (word == "MARCA") return Parity::Mark;
  return Parity::Space;
}

FlowControl FlowControlFromName(std::string_view name) {
  const std::string word = text::ToUpper(text::Trim(name));
  if (word == "HARDWARE") return FlowControl::Hardware;
  if (word == "SOFTWARE") return FlowControl::Software;
  return FlowControl::None;
}

StopBits StopBitsFromValue(double value) {
  if (value == 1) return StopBits::One;
  if (value == 1.5) return StopBits::OneAndHalf;
  return StopBits::Two;
}

}  // namespace serial
