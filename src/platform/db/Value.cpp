/*
 * Converts database values between their stored kind, the C++ types callers ask for and the text
 * sent to the server. Each conversion looks at the kind held: numbers and dates meet through a
 * serial day count, and text is parsed on demand. Null reads as a zero or empty value, while text
 * that does not parse as a number or date raises ConversionError. Text for display and text for
 * parameters are made separately, because booleans and floats differ between the two.
 */
#include "platform/db/Value.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace db {
namespace {

// Joins several lambdas into one callable, so std::visit picks the one matching the type held. A
// new type in the variant then needs its own lambda in each visit, unless it converts to one
// already there.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

int64_t ParseInteger(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int64_t out = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars stops at the first character it cannot use, so the end must be reached too: "12.0"
  // stops at the point and goes on to the second attempt.
  if (ec == std::errc() && p == s.data() + s.size()) return out;
  // "12.0" from a numeric column is still an integer value.
  double d = 0;
  auto [p2, ec2] = std::from_chars(s.data(), s.data() + s.size(), d);
  // Fractions round to the nearest integer, halves away from zero: "12.5" gives 13.
  if (ec2 == std::errc() && p2 == s.data() + s.size() && std::isfinite(d)) return static_cast<int64_t>(std::llround(d));
  throw ConversionError("'" + std::string(s) + "' is not a valid integer value");
}

double ParseFloat(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  double out = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Unread characters are an error, so "1,5" is refused instead of being read as 1.
  if (ec != std::errc() || p != s.data() + s.size()) throw ConversionError("'" + std::string(s) + "' is not a valid floating point value");
  return out;
}

}  // namespace

// Numbers are written and read with to_chars/from_chars: the host's Qt application sets the
// process locale from the environment, and a Brazilian plant's decimal comma must never reach a
// statement, a message or a weight read back.
std::string FormatFloat(double v) {
  // Negative zero also equals 0, so it is written as "0" and not "-0".
  if (v == 0) return "0";
  char buf[400];
  // Fifteen digits hide binary noise: 0.1 + 0.2 comes out as "0.3".
  const auto general = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::string s(buf, general.ec == std::errc() ? general.ptr : buf);
  if (s.find('e') == std::string::npos) return s;
  // General format turns to an exponent for very large or small values, so these are written again
  // in fixed form: 0.000015 first gives "1.5e-05", then "0.000015000000000", and trimming leaves
  // "0.000015". The buffer has room for the 309 integer digits of the largest double.
  const auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 15);
  s.assign(buf, fixed.ec == std::errc() ? fixed.ptr : buf);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point has kept the zero trimming out of the integer part, so 1e15 keeps its zeros; only
  // now may it go.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string FormatDate(const Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string FormatDateTime(const DateTime& dt) {
  char buf[40];
  if (dt.millisecond)
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d.%03d", FormatDate(dt.date).c_str(), dt.hour, dt.minute, dt.second, dt.millisecond);
  else
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", FormatDate(dt.date).c_str(), dt.hour, dt.minute, dt.second);
  return buf;
}

