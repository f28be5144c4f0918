#pragma once
// Queries sent together in one round trip. Each query keeps its text and values; Run() fills
// every one with its rows (or rows affected) and keeps the failures for Check().
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace db {

class Batch {
 public:
  explicit Batch(Connection& connection) : conn_(connection) {}

  // The query as it is bound now; its place in the batch is returned.
  size_t Add(Query& query);
  // A statement without parameters or rows (BEGIN, COMMIT). `guardsNext`: the statement added
  // after it runs only if this one succeeded.
  size_t Add(std::string sql, bool guardsNext = false);
  size_t Size() const { return entries_.size(); }

  void Run();
  std::exception_ptr Error(size_t index) const { return errors_.at(index); }
  // Throws the statement's failure, if it failed.
  void Check(size_t index) const;

 private:
  Connection& conn_;
  struct Entry {
    Query* query;
    Connection::Statement statement;
  };
  std::vector<Entry> entries_;
  std::vector<std::exception_ptr> errors_;
};

}  // namespace db
