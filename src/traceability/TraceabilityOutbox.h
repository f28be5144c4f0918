#pragma once
// The traceability outbox: the messages a weighing or a reversal owes the service, written in the
// weighing's (or reversal's) own transaction and delivered later by the sender, one station of the
// company at a time, each half's messages in the order they were made.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Value.h"
#include "traceability/WeightMessage.h"

namespace traceability {

enum class OutboxOperation { Weight, Cancel };

// A message as it was written, ready to be delivered.
struct OutboxEntry {
  int64_t id = 0;
  OutboxOperation operation = OutboxOperation::Weight;
  WeightMessage message;
  std::string identifier;  // the call log's IDENTIFICADOR
  int attempts = 0;        // deliveries tried before this one
};

// What the operator is shown of the undelivered messages.
struct OutboxBacklog {
  int64_t pending = 0;
  std::chrono::seconds oldest{0};  // age of the oldest pending message
  int64_t refused = 0;             // refused by the service and not yet resolved by a person
  bool operator==(const OutboxBacklog&) const = default;
};

// The text the call log knows a weight message by.
std::string OutboxIdentifier(const WeightMessage& m);

class TraceabilityOutbox {
 public:
  TraceabilityOutbox(db::Connection& database, int company) : db_(database), company_(company) {}

  // Writes a message; call it inside the transaction of what it reports. Message gives the
  // statement unrun, for a batch.
  void Add(OutboxOperation operation, const WeightMessage& m, const db::Value& carcaca, const std::string& terminal);
  db::Query Message(OutboxOperation operation, const WeightMessage& m, const db::Value& carcaca, const std::string& terminal);

  // Call inside a transaction: the company's oldest message that is due and has no older pending
  // message of its half before it, locked together with the company's turn to deliver until the
  // transaction ends. Nothing when none is due or another station holds the turn; then `wait`
  // says how long until the first one is due, when one waits.
  struct Next {
    std::optional<OutboxEntry> entry;
    std::optional<std::chrono::milliseconds> wait;
  };
  Next TakeNext();
  // Whether this session still holds the company's turn taken by TakeNext (its transaction is
  // still the one that took it).
  bool HoldsTurn();

  // The outcome of a delivery, in the transaction that took the message.
  void MarkSent(int64_t id, const std::string& answer);
  // Refused by the service, or set aside after its last attempt: kept with the reason, shown until
  // a person resolves it, and no longer holding the later messages of its half.
  void MarkRefused(int64_t id, const std::string& answer);
  void Postpone(int64_t id, std::chrono::milliseconds wait, const std::string& answer);

  OutboxBacklog Backlog();

 private:
  void Finish(int64_t id, const char* situacao, const std::string& answer);

  db::Connection& db_;
  int company_;
};

}  // namespace traceability
