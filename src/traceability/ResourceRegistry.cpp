/*
 * Resolves a resource name to its stored endpoint through one query whose text is fixed per
 * registry. The constructor only builds that text; Endpoint creates the query when first called,
 * binds the name and keeps the row's id for LastResourceId.
 */
#include "traceability/ResourceRegistry.h"

#include <stdexcept>

#include "platform/db/SqlText.h"
#include "platform/text/Text.h"

namespace traceability {
namespace {

// The id decides which half of the UNION applies: with 0 the first tests 0 = 0 and matches the API
// by name, ignoring case; with 7 it tests 7 = 0 and yields nothing, leaving the match by id.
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

ResourceRegistry::ResourceRegistry(db::Connection& connection, const std::string& apiName, int apiId)
    : connection_(connection), sql_(LookupSql(apiName, apiId)) {}

std::string ResourceRegistry::Endpoint(const std::string& name) {
  if (!query_) query_ = std::make_unique<db::Query>(connection_, sql_);
  // Cleared before the query runs, so a lookup that throws doesn't leave the previous resource's
  // id.
  lastResourceId_ = 0;
  const db::RowSet rows = query_->Bind("NOME_RECURSO", name).All();
  // The first row when the API has the resource twice; without a row, or with a blank endpoint,
  // the resource is not registered.
  const std::optional<db::Row> row = rows.First();
  // Set before the endpoint is checked, so a row with a blank endpoint throws but still leaves its
  // id.
  if (row) lastResourceId_ = row->Get<int>("ID_INTEGRACAO_RECURSO");
  const std::string endpoint = row ? text::Trim(row->Optional<std::string>("STORED_PROCEDURE").value_or("")) : "";
  if (endpoint.empty()) throw std::runtime_error(name + " , Recurso não encontrado/não cadastrado");
  return endpoint;
}

}  // namespace traceability
