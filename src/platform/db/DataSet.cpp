/*
 * Reads and edits the record under a cursor; named access goes through FieldIndex first, so an
 * unknown name throws even when there is no current record.
 */
#include "platform/db/DataSet.h"

namespace db {

bool IsIntegerKind(FieldKind k) { return k == FieldKind::Integer || k == FieldKind::SmallInt || k == FieldKind::LargeInt; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int DataSet::FindField(std::string_view name) const {
  // Of fields whose names differ only in case, the first wins.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameName(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

int DataSet::FieldIndex(std::string_view name) const {
  int i = FindField(name);
  if (i < 0) throw FieldNotFound(std::string(name));
  return i;
}

const Value& DataSet::Field(int index) const {
  // Static, so the reference returned past the end stays valid after the call.
  static const Value kNull;
  if (index < 0 || index >= FieldCount()) throw FieldNotFound("#" + std::to_string(index));
  if (Eof()) return kNull;
  return rows_[pos_][index];
}

const Value& DataSet::FieldByName(std::string_view name) const { return Field(FieldIndex(name)); }

void DataSet::Append() {
  rows_.emplace_back(fields_.size());
  // SetField writes at the cursor, so it must move to the new record.
  pos_ = rows_.size() - 1;
}

void DataSet::SetField(std::string_view name, Value v) {
  int i = FieldIndex(name);
  if (Eof()) throw std::logic_error("SetField without a current record");
  rows_[pos_][i] = std::move(v);
}

void DataSet::DeleteCurrent() {
  if (Eof()) return;
  // The cursor stays put: deleting row 1 of 3 makes the old row 2 current, while deleting the last
  // row leaves Eof.
  rows_.erase(rows_.begin() + static_cast<long>(pos_));
}

}  // namespace db
