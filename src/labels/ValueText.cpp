#include "labels/ValueText.h"

#include <cstdio>

namespace labels {
namespace {

std::string DateText(const db::Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buf;
}

// The exact digits of a numeric column without the zeros the server pads its scale with.
std::string DecimalText(std::string digits) {
  if (digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return digits == "-0" ? "0" : digits;
}

}  // namespace

std::string ValueText(const db::Value& value) {
  switch (value.kind()) {
    case db::Value::Kind::Date:
      return DateText(value.AsDate());
    case db::Value::Kind::DateTime: {
      const db::DateTime dt = value.AsDateTime();
      if (dt.hour == 0 && dt.minute == 0 && dt.second == 0 && dt.millisecond == 0) return DateText(dt.date);
      char time[16];
      std::snprintf(time, sizeof time, " %02d:%02d:%02d", dt.hour, dt.minute, dt.second);
      return DateText(dt.date) + time;
    }
    case db::Value::Kind::Decimal:
      return DecimalText(value.AsString());
    default:
      return value.AsString();  // null "", integers and floats in their shortest form, texts as they are
  }
}

}  // namespace labels
