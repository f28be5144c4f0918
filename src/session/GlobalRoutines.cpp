/*
 * Small lookups in the database and on the host computer. The database routines build a statement,
 * run it on the caller's connection and convert what comes back. Table and column names cannot be
 * bound, so the generic lookups pass them through RequireName before joining them in, while values
 * go through Bind. FirstValue turns an empty result into a null value.
 */
#include "session/GlobalRoutines.h"

#include <unistd.h>

#include <QRegularExpression>
#include <QString>
#include <cstdlib>

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/text/Text.h"

namespace session {
namespace {

// Table and column names come from the calling code; anything but a (qualified) identifier, or
// one wrapped in a one-argument function such as upper(ESTACAO), is refused rather than written
// into the statement.
const std::string& RequireName(const std::string& name) {
  // Accepts "orvex.empresa" and "upper(ESTACAO)"; refuses "a b", "f(a, b)" and an empty name.
  // Static, so the pattern is built once.
  static const QRegularExpression kName(R"(^[A-Za-z_][A-Za-z0-9_.$]*(\([A-Za-z_][A-Za-z0-9_.$]*\))?$)");
  if (!kName.match(QString::fromStdString(name)).hasMatch()) throw db::Error("Nome inválido: " + name);
  return name;
}

// The one column of the statement's first row, as it is; null when there is no row.
db::Value FirstValue(db::Query& q, const std::string& column) {
  const std::optional<db::Row> row = q.All().First();
  return row ? row->Field(column) : db::Value();
}

// The digit's value, or -1 for any other character, which ends the conversion in HexToText.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ReadSessionParameters(db::Connection& db) {
  db::Query q(db, "select name, c_value from orvex.orvex_session where name like '*BDE*%' order by n_value");
  std::string out;
  for (const db::Row& row : q.All()) {
    QString name = QString::fromStdString(row.Get<std::string>("name"));
    // Takes the marker out wherever it stands in the name: "*BDE*USER" with the value "x" becomes
    // the line "USER=x".
    name.remove("*BDE*", Qt::CaseSensitive);
    // A parameter the host left without a value is handed on empty.
    out += name.toStdString() + "=" + row.Optional<std::string>("c_value").value_or("") + "\n";
  }
  // Uses the same name pattern as the select, so both must change together. The rows are a
  // one-time hand-over: a second call finds only what was written since.
  db::Query(db, "delete from orvex.orvex_session where name like '*BDE*%'").ExecSQL();
  return out;
}

db::DateTime ServerDateTime(db::Connection& db) {
  db::Query q(db, "select " + db::CurrentDialect().ServerNow() + " as Data" + db::CurrentDialect().FromDual());
  return q.One().Get<db::DateTime>("Data");
}

int CurrentCompany(db::Connection& db) {
  db::Query q(db, "select orvex.pkg_orvex__get_empresa() as EMPRESA from dual");
  return q.One().Get<int>("EMPRESA");
}

int64_t NextSequenceValue(db::Connection& db, const std::string& sequence) {
  const std::string trimmed = text::Trim(sequence);
  try {
    // The sequence name travels as a bound value, not as part of the statement, so it needs no
    // RequireName.
    db::Query q(db, "select " + db::CurrentDialect().SequenceNextValue("nome") + " as SEQUENCIAL");
    return q.Bind("nome", trimmed).One().Get<int64_t>("SEQUENCIAL");
  } catch (const db::Error&) {
    throw db::Error("Sequence " + trimmed + " não existe!");
  }
}

db::Value ConfigValue(db::Connection& db, const std::string& column) {
  // The alias gives the result a fixed name even when `column` is a call such as upper(X).
  db::Query q(db, "SELECT " + RequireName(column) + " AS valor FROM ORVEX.CONFIG_ORVEX");
  return FirstValue(q, "valor");
}

db::Value LookupValue(db::Connection& db, const std::string& table, const std::string& column, const std::string& key,
                      const db::Value& value, const std::string& condition) {
  db::Query q(db, "SELECT " + RequireName(column) + " AS valor FROM " + RequireName(table) + " WHERE " + RequireName(key) + " = :1");
  // The parentheses keep an OR inside the condition from escaping the key test: "A = 1 OR B = 2"
  // still applies only to rows with the key. This text does not pass through RequireName.
  if (!condition.empty()) q.Add("AND (" + condition + ")");  // the caller's own condition, as written in code
  // Bound as text, whatever type the value has.
  q.Bind("1", value.AsString());
  return FirstValue(q, "valor");
}

std::string CompanyName(db::Connection& db, int64_t code) {
  if (code <= 0) return "<Todas>";
  db::Query q(db, "select razao_social from orvex_fis.empresa where codigo_empresa = :codigo");
  q.Bind("codigo", code);
  return text::ToUpper(FirstValue(q, "razao_social").AsString());
}

std::string ComputerName() {
  // gethostname may leave a cut name without its ending null; the zeroed buffer with its last byte
  // held back supplies one.
  char buf[256] = {0};
  gethostname(buf, sizeof buf - 1);
  return std::string(buf).substr(0, 15);
}

std::string WorkstationName() {
  const char* env = std::getenv("ClientName");
  const std::string raw = env ? env : "";
  const std::string trimmed = text::Trim(raw);
  // Falls back to the computer's name when the client's is blank, a listed placeholder, shorter
  // than four characters, or holds '?' or U+00FF. Length is counted on the QString because
  // accented letters take two bytes: "ção" is three characters but five bytes. The placeholders
  // are compared case-sensitively. An accepted name is returned untrimmed.
  const bool useComputer = trimmed.empty() || trimmed == "Console" || trimmed == "MS Sans Serif" ||
                           QString::fromStdString(trimmed).size() < 4 || raw.find('?') != std::string::npos ||
                           QString::fromStdString(raw).contains(QChar(0xFF));
  return text::ToUpper(useComputer ? ComputerName() : raw);
}

std::string HexToText(const std::string& hex) {
  std::string bytes;
  // Two digits make a byte and two bytes a character: "41004200" gives 41 00 42 00, then "AB". An
  // odd last digit is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) break;  // keep what was converted
    bytes += static_cast<char>(hi * 16 + lo);
  }
  // UTF-16 little-endian, whole characters only.
  std::u16string chars;
  // Low byte first, so E7 00 is U+00E7; the unsigned casts keep E7 from sign-extending into the
  // high byte. A single byte left over is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    chars += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  return QString::fromStdU16String(chars).toStdString();
}

void MarkLayoutUsed(db::Connection& db, int64_t idLayout) {
  // The function does its work when the select runs, so the query is opened although its result is
  // not read.
  db::Query q(db, "select orvex_ven.pkg_layout_exp__setar_data_utilizacao(:id_layout_exp)");
  q.Bind("ID_LAYOUT_EXP", idLayout).Open();
}

}  // namespace session
