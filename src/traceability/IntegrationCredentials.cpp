#include "traceability/IntegrationCredentials.h"

#include <stdexcept>

#include "platform/db/Query.h"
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

IntegrationCredentials::IntegrationCredentials(db::Connection& connection, int company, const std::string& apiName, int apiId) {
  // A company without a row, or without a CNPJ, logs in with an empty one.
  db::Query cgc(connection, "SELECT /*FMXAUTENTICACAO*/ CGC FROM ORVEX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  const std::optional<db::Row> companyRow = cgc.Bind("CODIGO_EMPRESA", company).Optional();
  cnpj_ = WithoutPunctuation(companyRow ? companyRow->Optional<std::string>("CGC").value_or("") : "");

  // By name when no id is given, else by id; the name is compared upper-cased on the column side.
  db::Query api(connection,
                "SELECT /*FMXAUTENTICACAO*/ USUARIO, SENHA, URL FROM ORVEX_MAT.INTEGRACAO_API"
                " WHERE UPPER(NOME) = :NOME AND :ID_INTEGRACAO_API = 0"
                " UNION"
                " SELECT USUARIO, SENHA, URL FROM ORVEX_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API");
  const db::RowSet rows = api.Bind("NOME", apiName).Bind("ID_INTEGRACAO_API", apiId).All();
  // The first row when a name and an id both match; no row is a blank URL.
  const std::optional<db::Row> row = rows.First();
  const std::string url = row ? row->Optional<std::string>("URL").value_or("") : "";
  if (text::IsBlank(url)) throw std::runtime_error("Atenção! URL não informada na API ECOTRACE");
  email_ = row->Optional<std::string>("USUARIO").value_or("");
  password_ = row->Optional<std::string>("SENHA").value_or("");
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
