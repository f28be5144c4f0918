#include "platform/db/Dialect.h"

#include <cctype>

#include "platform/db/SqlText.h"

namespace db {
namespace {

std::string Lower(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string PostgresDialect::SequenceNextValueOf(std::string_view sequence) const { return "nextval('" + std::string(sequence) + "')"; }

std::string PostgresDialect::SequenceNextValue(std::string_view param) const {
  return "nextval(lower(trim(:" + std::string(param) + "))::regclass)";
}

std::string PostgresDialect::Routine(std::string_view schema, std::string_view package, std::string_view routine) const {
  return Lower(schema) + "." + Lower(package) + "__" + Lower(routine);
}

std::string PostgresDialect::CallProcedure(std::string_view routine, std::string_view args) const {
  return "CALL " + std::string(routine) + "(" + std::string(args) + ")";
}

std::string PostgresDialect::FormatNumberBr(std::string_view expr, std::string_view mask) const {
  // to_char's D and G follow lc_numeric; the sessions run with C, so swap the marks explicitly.
  std::string pgMask;
  for (char c : mask) pgMask += c == '.' ? 'D' : c == ',' ? 'G' : c;
  return "translate(to_char(" + std::string(expr) + ", " + QuoteLiteral(pgMask) + "), '.,', ',.')";
}

std::string PostgresDialect::FormatDate(std::string_view expr, std::string_view mask) const {
  // The masks are shared with Oracle ("dd/mm/yyyy hh24:mi:ss"); their case stays, as it picks the
  // case of month and day names. Oracle's "RR" years have no to_char form here: "RRRR" is "YYYY",
  // "RR" is "YY". Text in double quotes is printed as written.
  std::string m;
  bool quoted = false;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == 'R' || c == 'r') && i + 1 < mask.size() && (mask[i + 1] == 'R' || mask[i + 1] == 'r')) {
      const bool four = i + 3 < mask.size() && (mask[i + 2] == 'R' || mask[i + 2] == 'r') && (mask[i + 3] == 'R' || mask[i + 3] == 'r');
      m += four ? "YYYY" : "YY";
      i += four ? 3 : 1;
      continue;
    }
    m += c;
  }
  return "to_char(" + std::string(expr) + ", " + QuoteLiteral(m) + ")";
}

const Dialect& CurrentDialect() {
  static const PostgresDialect d;
  return d;
}

std::string PostgresDialect::LikeText(std::string_view value) const {
  std::string out;
  for (char c : value) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace db
