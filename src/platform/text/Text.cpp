#include "platform/text/Text.h"

#include <QString>

namespace text {

std::string Trim(std::string_view s) {
  size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return std::string(s.substr(begin, end - begin));
}

std::string ToUpper(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString(); }

std::string DigitsOnly(std::string_view s) {
  std::string digits;
  for (char c : s)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

}  // namespace text
