#include "traceability/TraceabilityOutbox.h"

#include <cmath>

#include "platform/db/Query.h"
#include "platform/text/Text.h"

namespace traceability {

namespace {

// The company's turn to deliver is a transaction-scoped advisory lock keyed by the table and the
// company. Rows are not skipped when locked (SKIP LOCKED) because a second station would then send
// a later message ahead of the one being delivered, and a cancel could overtake its weight.
// The message taken is the oldest that is due and heads its half: a message waiting for its next
// attempt holds the later ones of its half only, and the other halves go on.
constexpr const char* kTakeNext = R"(
WITH vez AS (
  SELECT pg_try_advisory_xact_lock('orvex_mat.integracao_saida'::regclass::oid::integer, :empresa) AS minha
)
SELECT s.id_integracao_saida, s.operacao, s.id_lote_ecotrace, s.banda, s.sequencia, s.data_abate, s.peso, s.identificador,
       s.tentativas
  FROM vez, orvex_mat.integracao_saida s
 WHERE vez.minha AND s.empresa = :empresa AND s.situacao = 'PENDENTE' AND s.proxima_tentativa <= clock_timestamp()
   AND NOT EXISTS (SELECT 1 FROM orvex_mat.integracao_saida a
                    WHERE a.empresa = s.empresa AND a.data_abate = s.data_abate AND a.sequencia = s.sequencia
                      AND a.banda = s.banda AND a.situacao = 'PENDENTE' AND a.id_integracao_saida < s.id_integracao_saida)
 ORDER BY s.id_integracao_saida
 LIMIT 1
   FOR UPDATE OF s)";

// Nothing due: how long until the first message that heads its half is (null when none waits).
constexpr const char* kNextDue = R"(
SELECT greatest(0, ceil(extract(epoch FROM min(s.proxima_tentativa) - clock_timestamp()) * 1000))::bigint AS espera_ms
  FROM orvex_mat.integracao_saida s
 WHERE s.empresa = :empresa AND s.situacao = 'PENDENTE'
   AND NOT EXISTS (SELECT 1 FROM orvex_mat.integracao_saida a
                    WHERE a.empresa = s.empresa AND a.data_abate = s.data_abate AND a.sequencia = s.sequencia
                      AND a.banda = s.banda AND a.situacao = 'PENDENTE' AND a.id_integracao_saida < s.id_integracao_saida))";

// The two-key advisory lock of the turn, as the server lists it for the session holding it.
constexpr const char* kHoldsTurn = R"(
SELECT count(*) AS minha
  FROM pg_locks
 WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND granted AND objsubid = 2
   AND classid = 'orvex_mat.integracao_saida'::regclass::oid AND objid = CAST(:empresa AS integer)::oid)";

constexpr const char* kAdd = R"(
INSERT INTO orvex_mat.integracao_saida
  (empresa, operacao, id_lote_ecotrace, banda, sequencia, data_abate, peso, identificador, id_carcaca_pesagem, terminal)
VALUES (:empresa, :operacao, :lote, :banda, :sequencia, :data_abate, :peso, :identificador, :carcaca, :terminal))";

constexpr const char* kFinish = R"(
UPDATE orvex_mat.integracao_saida
   SET situacao = :situacao, tentativas = tentativas + 1, ultima_resposta = :resposta, enviado_em = now()
 WHERE id_integracao_saida = :id)";

// The wait runs from the end of the attempt (the clock now, not the transaction's start): an
// attempt that waited out its time-out is not due again the moment it ends.
constexpr const char* kPostpone = R"(
UPDATE orvex_mat.integracao_saida
   SET tentativas = tentativas + 1, ultima_resposta = :resposta,
       proxima_tentativa = clock_timestamp() + make_interval(secs => :espera_ms / 1000.0)
 WHERE id_integracao_saida = :id)";

// Refused rows count until a person resolves them (sends them again as PENDENTE, or marks them).
constexpr const char* kBacklog = R"(
SELECT count(*) FILTER (WHERE situacao = 'PENDENTE') AS pendentes,
       count(*) FILTER (WHERE situacao = 'RECUSADO') AS recusadas,
       coalesce(floor(extract(epoch FROM now() - min(criado_em) FILTER (WHERE situacao = 'PENDENTE'))), 0)::bigint AS idade
  FROM orvex_mat.integracao_saida
 WHERE empresa = :empresa AND situacao IN ('PENDENTE', 'RECUSADO'))";

}  // namespace

