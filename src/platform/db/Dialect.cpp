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
  std::string m = Lower(mask);
  // Oracle's "mi" (minutes) is PostgreSQL's "mi" too; "hh24", "dd", "mm", "yyyy" are shared.
  return "to_char(" + std::string(expr) + ", " + QuoteLiteral(m) + ")";
}

const Dialect& CurrentDialect() {
  static const PostgresDialect d;
  return d;
}

}  // namespace db
