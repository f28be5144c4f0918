#include "traceability/FMXUtils.h"

#include <cctype>
#include <stdexcept>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  throw std::invalid_argument(std::string("not a hexadecimal digit: ") + c);
}

// Checks only the first four characters; a cut-off escape gives false and is copied as plain text.
bool IsHex4(std::string_view s) {
  if (s.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Codes from 0x80 up take two bytes: 0xE7 becomes 0xC3 0xA7.
void AppendLatin1(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string TrimTexto(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

std::string TFMXUtils::HexToString(std::string_view H) {
  std::string out;
  // An unpaired last digit is ignored: "41F" gives "A".
  for (size_t i = 0; i + 1 < H.size(); i += 2) AppendLatin1(out, static_cast<unsigned char>(HexDigit(H[i]) * 16 + HexDigit(H[i + 1])));
  return out;
}

std::string TFMXUtils::ReplaceHexToString(std::string_view H) {
  std::string out;
  out.reserve(H.size());
  for (size_t i = 0; i < H.size();) {
    // Consuming both backslashes together keeps the second from starting an escape.
    if (H[i] == '\\' && i + 1 < H.size() && H[i + 1] == '\\') {
      out += "\\\\";
      i += 2;
      continue;
    }
    // The prefix test must come first: it ensures i + 2 is within range for substr.
    if (H.substr(i, 2) == "\\u" && IsHex4(H.substr(i + 2))) {
      // Of the two characters of the pair conversion the first (the high byte) is dropped.
      const auto low = static_cast<unsigned char>(HexDigit(H[i + 4]) * 16 + HexDigit(H[i + 5]));
      if (low < 0x20 || low == '"' || low == '\\')
        out.append(H.substr(i, 6));  // would break the JSON text it sits in
      else
        out += HexToString(H.substr(i + 4, 2));
      i += 6;
      continue;
    }
    out += H[i++];
  }
  return out;
}
