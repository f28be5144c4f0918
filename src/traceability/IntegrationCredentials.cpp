#include "traceability/IntegrationCredentials.h"

#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/text/Text.h"

namespace traceability {
namespace {

std::string WithoutPunctuation(const std::string& cgc) {
  std::string out;
  for (char c : cgc)
    if (c != '/' && c != '-' && c != '.') out += c;
  return out;
}

}  // namespace

db::Connection& ResolveConnection(const std::string& databaseName, db::Connection* connection) {
  if (!databaseName.empty()) return db::Session::Default().Get(databaseName);
  if (connection) return *connection;
  throw db::Error("Banco de dados da integração não informado");
}

IntegrationCredentials::IntegrationCredentials(const std::string& databaseName, int company, const std::string& apiName, int apiId) {
  Load(ResolveConnection(databaseName, nullptr), company, apiName, apiId);
}

IntegrationCredentials::IntegrationCredentials(db::Connection* connection, int company, const std::string& apiName, int apiId) {
  Load(ResolveConnection({}, connection), company, apiName, apiId);
  usesConnection_ = true;
}

void IntegrationCredentials::Load(db::Connection& connection, int company, const std::string& apiName, int apiId) {
  db::Query q(connection, "SELECT /*FMXAUTENTICACAO*/ CGC FROM ORVEX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  q.Bind("CODIGO_EMPRESA", company).Open();
  cnpj_ = WithoutPunctuation(q.FieldByName("CGC").AsString());

  // By name when no id is given, else by id; the name is compared upper-cased on the column side.
  q.SetSQL(
      "SELECT /*FMXAUTENTICACAO*/ USUARIO, SENHA, URL FROM ORVEX_MAT.INTEGRACAO_API"
      " WHERE UPPER(NOME) = :NOME AND :ID_INTEGRACAO_API = 0"
      " UNION"
      " SELECT USUARIO, SENHA, URL FROM ORVEX_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
  q.Bind("NOME", apiName).Bind("ID_INTEGRACAO_API", apiId).Open();
  email_ = q.FieldByName("USUARIO").AsString();
  password_ = q.FieldByName("SENHA").AsString();
  const std::string url = q.FieldByName("URL").AsString();
  if (text::IsBlank(url)) throw std::runtime_error("Atenção! URL não informada na API ECOTRACE");
  HostPort split = SplitUrl(url);
  host_ = std::move(split.host);
  port_ = std::move(split.port);
  baseUrl_ = url;
}

IntegrationCredentials::HostPort IntegrationCredentials::SplitUrl(const std::string& url) {
  // Without "//" the whole text is taken as host[:port].
  const auto slashes = url.find("//");
  const std::string rest = slashes == std::string::npos ? url : url.substr(slashes + 2);
  const auto colon = rest.find(':');
  if (colon == std::string::npos) return {rest, {}};
  return {rest.substr(0, colon), rest.substr(colon + 1, 10)};
}

}  // namespace traceability
