/*
 * Keeps a connection's transaction depth and the server's BEGIN, COMMIT and ROLLBACK in step for
 * one scope. The connection's generation is noted at the start and compared at the end, which
 * shows whether the server connection was replaced in between. With a batch, BEGIN and COMMIT are
 * queued instead of sent at once.
 */
#include "platform/db/Transaction.h"

#include "platform/Log.h"

namespace db {

Transaction::Transaction(Connection& c) : c_(c) {
  if (c_.TransactionDepth() > 0) throw Error("a transaction is already open on '" + c_.Name() + "'");
  try {
    c_.ExecuteSimple("BEGIN");
  } catch (const ConnectionLost&) {
    c_.ExecuteSimple("BEGIN");  // nothing was done yet: safe to start again on the new connection
  }
  Begin();
}

Transaction::Transaction(Connection& c, Batch& batch) : c_(c) {
  if (c_.TransactionDepth() > 0) throw Error("a transaction is already open on '" + c_.Name() + "'");
  batch.Add("BEGIN");
  Begin();
}

void Transaction::Begin() {
  generation_ = c_.Generation();
  c_.TransactionDepth() = 1;
}

void Transaction::Finish() {
  if (!open_) throw Error("transaction already finished");
  // Cleared before the generation check can throw, so the destructor does not attempt a rollback
  // after a refused commit.
  open_ = false;
  if (c_.Generation() != generation_) throw ConnectionLost("the connection was lost inside a transaction; its work was not saved", "08006");
  c_.TransactionDepth() = 0;
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    Rollback();
  } catch (const std::exception& e) {
    qCWarning(lcDb) << "rollback failed:" << e.what();
  }
}

void Transaction::Commit() {
  Finish();
  c_.ExecuteSimple("COMMIT");
}

size_t Transaction::Commit(Batch& batch) {
  Finish();
  return batch.Add("COMMIT", true);
}

void Transaction::Rollback() {
  if (!open_) return;
  open_ = false;
  c_.TransactionDepth() = 0;
  // On a new connection there is nothing to roll back, as the old transaction ended with its
  // connection.
  if (c_.Generation() == generation_ && c_.Connected()) c_.ExecuteSimple("ROLLBACK");
}

}  // namespace db
