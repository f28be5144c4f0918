#pragma once
// The few things that differ between the plant's SQL dialects. Only PostgreSQL is built;
// statements outside these use SQL both accept (ANSI joins, COALESCE, CASE, ||, ROUND, ...).
#include <string>
#include <string_view>

namespace db {

class Dialect {
 public:
  virtual ~Dialect() = default;
  // " FROM dual" or nothing: one-row selects of expressions.
  virtual std::string FromDual() const = 0;
  // The server's current date and time, seconds precision (Oracle SYSDATE).
  virtual std::string ServerNow() const = 0;
  // Next value of the sequence whose name is bound as the parameter `param` (no name in the text).
  virtual std::string SequenceNextValue(std::string_view param) const = 0;
  // Next value of a sequence named in the statement itself.
  virtual std::string SequenceNextValueOf(std::string_view sequence) const = 0;
  // A package routine "schema.package.routine" as callable here.
  virtual std::string Routine(std::string_view schema, std::string_view package, std::string_view routine) const = 0;
  // A procedure call statement with the argument text given ("CALL x(...)" / "BEGIN x(...); END;").
  virtual std::string CallProcedure(std::string_view routine, std::string_view args) const = 0;
  // Number text with decimal comma and dot grouping, as label layouts print numbers.
  virtual std::string FormatNumberBr(std::string_view expr, std::string_view mask) const = 0;
  // A date or date-time expression as text in an Oracle-style mask ("dd/mm/yyyy", "hh24:mi:ss").
  virtual std::string FormatDate(std::string_view expr, std::string_view mask) const = 0;
  // The login name of the session (Oracle USER), whatever role is set.
  virtual std::string SessionUser() const { return "USER"; }
  // `value` as part of a LIKE pattern without an ESCAPE clause, matched character for character
  // except for its own % and _ (Oracle has no default escape character).
  virtual std::string LikeText(std::string_view value) const { return std::string(value); }
};

class PostgresDialect final : public Dialect {
 public:
  std::string FromDual() const override { return ""; }
  std::string ServerNow() const override { return "LOCALTIMESTAMP(0)"; }
  std::string SequenceNextValue(std::string_view param) const override;
  std::string SequenceNextValueOf(std::string_view sequence) const override;
  std::string Routine(std::string_view schema, std::string_view package, std::string_view routine) const override;
  std::string CallProcedure(std::string_view routine, std::string_view args) const override;
  std::string FormatNumberBr(std::string_view expr, std::string_view mask) const override;
  std::string FormatDate(std::string_view expr, std::string_view mask) const override;
  std::string SessionUser() const override { return "SESSION_USER"; }
  std::string LikeText(std::string_view value) const override;  // backslash is LIKE's default escape here
};

const Dialect& CurrentDialect();

}  // namespace db
