#pragma once
// How a serial port is set up: one value type for the scale port, whatever row it came from.
#include <string>
#include <string_view>

#include "platform/serial/SerialTypes.h"

namespace serial {

struct SerialSettings {
  std::string port;  // "COM3", "/dev/ttyUSB0" or a name under /dev
  int baudRate = 9600;
  int dataBits = 8;
  StopBits stopBits = StopBits::One;
  Parity parity = Parity::None;
  FlowControl flowControl = FlowControl::None;
};

// The words of the parameter rows, as written (case counts): "Nenhum", "Par", "Ímpar", "Marca";
// any other word is space parity. "Nenhum", "Hardware", "Software"; any other word gives
// `otherwise`. Stop bits exactly 1 or 1.5; any other value is two.
Parity ParityFromName(std::string_view name);
FlowControl FlowControlFromName(std::string_view name, FlowControl otherwise = FlowControl::None);
StopBits StopBitsFromValue(double value);

}  // namespace serial
