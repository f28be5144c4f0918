#include "traceability/ResourceRegistry.h"

#include <stdexcept>

#include "platform/db/SqlText.h"
#include "platform/text/Text.h"
#include "traceability/IntegrationCredentials.h"

namespace traceability {
namespace {

std::string LookupSql(const std::string& apiName, int apiId) {
  const std::string name = db::QuoteLiteral(apiName), id = std::to_string(apiId);
  return "SELECT /*FMXRECURSOSAPI*/ R.ID_INTEGRACAO_RECURSO, R.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"
         " FROM ORVEX_MAT.INTEGRACAO_RECURSO R INNER JOIN ORVEX_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"
         " WHERE UPPER(A.NOME) = UPPER(" +
         name + ") AND R.NOME_RECURSO = :NOME_RECURSO AND " + id +
         " = 0"
         " UNION"
         " SELECT R.ID_INTEGRACAO_RECURSO, R.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"
         " FROM ORVEX_MAT.INTEGRACAO_RECURSO R INNER JOIN ORVEX_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"
         " WHERE A.ID_INTEGRACAO_API = " +
         id + " AND R.NOME_RECURSO = :NOME_RECURSO";
}

}  // namespace

ResourceRegistry::ResourceRegistry(const std::string& databaseName, const std::string& apiName, int apiId)
    : databaseName_(databaseName), sql_(LookupSql(apiName, apiId)) {}

ResourceRegistry::ResourceRegistry(db::Connection* connection, const std::string& apiName, int apiId)
    : connection_(connection), sql_(LookupSql(apiName, apiId)) {}

std::string ResourceRegistry::Endpoint(const std::string& name) {
  if (!query_) query_ = std::make_unique<db::Query>(ResolveConnection(databaseName_, connection_), sql_);
  db::Query& q = *query_;
  q.Close();
  lastResourceId_ = 0;
  q.Bind("NOME_RECURSO", name).Open();
  lastResourceId_ = static_cast<int>(q.FieldByName("ID_INTEGRACAO_RECURSO").AsInteger());
  const std::string endpoint = text::Trim(q.FieldByName("STORED_PROCEDURE").AsString());
  q.Close();
  if (endpoint.empty()) throw std::runtime_error(name + " , Recurso não encontrado/não cadastrado");
  return endpoint;
}

}  // namespace traceability
