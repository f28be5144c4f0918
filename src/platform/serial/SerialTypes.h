#pragma once
// The settings a serial line is described by; one set of enums for every serial port of the module.

namespace serial {

enum class StopBits { One, OneAndHalf, Two };
enum class Parity { None, Even, Odd, Mark, Space };
enum class FlowControl { None, Hardware, Software };

}  // namespace serial
