/*
 * Collects statements and sends them through Connection::ExecuteBatch, then hands results and
 * errors back by the index Add() returned.
 */
#include "platform/db/Batch.h"

namespace db {

// Text and values are copied now, but the result goes through the stored pointer, so the query
// must outlive Run().
size_t Batch::Add(Query& query) {
  entries_.push_back({&query, {query.Text(), query.ParameterTexts()}});
  return entries_.size() - 1;
}

size_t Batch::Add(std::string sql, bool guardsNext) {
  entries_.push_back({nullptr, {std::move(sql), {}, guardsNext}});
  return entries_.size() - 1;
}

void Batch::Run() {
  std::vector<Connection::Statement> statements;
  statements.reserve(entries_.size());
  // Only a batch made up wholly of plain reads may be resent after a lost connection; a repeated
  // write could take effect twice.
  bool reads = true;
  for (const Entry& e : entries_) {
    statements.push_back(e.statement);
    reads = reads && e.query && e.query->IsPlainRead();
  }
  std::vector<Connection::Outcome> outcomes = conn_.ExecuteBatch(statements, reads);
  errors_.assign(entries_.size(), nullptr);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (outcomes[i].error) errors_[i] = outcomes[i].error;
    if (entries_[i].query) entries_[i].query->Take(std::move(outcomes[i].result));
  }
}

// Call after Run(): before it errors_ is empty and at() throws std::out_of_range.
void Batch::Check(size_t index) const {
  if (errors_.at(index)) std::rethrow_exception(errors_[index]);
}

}  // namespace db
