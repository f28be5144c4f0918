/*
 * Fetches single values from the database and works out small texts such as the workstation name.
 * Lookups that take a table or column name pass it through RequireName before it enters the SQL,
 * and hand back the first field of the first row through FirstValue. A call can also change data:
 * LeParametrosSessao deletes the rows it has read, and ProximoSequencial takes a number from a
 * sequence.
 */
#include "module/U_RotinasGlobais.h"

#include <unistd.h>

#include <QRegularExpression>
#include <QString>
#include <cctype>
#include <cstdlib>

#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

namespace {

constexpr const char* kDataBase = "Data_Base";

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Goes through QString so that accented letters change too: "são" gives "SÃO", which a byte by
// byte conversion of UTF-8 would miss.
std::string Upper(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }

// Table and column names come from the calling code; anything but a (qualified) identifier, or
// one wrapped in a one-argument function such as upper(ESTACAO), is refused rather than written
// into the statement.
const std::string& RequireName(const std::string& name) {
  static const QRegularExpression kNome(R"(^[A-Za-z_][A-Za-z0-9_.$]*(\([A-Za-z_][A-Za-z0-9_.$]*\))?$)");
  if (!kNome.match(QString::fromStdString(name)).hasMatch()) throw db::Error("Nome inválido: " + name);
  return name;
}

// No row gives a default-constructed Value instead of an error, so callers need no Eof test of
// their own.
db::Value FirstValue(db::Query& q) {
  q.Open();
  return q.Eof() ? db::Value() : q.Field(0);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string LeParametrosSessao() {
  db::Query q(kDataBase, "select name, c_value from orvex.orvex_session where name like '*BDE*%' order by n_value");
  q.Open();
  std::string out;
  for (; !q.Eof(); q.Next()) {
    QString name = QString::fromStdString(q.FieldByName("name").AsString());
    name.remove("*BDE*", Qt::CaseSensitive);
    out += name.toStdString() + "=" + q.FieldByName("c_value").AsString() + "\n";
  }
  // Deleted only after the loop has read everything; if the reading throws, the rows stay for the
  // next call.
  db::Query(kDataBase, "delete from orvex.orvex_session where name like '*BDE*%'").ExecSQL();
  return out;
}

db::DateTime DataHoraServidor() {
  db::Query q(kDataBase, "select " + db::CurrentDialect().ServerNow() + " as Data" + db::CurrentDialect().FromDual());
  q.Open();
  return q.FieldByName("Data").AsDateTime();
}

int EmpresaAtual() {
  db::Query q(kDataBase, "select orvex.pkg_orvex__get_empresa() as EMPRESA from dual");
  q.Open();
  return static_cast<int>(q.FieldByName("EMPRESA").AsInteger());
}

int64_t ProximoSequencial(const std::string& nome) {
  const std::string trimmed = Trim(nome);
  try {
    db::Query q(kDataBase, "select " + db::CurrentDialect().SequenceNextValue("nome") + " as SEQUENCIAL");
    q.Bind("nome", trimmed).Open();
    return q.FieldByName("SEQUENCIAL").AsInteger();
  } catch (const db::Error&) {
    throw db::Error("Sequence " + trimmed + " não existe!");
  }
}

db::Value ValorConfig(const std::string& coluna) {
  db::Query q(kDataBase, "SELECT " + RequireName(coluna) + " FROM ORVEX.CONFIG_ORVEX");
  return FirstValue(q);
}

db::Value BuscaValor(const std::string& tabela, const std::string& campo, const std::string& chave, const db::Value& valor,
                     const std::string& condicao) {
  db::Query q(kDataBase, "SELECT " + RequireName(campo) + " FROM " + RequireName(tabela) + " WHERE " + RequireName(chave) + " = :1");
  // The parentheses keep an OR inside the condition from bypassing the key comparison.
  if (!condicao.empty()) q.Add("AND (" + condicao + ")");  // the caller's own condition, as written in code
  q.Bind("1", valor.AsString());
  return FirstValue(q);
}

std::string NomeEmpresa(int64_t codigo) {
  if (codigo <= 0) return "<Todas>";
  db::Query q(kDataBase, "select razao_social from orvex_fis.empresa where codigo_empresa = :codigo");
  q.Bind("codigo", codigo);
  return Upper(FirstValue(q).AsString());
}

namespace module {
std::string NomeComputador() {
  // The zeroed buffer and the length one short of it leave a terminating zero even when the name
  // is cut.
  char buf[256] = {0};
  gethostname(buf, sizeof buf - 1);
  return std::string(buf).substr(0, 15);
}
}  // namespace module

std::string NomeTerminal() {
  const char* env = std::getenv("ClientName");
  const std::string raw = env ? env : "";
  const std::string trimmed = Trim(raw);
  // Length is counted in characters, not bytes: "PC1" has three and gives way to the computer
  // name, while "PC12" is kept.
  const bool useComputer = trimmed.empty() || trimmed == "Console" || trimmed == "MS Sans Serif" ||
                           QString::fromStdString(trimmed).size() < 4 || raw.find('?') != std::string::npos ||
                           QString::fromStdString(raw).contains(QChar(0xFF));
  return Upper(useComputer ? module::NomeComputador() : raw);
}

// Two digits make a byte and two bytes a character: "41004200" becomes 41 00 42 00 and then "AB".
// A lone last digit or byte is dropped.
std::string HexParaTexto(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) break;  // keep what was converted
    bytes += static_cast<char>(hi * 16 + lo);
  }
  // UTF-16 little-endian, whole characters only.
  std::u16string text;
  // The low byte comes first. The unsigned casts stop sign extension: E9 00 must give 0x00E9, not
  // 0xFFE9.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  return QString::fromStdU16String(text).toStdString();
}

void MarcaUsoLayout(const std::string& conexao, int64_t idLayout) {
  db::Query q(conexao, "select orvex_ven.pkg_layout_exp__setar_data_utilizacao(:id_layout_exp)");
  q.Bind("ID_LAYOUT_EXP", idLayout).Open();
}
