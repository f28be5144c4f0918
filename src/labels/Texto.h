#pragma once
// Text helpers of the label units: trimming as the plant's programs trim (every character up to
// the blank), upper case by the locale's rules.
#include <QString>
#include <string>
#include <string_view>

namespace labels {

inline std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

inline bool Blank(std::string_view s) { return Trim(s).empty(); }

inline std::string Upper(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

}  // namespace labels
