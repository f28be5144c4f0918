#pragma once
// Number masks of the station's display ("0000.0", "0.0", "##,###,##0.0", "#######0.0"):
// '0' forces a digit, '#' shows one when needed, ',' groups thousands, '.' is the decimal point.
// Halves round away from zero.
#include <string>

namespace station {
std::string FormatNumber(double valor, const std::string& mascara);
}
