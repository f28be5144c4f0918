#include "traceability/UnicodeEscapes.h"

#include <cctype>
#include <stdexcept>

namespace traceability {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  throw std::invalid_argument(std::string("not a hexadecimal digit: ") + c);
}

bool IsHex4(std::string_view s) {
  if (s.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Codes from 0x80 up take two UTF-8 bytes: the top two bits go in the lead byte, the low six in
// the next. 0xE7 gives 0xC3 0xA7.
void AppendLatin1(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string HexToLatin1(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    AppendLatin1(out, static_cast<unsigned char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])));
  return out;
}

std::string ReplaceUnicodeEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Both backslashes are consumed together; otherwise the second one could be taken as the start
    // of an escape when "u" and four hex digits follow it.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += "\\\\";
      i += 2;
      continue;
    }
    if (text.substr(i, 2) == "\\u" && IsHex4(text.substr(i + 2))) {
      // Of the two characters of the pair conversion the first (the high byte) is dropped.
      const auto low = static_cast<unsigned char>(HexDigit(text[i + 4]) * 16 + HexDigit(text[i + 5]));
      if (low < 0x20 || low == '"' || low == '\\')
        out.append(text.substr(i, 6));  // would break the JSON text it sits in
      else
        out += HexToLatin1(text.substr(i + 4, 2));
      i += 6;
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace traceability
