/*
 * Rewrites :name parameters to numbered placeholders in one pass from left to right, and quotes
 * text that has to be written into a statement. At each position the scanner finds the end of the
 * piece starting there: a quoted part, a comment, a cast, a parameter or a single character.
 * Everything but a parameter is copied unchanged, so a colon inside a string or comment is left
 * alone.
 */
#include "platform/db/SqlText.h"

#include <cctype>

#include "platform/db/DataSet.h"

namespace db {
namespace {

// Bytes from 0x80 up count as name characters, which keeps UTF-8 letters whole within a name. The
// cast matters because isalnum must not be given a negative value.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80; }

// Returns the index just past a closing `quote`, honouring doubled quotes inside.
size_t SkipQuoted(std::string_view s, size_t i, char quote) {
  for (++i; i < s.size(); ++i) {
    if (s[i] != quote) continue;
    if (i + 1 < s.size() && s[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return s.size();
}

// $tag$ ... $tag$ bodies (PostgreSQL dollar quoting); returns npos when `i` does not start one.
size_t SkipDollarQuoted(std::string_view s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
  // A tag may be empty, as in $$, but may not start with a digit, so a placeholder such as $1 is
  // not taken for a quote.
  if (j >= s.size() || s[j] != '$' || (j > i + 1 && std::isdigit(static_cast<unsigned char>(s[i + 1])))) return std::string_view::npos;
  // The tag includes both dollar signs, so a body opened by $fn$ runs on past any $$ inside it.
  std::string_view tag = s.substr(i, j - i + 1);
  size_t end = s.find(tag, j + 1);
  return end == std::string_view::npos ? s.size() : end + tag.size();
}

}  // namespace

ParsedSql ParseSql(std::string_view s) {
  ParsedSql out;
  out.text.reserve(s.size() + 8);
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    size_t next = i + 1;
    if (c == '\'' || c == '"') {
      next = SkipQuoted(s, i, c);
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      next = s.find('\n', i);
      if (next == std::string_view::npos) next = s.size();
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      next = s.find("*/", i + 2);
      next = next == std::string_view::npos ? s.size() : next + 2;
    } else if (c == '$') {
      size_t end = SkipDollarQuoted(s, i);
      if (end != std::string_view::npos) next = end;
    } else if (c == ':') {
      if (i + 1 < s.size() && s[i + 1] == ':') {
        // Both colons are passed together; otherwise the second one in "x::int" would start a
        // parameter named int.
        next = i + 2;  // a cast
      } else if (i + 1 < s.size() && IsNameChar(s[i + 1])) {
        size_t j = i + 1;
        while (j < s.size() && IsNameChar(s[j])) ++j;
        std::string name(s.substr(i + 1, j - i - 1));
        size_t index = 0;
        while (index < out.names.size() && !SameName(out.names[index], name)) ++index;
        // A new name gets the next number and a known one keeps its own: ":a, :b, :a" becomes "$1,
        // $2, $1" with two names.
        if (index == out.names.size()) out.names.push_back(name);
        out.text += '$';
        out.text += std::to_string(index + 1);
        i = j;
        continue;
      }
    }
    out.text.append(s.substr(i, next - i));
    i = next;
  }
  return out;
}

std::string QuoteLiteral(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string QuoteIdentifier(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace db
