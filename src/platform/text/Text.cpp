/*
 * Stateless helpers over UTF-8 text, each returning a new string. Trimming, digit filtering and
 * argument filling work byte by byte, which cannot split a character because every byte of a
 * multi-byte sequence is 0x80 or above. Upper case and translation go through Qt, and ValidUtf8
 * walks its input one sequence at a time.
 */
#include "platform/text/Text.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <limits>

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

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when there is none.
size_t SequenceLength(std::string_view s) {
  // Reads the first byte unchecked, so `s` must not be empty; the loop in ValidUtf8 ensures it.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    // E0 A0 80 is U+0800, the first character that needs three bytes; a lower second byte would be
    // overlong.
    if (lead == 0xE0) low = 0xA0;
    // ED A0 80 would be U+D800, the first surrogate.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size test comes first and keeps byte(1) inside the text.
  if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

}  // namespace

std::string ValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const size_t n = SequenceLength(s);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Skips one byte only, so what follows is judged afresh: E1 41 becomes U+FFFD and "A", while
      // a three-byte character cut to two bytes gives two U+FFFD.
      s.remove_prefix(1);
    } else {
      out.append(s.substr(0, n));
      s.remove_prefix(n);
    }
  }
  return out;
}

std::string Translate(const char* context, const char* source, const char* disambiguation, int64_t n) {
  // Qt takes an int: larger counts are capped rather than wrapped to a negative, and -1 (no count)
  // passes unchanged.
  const int count = static_cast<int>(std::min<int64_t>(n, std::numeric_limits<int>::max()));
  return QCoreApplication::translate(context, source, disambiguation, count).toStdString();
}

std::string FillArgs(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // For a `next` below '1' this wraps to a huge number, but the range test below rejects it
    // first. A placeholder without an argument stays as written: "%1 de %3" with two arguments
    // keeps its "%3".
    const size_t n = static_cast<size_t>(next - '1');
    if (pattern[i] == '%' && next >= '1' && next <= '9' && n < args.size()) {
      out += *(args.begin() + n);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace text