std::string OutboxIdentifier(const WeightMessage& m) {
  return "Lote " + m.lot + " - Banda " + std::to_string(m.banda) + " - Sequência " + std::to_string(m.slaughterSequence);
}

void TraceabilityOutbox::Add(OutboxOperation operation, const WeightMessage& m, const db::Value& carcaca, const std::string& terminal) {
  Message(operation, m, carcaca, terminal).ExecSQL();
}

db::Query TraceabilityOutbox::Message(OutboxOperation operation, const WeightMessage& m, const db::Value& carcaca,
                                      const std::string& terminal) {
  const bool weight = operation == OutboxOperation::Weight;
  db::Query q(db_, kAdd);
  q.Bind("empresa", company_)
      .Bind("operacao", weight ? "PESO" : "CANCELAMENTO")
      .Bind("lote", m.lot)
      .Bind("banda", m.banda)
      .Bind("sequencia", m.slaughterSequence)
      .Bind("data_abate", m.slaughterDate)
      .Bind("peso", weight ? db::Value(m.weight) : db::Value())
      .Bind("identificador", OutboxIdentifier(m))
      .Bind("carcaca", carcaca)
      .Bind("terminal", terminal);
  return q;
}

TraceabilityOutbox::Next TraceabilityOutbox::TakeNext() {
  db::Query q(db_, kTakeNext);
  const std::optional<db::Row> row = q.Bind("empresa", company_).Optional();
  Next next;
  if (!row) {
    // Without the turn there is nothing to wait for here; the sender looks again later.
    if (!HoldsTurn()) return next;
    db::Query due(db_, kNextDue);
    if (auto wait = due.Bind("empresa", company_).One().Optional<int64_t>("espera_ms")) next.wait = std::chrono::milliseconds(*wait);
    return next;
  }
  OutboxEntry e;
  e.id = row->Get<int64_t>("id_integracao_saida");
  e.operation = row->Get<std::string>("operacao") == "PESO" ? OutboxOperation::Weight : OutboxOperation::Cancel;
  e.message.lot = row->Get<std::string>("id_lote_ecotrace");
  e.message.banda = row->Get<int>("banda");
  e.message.slaughterSequence = row->Get<int64_t>("sequencia");
  e.message.slaughterDate = row->Get<db::Date>("data_abate");
  // A cancel carries no weight; a weight message without one is an error, never a zero sent.
  if (e.operation == OutboxOperation::Weight) e.message.weight = row->Get<double>("peso");
  e.identifier = row->Get<std::string>("identificador");
  e.attempts = row->Get<int>("tentativas");
  next.entry = std::move(e);
  return next;
}

bool TraceabilityOutbox::HoldsTurn() {
  db::Query q(db_, kHoldsTurn);
  return q.Bind("empresa", company_).One().Get<int64_t>("minha") > 0;
}

void TraceabilityOutbox::Finish(int64_t id, const char* situacao, const std::string& answer) {
  db::Query(db_, kFinish).Bind("situacao", situacao).Bind("resposta", text::ValidUtf8(answer)).Bind("id", id).ExecSQL();
}

void TraceabilityOutbox::MarkSent(int64_t id, const std::string& answer) { Finish(id, "ENVIADO", answer); }
void TraceabilityOutbox::MarkRefused(int64_t id, const std::string& answer) { Finish(id, "RECUSADO", answer); }

void TraceabilityOutbox::Postpone(int64_t id, std::chrono::milliseconds wait, const std::string& answer) {
  db::Query(db_, kPostpone)
      .Bind("resposta", text::ValidUtf8(answer))
      .Bind("espera_ms", static_cast<int64_t>(wait.count()))
      .Bind("id", id)
      .ExecSQL();
}

OutboxBacklog TraceabilityOutbox::Backlog() {
  db::Query q(db_, kBacklog);
  const db::Row row = q.Bind("empresa", company_).One();
  return {row.Get<int64_t>("pendentes"), std::chrono::seconds(row.Get<int64_t>("idade")), row.Get<int64_t>("recusadas")};
}

}  // namespace traceability
