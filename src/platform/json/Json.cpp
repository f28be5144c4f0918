/*
 * Turns values into JSON text of a fixed form and reads JSON back. Writer builds the text from
 * left to right, with Put placing the commas; keys and strings pass through Quote and
 * AppendEscaped, and reals are rounded by FormatReal before they are quoted. Writer::Write walks a
 * parsed value recursively through those same calls. Unparsable text is reported as nullopt, and
 * AsText and MemberText give parsed values back as text.
 */
#include "platform/json/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace json {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendUnicodeEscape(std::string& out, unsigned unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

bool WrittenAsIs(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '_':
    case '@':
      return true;
    default:
      return false;
  }
}

// Next code point of UTF-8 text; a byte that starts no valid sequence stands for itself (Latin-1).
unsigned NextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // The leading bits of the first byte give the length; 0 marks a byte that cannot start a
  // sequence.
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len > 1 && i + len <= s.size()) {
    // Keeps the payload bits of the first byte. For C3 A9 that is 3, and the loop then makes (3 <<
    // 6) | 0x29 = 0xE9.
    unsigned cp = b0 & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len && ok; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (ok) {
      i += len;
      return cp;
    }
  }
  // Only one byte is consumed, so the bytes after a broken or cut-off sequence are decoded on
  // their own.
  ++i;
  return b0;
}

void AppendEscaped(std::string& out, std::string_view s) {
  unsigned previous = 0;
  for (size_t i = 0; i < s.size();) {
    const unsigned cp = NextCodePoint(s, i);
    switch (cp) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += previous == '<' ? "\\/" : "/";
        break;
      default:
        if (cp < 0x80 && WrittenAsIs(static_cast<unsigned char>(cp))) {
          out += static_cast<char>(cp);
        } else if (cp > 0xFFFF) {  // UTF-16 surrogate pair, as the service's peers count characters
          const unsigned v = cp - 0x10000;
          AppendUnicodeEscape(out, 0xD800 + (v >> 10));
          AppendUnicodeEscape(out, 0xDC00 + (v & 0x3FF));
        } else {
          AppendUnicodeEscape(out, cp);
        }
    }
    previous = cp;
  }
}

}  // namespace

// Appends `text` after a separator when one is due; `valueDone` says whether a value ended here.
Writer& Writer::Put(std::string_view text, bool separate, bool valueDone) {
  // One flag serves any depth: an opener or a key clears it, a finished value or a closer sets it.
  // In {"a":1,"b":2} the only comma is thus added before "b". Closers pass separate as false, so
  // no comma lands in front of them.
  if (separate && needComma_) text_ += ',';
  text_ += text;
  needComma_ = valueDone;
  return *this;
}

Writer& Writer::BeginObject() { return Put("{", true, false); }
Writer& Writer::EndObject() { return Put("}", false, true); }
Writer& Writer::BeginArray() { return Put("[", true, false); }
Writer& Writer::EndArray() { return Put("]", false, true); }
Writer& Writer::Key(std::string_view name) { return Put(Quote(name) + ":", true, false); }
Writer& Writer::String(std::string_view s) { return Put(Quote(s), true, true); }
Writer& Writer::Integer(int64_t v) { return Put(std::to_string(v), true, true); }
// String adds the quotes; digits, point and minus sign pass its escaping unchanged.
Writer& Writer::Real(double v) { return String(FormatReal(v)); }
Writer& Writer::Boolean(bool v) { return Put(v ? "true" : "false", true, true); }
Writer& Writer::Null() { return Put("null", true, true); }

Writer& Writer::Write(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object:
      BeginObject();
      for (const auto& [k, member] : v.items()) Key(k).Write(member);
      return EndObject();
    case Value::value_t::array:
      BeginArray();
      for (const auto& item : v) Write(item);
      return EndArray();
    case Value::value_t::string:
      return String(v.get_ref<const std::string&>());
    case Value::value_t::boolean:
      return Boolean(v.get<bool>());
    case Value::value_t::number_integer:
      return Integer(v.get<int64_t>());
    // Handled apart from signed integers so that values above the int64_t maximum keep their
    // digits.
    case Value::value_t::number_unsigned:
      return Put(std::to_string(v.get<uint64_t>()), true, true);
    case Value::value_t::number_float:
      return Real(v.get<double>());
    default:
      return Null();
  }
}

std::string Write(const Value& v) { return Writer().Write(v).Text(); }

std::string Quote(std::string_view s) {
  std::string out = "\"";
  AppendEscaped(out, s);
  return out + '"';
}

std::string FormatReal(double v) {
  // JSON has no number for NaN or infinity, so both are written as zero.
  if (!std::isfinite(v)) return "0.00";
  // Round on the 17-digit decimal form, halves away from zero, so 0.125 gives 0.13 as a person
  // reading the stored value expects, not the binary neighbour's 0.12.
  char buf[40];
  // Precision 16 means 17 significant digits: 0.125 becomes 1.2500000000000000e-01.
  const auto written = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 16);
  *written.ptr = '\0';  // the decimal point whatever the process locale
  std::string digits;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int point = std::atoi(std::strchr(buf, 'e') + 1) + 1;  // digits before the decimal point
  // Puts a zero before the decimal point: 0.125 arrives with point 0 and digits 125..., and leaves
  // with point 1 and digits 0125...
  if (point <= 0) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  const size_t keep = static_cast<size_t>(point) + 2;
  // Makes sure digits[keep], which decides the rounding, exists: 1e20 has 17 digits here but needs
  // index 23.
  if (digits.size() <= keep) digits.append(keep + 1 - digits.size(), '0');
  const bool roundUp = digits[keep] >= '5';
  digits.resize(keep);
  // The carry runs left through the nines. For 999.999 all five kept digits turn to 0, a 1 goes in
  // front and point grows to 4, giving 1000.00.
  for (size_t i = keep; roundUp && i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
      if (i == 0) {
        digits.insert(0, 1, '1');
        ++point;
      }
    } else {
      ++digits[i];
      break;
    }
  }
  std::string whole = digits.substr(0, static_cast<size_t>(point));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  const std::string text = whole + "." + digits.substr(static_cast<size_t>(point), 2);
  // A value such as -0.001 rounds to 0.00 and drops its minus sign.
  return std::signbit(v) && text != "0.00" ? "-" + text : text;
}

std::optional<Value> Parse(std::string_view text) {
  // The last argument turns parse exceptions off; bad text then yields a discarded value.
  Value v = Value::parse(text, nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

std::optional<Value> ParseObject(std::string_view text) {
  auto v = Parse(text);
  if (!v || !v->is_object()) return std::nullopt;
  return v;
}

// Strings come back without quotes, so the string "null" and a JSON null read the same. Objects
// and arrays are written anew, not copied from the parsed text.
std::string AsText(const Value& v) {
  switch (v.type()) {
    case Value::value_t::string:
      return v.get<std::string>();
    case Value::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case Value::value_t::number_integer:
      return std::to_string(v.get<int64_t>());
    case Value::value_t::number_unsigned:
      return std::to_string(v.get<uint64_t>());
    case Value::value_t::number_float:
      return Quote(FormatReal(v.get<double>()));
    case Value::value_t::null:
      return "null";
    default:
      return Write(v);
  }
}

// A member that holds null gives the text null; nullopt means that the member is absent or the
// value is no object.
std::optional<std::string> MemberText(const Value& object, std::string_view name) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  return AsText(*it);
}

}  // namespace json
