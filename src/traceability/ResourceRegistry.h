#pragma once
// The resource registry of one API: the endpoint of an operation by its resource name. The lookup
// is prepared on first use and only rebound afterwards.
#include <memory>
#include <string>

#include "platform/db/Query.h"

namespace traceability {

class ResourceRegistry {
 public:
  // The API is chosen by name when `apiId` is 0, else by id; both are fixed in the lookup.
  ResourceRegistry(db::Connection& connection, const std::string& apiName, int apiId);

  // The trimmed endpoint of resource `name` ("AtualizaPeso", "ConsultaSequencial", ...); raises
  // "<name> , Recurso não encontrado/não cadastrado" when there is no row or the endpoint is blank.
  std::string Endpoint(const std::string& name);
  // ID_INTEGRACAO_RECURSO of the last lookup; 0 when it found no row.
  int LastResourceId() const { return lastResourceId_; }

 private:
  db::Connection& connection_;
  int lastResourceId_ = 0;
  std::string sql_;                   // the lookup, API name and id fixed at construction
  std::unique_ptr<db::Query> query_;  // made on first use
};

}  // namespace traceability
