#pragma once
// RAII transaction: BEGIN now, ROLLBACK unless Commit() was reached. A transaction whose
// server connection was lost refuses to commit (its statements went with the old connection).
#include <cstdint>

#include <cstddef>

#include "platform/db/Batch.h"
#include "platform/db/Connection.h"

namespace db {

class Transaction {
 public:
  explicit Transaction(Connection& c);
  // BEGIN goes as the batch's next statement instead of a round trip of its own.
  Transaction(Connection& c, Batch& batch);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();
  // COMMIT goes as the batch's next statement, guarding the one after it; its place is returned
  // for Batch::Check once the batch has run.
  size_t Commit(Batch& batch);
  void Rollback();

 private:
  void Begin();
  void Finish();

  Connection& c_;
  uint64_t generation_;
  bool open_ = true;
};

}  // namespace db