std::optional<Date> ParseDate(std::string_view s) {
  Date d;
  if (s.size() < 10 || std::sscanf(std::string(s.substr(0, 10)).c_str(), "%4d-%2d-%2d", &d.year, &d.month, &d.day) != 3)
    return std::nullopt;
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

std::optional<DateTime> ParseDateTime(std::string_view s) {
  auto d = ParseDate(s);
  if (!d) return std::nullopt;
  DateTime dt{*d};
  // A date alone means midnight.
  if (s.size() <= 10) return dt;
  // Position 10 holds the separator and is skipped unread, so a blank and a "T" both work.
  std::string rest(s.substr(11));
  int secondsAt = 0;
  // %n stores the position after the second colon but does not add to sscanf's count, hence 2. If
  // that colon is missing, secondsAt stays 0 and "10:30" is refused.
  if (std::sscanf(rest.c_str(), "%2d:%2d:%n", &dt.hour, &dt.minute, &secondsAt) != 2 || secondsAt == 0) return std::nullopt;
  double sec = 0;
  const char* const end = rest.data() + rest.size();
  if (std::from_chars(rest.data() + secondsAt, end, sec).ec != std::errc()) return std::nullopt;
  dt.second = static_cast<int>(sec);
  dt.millisecond = static_cast<int>(std::lround((sec - dt.second) * 1000));
  // Rounding can reach a full second, as with 59.9996; it is capped at 999 so that no carry into
  // seconds, minutes and beyond is needed.
  if (dt.millisecond == 1000) dt.millisecond = 999;
  return dt;
}

double ToSerial(const DateTime& dt) {
  using namespace std::chrono;
  // Day 0 is 1899-12-30, so noon on 1900-01-01 gives 2.5.
  auto days = sys_days(year{dt.date.year} / month{static_cast<unsigned>(dt.date.month)} / day{static_cast<unsigned>(dt.date.day)}) -
              sys_days(year{1899} / December / day{30});
  double frac = (dt.hour * 3600.0 + dt.minute * 60.0 + dt.second + dt.millisecond / 1000.0) / 86400.0;
  return static_cast<double>(days.count()) + frac;
}

DateTime FromSerial(double serial) {
  using namespace std::chrono;
  // Rounding down keeps the time part positive for days before day 0: -0.25 splits into day -1 and
  // 0.75, which is 1899-12-29 18:00, and ToSerial turns that back into -0.25.
  auto whole = static_cast<long>(std::floor(serial));
  long ms = std::lround((serial - static_cast<double>(whole)) * 86400000.0);
  // A fraction just below 1 can round up to a full day, which would give hour 24; it becomes
  // midnight of the next day.
  if (ms >= 86400000) {
    ++whole;
    ms -= 86400000;
  }
  year_month_day ymd{sys_days(year{1899} / December / day{30}) + days{whole}};
  DateTime dt;
  dt.date = {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
             static_cast<int>(static_cast<unsigned>(ymd.day()))};
  dt.hour = static_cast<int>(ms / 3600000);
  dt.minute = static_cast<int>(ms / 60000 % 60);
  dt.second = static_cast<int>(ms / 1000 % 60);
  dt.millisecond = static_cast<int>(ms % 1000);
  return dt;
}

std::string Value::AsString() const {
  return std::visit(Overload{
                        [](std::monostate) { return std::string(); },
                        [](int64_t v) { return std::to_string(v); },
                        [](double v) { return FormatFloat(v); },
                        [](const Decimal& v) { return v.text; },
                        [](const std::string& v) { return v; },
                        [](const Date& v) { return FormatDate(v); },
                        [](const DateTime& v) { return FormatDateTime(v); },
                        [](bool v) { return std::string(v ? "1" : "0"); },
                    },
                    v_);
}

int64_t Value::AsInteger() const {
  // Empty text reads as 0 like a null, other text must parse in full, and dates throw instead of
  // giving their serial number.
  return std::visit(Overload{
                        [](std::monostate) -> int64_t { return 0; },
                        [](int64_t v) { return v; },
                        [](double v) { return static_cast<int64_t>(std::llround(v)); },
                        [](const Decimal& v) { return ParseInteger(v.text); },
                        [](const std::string& v) { return v.empty() ? 0 : ParseInteger(v); },
                        [](const Date&) -> int64_t { throw ConversionError("a date is not an integer value"); },
                        [](const DateTime&) -> int64_t { throw ConversionError("a date-time is not an integer value"); },
                        [](bool v) -> int64_t { return v ? 1 : 0; },
                    },
                    v_);
}

double Value::AsFloat() const {
  return std::visit(Overload{
                        [](std::monostate) { return 0.0; },
                        [](int64_t v) { return static_cast<double>(v); },
                        [](double v) { return v; },
                        [](const Decimal& v) { return ParseFloat(v.text); },
                        [](const std::string& v) { return v.empty() ? 0.0 : ParseFloat(v); },
                        [](const Date& v) { return ToSerial(DateTime{v}); },
                        [](const DateTime& v) { return ToSerial(v); },
                        [](bool v) { return v ? 1.0 : 0.0; },
                    },
                    v_);
}

bool Value::AsBoolean() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  // Text is compared exactly with these four spellings; any other text reads as false and raises
  // no error.
  if (const std::string* s = std::get_if<std::string>(&v_)) return *s == "t" || *s == "true" || *s == "1" || *s == "S";
  return AsInteger() != 0;
}

Date Value::AsDate() const { return AsDateTime().date; }

DateTime Value::AsDateTime() const {
  if (const DateTime* dt = std::get_if<DateTime>(&v_)) return *dt;
  if (const Date* d = std::get_if<Date>(&v_)) return DateTime{*d};
  // Null gives the default DateTime, 1899-12-30 at midnight, which is serial 0.
  if (IsNull()) return DateTime{};
  if (const std::string* s = std::get_if<std::string>(&v_)) {
    if (auto dt = ParseDateTime(*s)) return *dt;
    // Empty text ends up here too, unlike in AsInteger and AsFloat, where it reads as zero.
    throw ConversionError("'" + *s + "' is not a valid date and time");
  }
  // The remaining kinds are numbers and booleans, read as serial days: 2.5 gives 1900-01-01 12:00.
  return FromSerial(AsFloat());
}

std::optional<std::string> Value::ToParameterText() const {
  if (IsNull()) return std::nullopt;
  // Booleans are handled before the fallback because AsString would write them as "1" or "0".
  if (const bool* b = std::get_if<bool>(&v_)) return std::string(*b ? "true" : "false");
  if (const double* d = std::get_if<double>(&v_)) {
    // The shortest text that reads back as the same double: 200.1 goes as "200.1", not as
    // "200.09999999999999", so numeric columns and comparisons see the value the code meant.
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, ec == std::errc() ? end : buf);
  }
  if (const DateTime* dt = std::get_if<DateTime>(&v_)) return FormatDateTime(*dt);
  return AsString();
}

}  // namespace db
