/*
 * Finds the endpoint registered for an operation of an API. The public methods differ only in the
 * resource name they hand to BuscaRecurso, which runs one stored query and returns the trimmed
 * STORED_PROCEDURE text. Each lookup also sets ULTIMOIDINTEGRACAO, which TFMXEcoTrace later writes
 * into its log rows.
 */
#include "traceability/UFMXRecursosAPI.h"
#include "traceability/FMXUtils.h"

#include <stdexcept>

#include "platform/db/SqlText.h"
#include "traceability/UFMXAutenticacao.h"

namespace {

// Id and API name are written into the text, leaving only NOME_RECURSO to bind. With id 0 the
// first half searches by name; with id 5 its condition reads "5 = 0", so only the second half can
// find rows.
std::string SqlBusca(const std::string& nomeApi, int idApi) {
  const std::string nome = db::QuoteLiteral(nomeApi), id = std::to_string(idApi);
  return "SELECT /*FMXRECURSOSAPI*/ R.ID_INTEGRACAO_RECURSO, R.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"
         " FROM ORVEX_MAT.INTEGRACAO_RECURSO R INNER JOIN ORVEX_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"
         " WHERE UPPER(A.NOME) = UPPER(" +
         nome + ") AND R.NOME_RECURSO = :NOME_RECURSO AND " + id +
         " = 0"
         " UNION"
         " SELECT R.ID_INTEGRACAO_RECURSO, R.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"
         " FROM ORVEX_MAT.INTEGRACAO_RECURSO R INNER JOIN ORVEX_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"
         " WHERE A.ID_INTEGRACAO_API = " +
         id + " AND R.NOME_RECURSO = :NOME_RECURSO";
}

}  // namespace

TFMXRecursosAPI::TFMXRecursosAPI(const std::string& ADBNAME, const std::string& ANomeAPI, int AIDAPI)
    : FDBNAME(ADBNAME), FNOMEAPI(ANomeAPI), FSQL(SqlBusca(ANomeAPI, AIDAPI)) {}

TFMXRecursosAPI::TFMXRecursosAPI(db::Connection* ASQLConnection, const std::string& ANomeAPI, int AIDAPI)
    : FSQLConnection(ASQLConnection), FIsDBX(true), FNOMEAPI(ANomeAPI), FSQL(SqlBusca(ANomeAPI, AIDAPI)) {}

std::string TFMXRecursosAPI::BuscaRecurso(const std::string& ANomeRecurso) {
  // The query stays on the connection it was made with; TFMXEcoTrace builds a new object when its
  // database changes.
  if (!FBuscaRecurso) FBuscaRecurso = std::make_unique<db::Query>(ConexaoDoModo(FIsDBX ? std::string() : FDBNAME, FSQLConnection), FSQL);
  db::Query& q = *FBuscaRecurso;
  q.Close();
  // Cleared before the query opens, so a lookup that fails there leaves 0 and not the id of the
  // previous resource.
  FULTIMOIDINTEGRACAO = 0;
  q.Bind("NOME_RECURSO", ANomeRecurso).Open();
  FULTIMOIDINTEGRACAO = static_cast<int>(q.FieldByName("ID_INTEGRACAO_RECURSO").AsInteger());
  const std::string endpoint = TrimTexto(q.FieldByName("STORED_PROCEDURE").AsString());
  q.Close();
  // A blank endpoint counts as not registered, even when a row was found.
  if (endpoint.empty()) throw std::runtime_error(ANomeRecurso + " , Recurso não encontrado/não cadastrado");
  return endpoint;
}

std::string TFMXRecursosAPI::AtualizaPeso() { return BuscaRecurso("AtualizaPeso"); }
std::string TFMXRecursosAPI::AtualizaPesoResgate() { return BuscaRecurso("AtualizaPesoResgate"); }
std::string TFMXRecursosAPI::CancelaPeso() { return BuscaRecurso("CancelaPeso"); }
std::string TFMXRecursosAPI::CancelaPesoMorto() { return BuscaRecurso("CancelaPesoMorto"); }
// The registered name has no "IA" suffix, unlike the method.
std::string TFMXRecursosAPI::ConsultaSequencialIA() { return BuscaRecurso("ConsultaSequencial"); }
std::string TFMXRecursosAPI::EnviaClassificacaoAbate() { return BuscaRecurso("EnviaClassificacaoAbate"); }
std::string TFMXRecursosAPI::EnviaCorrelacionamentoAbate() { return BuscaRecurso("EnviaCorrelacionamentoAbate"); }
std::string TFMXRecursosAPI::EscalaAbate() { return BuscaRecurso("EscalaAbate"); }
std::string TFMXRecursosAPI::SolicitaCodigoBarras() { return BuscaRecurso("SolicitaCodigoBarras"); }
