#pragma once
// Rounding of a weight to the scale's weighing interval, with the database's arithmetic
// (round halves away from zero, mod truncating towards zero), computed locally so that no
// scale text costs a round trip. Exact: the weight is taken as the decimal text the database
// would have received for it, never rounded through binary floating point.
#include <cstdint>
#include <string>
#include <string_view>

namespace station {

// An exact decimal: value = units / 10^scale.
struct ExactWeight {
  __int128 units = 0;
  int scale = 0;
};

// Parses a plain decimal text ("-12.345", "7", ".5"); false when it is not one or is too long.
bool ParseExactWeight(std::string_view texto, ExactWeight& out);
// Canonical text without trailing zeros ("123.4", "124", "0").
std::string ExactWeightText(const ExactWeight& p);

// decimais = NumeroDecimais, intervalo = IntervaloPeso of the workstation. Intervals other than
// 1, 2 and 5, interval 5 with decimais outside 1..3, and decimais outside 0..12 keep the weight.
ExactWeight RoundToIntervalExact(int decimais, int intervalo, const ExactWeight& peso);
std::string RoundToIntervalText(int decimais, int intervalo, std::string_view peso);
// The weight goes in as the text a bound parameter would carry (db::FormatFloat).
double RoundToInterval(int decimais, int intervalo, double peso);

}  // namespace station
