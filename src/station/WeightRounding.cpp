/*
 * Rounds weights to a weighing interval in whole units of a power of ten, so that binary fractions
 * play no part. A decimal text is parsed into units and scale, rounded by RoundToIntervalExact and
 * written back as canonical text; the double variant takes the same path with a conversion at each
 * end. No state is kept between calls. A text that does not parse, or an interval that does not
 * apply, leaves the value as it was.
 */
#include "station/WeightRounding.h"

#include <charconv>

#include "platform/db/Value.h"

namespace station {
namespace {

constexpr int kMaxDigits = 36;  // well inside __int128

__int128 Pow10(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// round(p, d) with halves away from zero, as units of 10^-d.
__int128 RoundUnits(const ExactWeight& p, int d) {
  // No digits to drop, only a finer unit: 12.5 at d = 3 becomes 12500.
  if (p.scale <= d) return p.units * Pow10(d - p.scale);
  const __int128 div = Pow10(p.scale - d);
  __int128 q = p.units / div;
  const __int128 rem = p.units % div;
  const __int128 absRem = rem < 0 ? -rem : rem;
  // The remainder has the sign of the dividend, hence absRem. With d = 2, 12.345 gives q = 1234
  // and rem = 5, so 1235; -12.345 gives -1235.
  if (2 * absRem >= div) q += p.units < 0 ? -1 : 1;
  return q;
}

// Interval 5 needs at least one decimal because off the grid it rounds to decimais - 1.
bool Aplicavel(int decimais, int intervalo) {
  if (decimais < 0 || decimais > 12) return false;
  if (intervalo == 1 || intervalo == 2) return true;
  return intervalo == 5 && decimais >= 1 && decimais <= 3;
}

}  // namespace

// `out` is written only on success. "5." and ".5" pass; "", "-", "." and exponents do not.
bool ParseExactWeight(std::string_view t, ExactWeight& out) {
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  __int128 units = 0;
  int digits = 0, scale = 0;
  bool point = false, any = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    any = true;
    // Leading zeros are not counted: "000.5" has one digit.
    if (units != 0 || c != '0') ++digits;
    if (digits > kMaxDigits) return false;
    units = units * 10 + (c - '0');
    if (point) ++scale;
  }
  if (!any) return false;
  out.units = neg ? -units : units;
  out.scale = scale;
  return true;
}

std::string ExactWeightText(const ExactWeight& p) {
  __int128 u = p.units;
  int scale = p.scale;
  while (scale > 0 && u % 10 == 0) {
    u /= 10;
    --scale;
  }
  const bool neg = u < 0;
  if (neg) u = -u;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u != 0);
  if (scale > 0) {
    // Zeros are added until one digit stands before the point: 5 at scale 3 becomes "0005", then
    // "0.005".
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
  }
  return neg ? "-" + digits : digits;
}

ExactWeight RoundToIntervalExact(int decimais, int intervalo, const ExactWeight& peso) {
  if (!Aplicavel(decimais, intervalo)) return peso;
  const __int128 r = RoundUnits(peso, decimais);
  // mod(r, intervalo / 10^decimais) in units of 10^-decimais; C++ % truncates like the database's mod.
  const __int128 m = r % intervalo;
  if (m == 0) return {r, decimais};
  // Interval 2 moves an odd last digit away from zero: 10.003 becomes 10.004, -10.003 becomes
  // -10.004.
  if (intervalo != 5) return {r + m, decimais};
  // Interval 5 off the grid: one decimal fewer (interval 5 with one decimal rounds to whole kg).
  return {RoundUnits(peso, decimais - 1), decimais - 1};
}

std::string RoundToIntervalText(int decimais, int intervalo, std::string_view peso) {
  ExactWeight p;
  if (!ParseExactWeight(peso, p)) return std::string(peso);
  return ExactWeightText(RoundToIntervalExact(decimais, intervalo, p));
}

double RoundToInterval(int decimais, int intervalo, double peso) {
  if (!Aplicavel(decimais, intervalo)) return peso;
  ExactWeight p;
  if (!ParseExactWeight(db::FormatFloat(peso), p)) return peso;
  // from_chars ignores the process locale (a decimal comma must not change the weight).
  const std::string t = ExactWeightText(RoundToIntervalExact(decimais, intervalo, p));
  // Starts as the input, which a failed conversion leaves in place.
  double out = peso;
  std::from_chars(t.data(), t.data() + t.size(), out);
  return out;
}

}  // namespace station
