/*
 * Checks how many rows a statement gave and hands them out as light references into one shared
 * data set. A RowSet and the rows taken from it share ownership, so a row from an owning set stays
 * valid after the set is gone; a view gives no such protection.
 */
#include "platform/db/Row.h"

namespace db {
namespace {

// Enough of the statement to find it in the code.
std::string StatementHead(const std::string& sql) {
  constexpr size_t kShown = 80;
  std::string head = sql.substr(0, kShown);
  for (char& c : head)
    if (c == '\n' || c == '\r') c = ' ';
  return sql.size() > kShown ? head + "..." : head;
}

}  // namespace

const Value& Row::Field(std::string_view column) const {
  // An index past the last row throws std::out_of_range here, because operator[] makes a Row
  // without checking it.
  return data_->Rows().at(index_).at(static_cast<size_t>(data_->FieldIndex(column)));
}

void Row::ThrowConversion(std::string_view column, const std::string& why) {
  throw ConversionError("Column '" + std::string(column) + "': " + why);
}

RowSet::RowSet(DataSet data, std::string statement)
    : data_(std::make_shared<const DataSet>(std::move(data))), statement_(std::move(statement)) {}

RowSet RowSet::View(const DataSet& data) {
  // An empty owner: the rows point into `data` and keep nothing alive.
  return RowSet(std::shared_ptr<const DataSet>(std::shared_ptr<const DataSet>(), &data), {});
}

void RowSet::ThrowCount(const char* expected) const {
  throw RowCountError("Expected " + std::string(expected) + ", got " + std::to_string(Size()) + ": " + StatementHead(statement_));
}

Row RowSet::One() const {
  if (Size() != 1) ThrowCount("one row");
  return (*this)[0];
}

std::optional<Row> RowSet::Optional() const {
  if (Size() > 1) ThrowCount("at most one row");
  return First();
}

std::optional<Row> RowSet::First() const {
  if (Empty()) return std::nullopt;
  return (*this)[0];
}

}  // namespace db
