/*
 * Turns a number into text by a mask. The value is scaled until all its wanted decimals are
 * integer digits, rounded once and printed; the digits are then cut at the decimal point, trimmed
 * or padded to what the mask forces, and given separators and, last, the sign. Callers pass their
 * own separators or take the process-wide pair, which is kept in one atomic word.
 */
#include "platform/text/NumberFormat.h"

#include <atomic>
#include <charconv>
#include <cmath>

namespace text {

namespace {

// Both separators in one word, so a reader on another thread never sees half of a change.
std::atomic<unsigned> g_display{'.' | (unsigned{','} << 8)};

}  // namespace

std::string FormatNumber(double value, const std::string& mask, NumberSeparators separators) {
  const auto point = mask.find('.');
  const std::string integerMask = mask.substr(0, point);
  const std::string decimalMask = point == std::string::npos ? std::string() : mask.substr(point + 1);
  const int decimals = static_cast<int>(decimalMask.size());
  // Counts only the unbroken run of '0' right after the point: "0.0#" forces one decimal and
  // allows two.
  int requiredDecimals = 0;
  while (requiredDecimals < decimals && decimalMask[static_cast<size_t>(requiredDecimals)] == '0') ++requiredDecimals;
  // A '0' counts wherever it stands: "##,###,##0" forces one digit, "0000" four.
  int minimumDigits = 0;
  for (char c : integerMask) minimumDigits += c == '0';
  const bool grouped = integerMask.find(',') != std::string::npos;

  const double scale = std::pow(10.0, decimals);
  // Rounds the value as printed with 15 significant digits, so 0.05 is not taken as 0.04999...
  // to_chars and from_chars: the decimal point whatever the process locale.
  char exact[400];
  // 1.005 with two decimals scales to 100.49999999999999, prints as 100.5 and rounds to 101, so it
  // shows 1.01. The sign is left out here, so -2.5 rounds to -3 as 2.5 does to 3.
  const auto printed = std::to_chars(exact, exact + sizeof exact, std::fabs(value) * scale, std::chars_format::general, 15);
  double read = 0;
  std::from_chars(exact, printed.ptr, read);
  const double rounded = std::floor(read + 0.5);
  char buffer[400];
  std::string digits(buffer, std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0).ptr);
  // Leaves at least one digit before the cut: 0.05 with two decimals is "5", padded to "005", then
  // "0" and "05".
  if (static_cast<int>(digits.size()) < decimals + 1) digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), '0');
  std::string integerPart = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  std::string decimalPart = digits.substr(digits.size() - static_cast<size_t>(decimals));
  while (static_cast<int>(decimalPart.size()) > requiredDecimals && decimalPart.back() == '0') decimalPart.pop_back();
  while (integerPart.size() > 1 && integerPart[0] == '0' && static_cast<int>(integerPart.size()) > minimumDigits) integerPart.erase(0, 1);
  if (static_cast<int>(integerPart.size()) < minimumDigits)
    integerPart.insert(0, static_cast<size_t>(minimumDigits) - integerPart.size(), '0');
  // A mask without an integer '0' drops the lone zero: 0.5 under "#.0" gives ".5".
  if (integerPart == "0" && minimumDigits == 0) integerPart.clear();
  // Works from the right, so an insertion never shifts a position still to come: 1234567 takes
  // separators at 4, then at 1.
  if (grouped)
    for (int i = static_cast<int>(integerPart.size()) - 3; i > 0; i -= 3)
      integerPart.insert(static_cast<size_t>(i), 1, separators.thousands);
  std::string out = integerPart;
  if (!decimalPart.empty()) out += separators.decimal + decimalPart;
  // Tests the rounded value, so -0.04 under "0.0" gives "0.0", not "-0.0".
  if (value < 0 && rounded != 0) out.insert(0, "-");
  return out;
}

std::string FormatNumber(double value, const std::string& mask) { return FormatNumber(value, mask, DisplaySeparators()); }

NumberSeparators DisplaySeparators() {
  const unsigned both = g_display.load(std::memory_order_relaxed);
  return {static_cast<char>(both & 0xff), static_cast<char>(both >> 8)};
}

void SetDisplaySeparators(NumberSeparators separators) {
  // Without the unsigned char casts a negative char would sign-extend and overwrite the other
  // separator's bits.
  g_display.store(static_cast<unsigned char>(separators.decimal) | (unsigned{static_cast<unsigned char>(separators.thousands)} << 8),
                  std::memory_order_relaxed);
}

NumberSeparators SeparatorsOfLanguage(int language) { return language == 2 ? NumberSeparators{',', '.'} : NumberSeparators{'.', ','}; }

}  // namespace text
