/*
 * Reads a company's CNPJ and the user, password and URL of an integrated API from the database,
 * then splits the URL into host and port. Both constructors pick their connection through
 * ConexaoDoModo and run Carrega once; the setters change fields only and read nothing again. The
 * name and the connection object exclude each other, so setting one clears the other.
 */
#include "traceability/UFMXAutenticacao.h"

#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "traceability/FMXUtils.h"

namespace {

// Keeps what is left after dropping the separators: "11.222.333/0001-44" becomes "11222333000144".
std::string SemPontuacao(std::string cgc) {
  std::string out;
  for (char c : cgc)
    if (c != '/' && c != '-' && c != '.') out += c;
  return out;
}

}  // namespace

db::Connection& ConexaoDoModo(const std::string& dbName, db::Connection* connection) {
  if (!dbName.empty()) return db::Session::Default().Get(dbName);
  if (connection) return *connection;
  throw db::Error("Banco de dados da integração não informado");
}

TFMXAutenticacao::TFMXAutenticacao(const std::string& ADBNAME, int ACodigoEmpresa, const std::string& ANomeAPI, int AIDAPI) {
  Carrega(ConexaoDoModo(ADBNAME, nullptr), ACodigoEmpresa, ANomeAPI, AIDAPI);
  FDBNAME = ADBNAME;
}

TFMXAutenticacao::TFMXAutenticacao(db::Connection* ASQLConnection, int ACodigoEmpresa, const std::string& ANomeAPI, int AIDAPI) {
  Carrega(ConexaoDoModo({}, ASQLConnection), ACodigoEmpresa, ANomeAPI, AIDAPI);
  FSQLConnection = ASQLConnection;
  FIsDBX = true;
}

void TFMXAutenticacao::Carrega(db::Connection& conexao, int ACodigoEmpresa, const std::string& ANomeAPI, int AIDAPI) {
  db::Query q(conexao, "SELECT /*FMXAUTENTICACAO*/ CGC FROM ORVEX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  q.Bind("CODIGO_EMPRESA", ACodigoEmpresa).Open();
  // Taken before SetSQL, because the same query object is given a new statement next.
  FCNPJ = SemPontuacao(q.FieldByName("CGC").AsString());

  // By name when no id is given, else by id; the name is compared upper-cased on the column side.
  q.SetSQL(
      "SELECT /*FMXAUTENTICACAO*/ USUARIO, SENHA, URL FROM ORVEX_MAT.INTEGRACAO_API"
      " WHERE UPPER(NOME) = :NOME AND :ID_INTEGRACAO_API = 0"
      " UNION"
      " SELECT USUARIO, SENHA, URL FROM ORVEX_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
  q.Bind("NOME", ANomeAPI).Bind("ID_INTEGRACAO_API", AIDAPI).Open();
  FEMAIL = q.FieldByName("USUARIO").AsString();
  FSENHA = q.FieldByName("SENHA").AsString();
  const std::string url = q.FieldByName("URL").AsString();
  // A blank URL ends construction with an exception, so a constructed object starts with a base
  // URL.
  if (TrimTexto(url).empty()) throw std::runtime_error("Atenção! URL não informada na API ECOTRACE");
  SeparaURL(url, FHOST, FPORTA);
  FBASEURL = url;
}

void TFMXAutenticacao::SeparaURL(const std::string& AURL, std::string& AHost, std::string& APorta) {
  // Without "//" the whole text is taken as host[:port].
  const auto barras = AURL.find("//");
  const std::string resto = barras == std::string::npos ? AURL : AURL.substr(barras + 2);
  const auto doisPontos = resto.find(':');
  if (doisPontos == std::string::npos) {
    AHost = resto;
    APorta.clear();
  } else {
    AHost = resto.substr(0, doisPontos);
    APorta = resto.substr(doisPontos + 1, 10);
  }
}

void TFMXAutenticacao::SetDBNAME(std::string v) {
  if (v == FDBNAME) return;
  FDBNAME = std::move(v);
  // Dropping the other mode keeps IsDBX in step with the database in use. The credentials already
  // loaded stay as they are.
  FSQLConnection = nullptr;
  FIsDBX = false;
}

void TFMXAutenticacao::SetSQLCONNECTION(db::Connection* v) {
  if (v == FSQLConnection) return;
  FSQLConnection = v;
  FIsDBX = true;
  FDBNAME.clear();
}
