#pragma once
// A database value as the subsystems read it: null, integer, float, exact decimal, text, date,
// date-time or boolean, with the conversions the code asks for (AsString, AsInteger, ...).
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace db {

struct Date {
  int year = 1899, month = 12, day = 30;
  auto operator<=>(const Date&) const = default;
};

struct DateTime {
  Date date;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  auto operator<=>(const DateTime&) const = default;
};

// Exact decimal kept as its canonical text ("-12.340"): numeric columns keep their digits.
struct Decimal {
  std::string text;
  bool operator==(const Decimal&) const = default;
};

class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Value {
 public:
  enum class Kind { Null, Integer, Float, Decimal, Text, Date, DateTime, Boolean };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : v_(int64_t{v}) {}
  Value(long v) : v_(int64_t{v}) {}
  Value(long long v) : v_(int64_t{v}) {}
  Value(double v) : v_(v) {}
  Value(Decimal v) : v_(std::move(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(Date v) : v_(v) {}
  Value(DateTime v) : v_(v) {}
  Value(bool v) : v_(v) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool IsNull() const { return kind() == Kind::Null; }

  // Null reads as "" / 0 / 0.0 / false, as the form code expects of an empty field.
  std::string AsString() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  Date AsDate() const;
  DateTime AsDateTime() const;

  // Text sent to the server for a bound parameter; nullopt for null.
  std::optional<std::string> ToParameterText() const;

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, int64_t, double, Decimal, std::string, Date, DateTime, bool> v_;
};

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss[.zzz]" as PostgreSQL writes and reads them.
std::string FormatDate(const Date& d);
std::string FormatDateTime(const DateTime& dt);
std::optional<Date> ParseDate(std::string_view s);
std::optional<DateTime> ParseDateTime(std::string_view s);
// Float formatted with up to 15 significant digits and no exponent, "." as decimal separator.
std::string FormatFloat(double v);

// Days since 1899-12-30 with the time as fraction: the arithmetic the station's clock checks use.
double ToSerial(const DateTime& dt);
DateTime FromSerial(double serial);

}  // namespace db
