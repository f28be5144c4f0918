#pragma once
// The ":name" parameter scanner. Parameters are found outside string literals, quoted identifiers,
// comments and "::" casts; a name used twice is one parameter. The text is rewritten with $n.
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct ParsedSql {
  std::string text;                // with $1..$n in place of the :names
  std::vector<std::string> names;  // in order of first use; $k is names[k-1]
};

ParsedSql ParseSql(std::string_view sql);

// Quoting for the rare places where a name or literal from data must be written into a text.
std::string QuoteLiteral(std::string_view s);     // 'it''s'
std::string QuoteIdentifier(std::string_view s);  // "a""b"

}  // namespace db
