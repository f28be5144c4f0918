/*
 * Answers small lookups for label printing: one column of a table row, the current company, the
 * station's terminal name, and hex digits decoded to text; it also records that a layout was used.
 * The database functions each open their own query on the connection named by conexao and share no
 * state. Stored routines are run through a SELECT, with the dialect supplying the routine's
 * spelling and the FROM clause.
 */
#include "labels/LabelLookups.h"

#include <unistd.h>

#include <QString>
#include <climits>
#include <cstdlib>

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

namespace labels {
namespace {

constexpr size_t kComputerNameMax = 15;  // the Windows limit the plant's station names keep

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string ComputerName() {
  char buf[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return std::string(buf).substr(0, kComputerNameMax);
}

}  // namespace

// Only valor is bound, and as text; the names and condicao become part of the SQL itself. With
// several matches the first row returned wins.
db::Value BuscaValor(const std::string& conexao, const std::string& tabela, const std::string& campo, const std::string& chave,
                     const db::Value& valor, const std::string& condicao) {
  db::Query q(conexao, "SELECT " + campo + " FROM " + tabela + " WHERE " + chave + " = :1");
  // The brackets keep an OR inside condicao from widening the key match.
  if (!condicao.empty()) q.Add("AND (" + condicao + ")");
  q.Bind("1", valor.AsString());
  q.Open();
  return q.IsEmpty() ? db::Value() : q.Field(0);
}

void MarcaUsoLayout(const std::string& conexao, int64_t idLayout) {
  const std::string routine = db::CurrentDialect().Routine("orvex_ven", "pkg_layout_exp", "setar_data_utilizacao");
  db::Query q(conexao, "SELECT " + routine + "(:id_layout_exp) AS ok" + db::CurrentDialect().FromDual());
  // Opening the query is what runs the routine; its result is not read.
  q.Bind("ID_LAYOUT_EXP", idLayout).Open();
}

std::string NomeTerminal() {
  const char* env = std::getenv("ClientName");
  const QString raw = QString::fromUtf8(env ? env : "");
  const QString trimmed = raw.trimmed();
  const bool useComputer = trimmed.isEmpty() || trimmed == "Console" || trimmed == "MS Sans Serif" || trimmed.size() < 4 ||
                           raw.contains('?') || raw.contains(QChar(0xFF));
  return (useComputer ? QString::fromStdString(ComputerName()) : raw).toUpper().toStdString();
}

int EmpresaAtual(const std::string& conexao) {
  const std::string routine = db::CurrentDialect().Routine("orvex", "pkg_orvex", "get_empresa");
  db::Query q(conexao, "select " + routine + "() EMPRESA" + db::CurrentDialect().FromDual());
  q.Open();
  return static_cast<int>(q.FieldByName("EMPRESA").AsInteger());
}

// Reads two hex digits per byte, low byte first: "4100" gives 0x41, then 0x00, so U+0041, "A".
// Decoding stops at the first non-hex pair, and an odd last digit or a byte without its partner is
// dropped.
std::string HexParaTexto(const std::string& hex) {
  std::u16string text;
  int pending = -1;  // low byte of a code unit waiting for its high byte
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    const int byte = hi * 16 + lo;
    if (pending < 0) {
      pending = byte;
    } else {
      text += static_cast<char16_t>(pending | byte << 8);
      pending = -1;
    }
  }
  return QString::fromStdU16String(text).toStdString();
}

}  // namespace labels
