#pragma once
// RAII transaction: BEGIN now, ROLLBACK unless Commit() was reached. A transaction whose
// server connection was lost refuses to commit (its statements went with the old connection).
#include <cstdint>

#include "platform/db/Connection.h"

namespace db {

class Transaction {
 public:
  explicit Transaction(Connection& c);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();
  void Rollback();

 private:
  Connection& c_;
  uint64_t generation_;
  bool open_ = true;
};

}  // namespace db
