#pragma once
// Rows with named, typed fields and a cursor. Query results and the forms' in-memory record
// sets (CDS_...) are both data sets, so code that maps records (JSON, grids) takes either.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

namespace db {

enum class FieldKind { Unknown, Integer, SmallInt, LargeInt, Float, Decimal, String, Memo, Date, DateTime, Boolean };

bool IsIntegerKind(FieldKind k);

struct FieldDef {
  std::string name;
  FieldKind kind = FieldKind::String;
  int size = 0;  // declared text length, 0 when unbounded
};

class FieldNotFound : public std::runtime_error {
 public:
  explicit FieldNotFound(const std::string& name) : std::runtime_error("Field '" + name + "' not found") {}
};

bool SameName(std::string_view a, std::string_view b);  // ASCII case-insensitive

class DataSet {
 public:
  DataSet() = default;
  explicit DataSet(std::vector<FieldDef> fields) : fields_(std::move(fields)) {}

  // Structure
  const std::vector<FieldDef>& Fields() const { return fields_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  int FindField(std::string_view name) const;   // -1 when absent
  int FieldIndex(std::string_view name) const;  // throws FieldNotFound
  const FieldDef& FieldDefOf(std::string_view name) const { return fields_[FieldIndex(name)]; }
  void AddField(FieldDef f) { fields_.push_back(std::move(f)); }

  // Cursor
  void First() { pos_ = 0; }
  void Next() {
    if (pos_ < rows_.size()) ++pos_;
  }
  void Prior() {
    if (pos_ > 0) --pos_;
  }
  void Last() { pos_ = rows_.empty() ? 0 : rows_.size() - 1; }
  bool Eof() const { return pos_ >= rows_.size(); }
  bool IsEmpty() const { return rows_.empty(); }
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  int RecNo() const { return static_cast<int>(pos_); }
  void SetRecNo(int n) { pos_ = static_cast<size_t>(n); }

  // Current record's fields; an empty set or a cursor past the end reads nulls.
  const Value& FieldByName(std::string_view name) const;
  const Value& Field(int index) const;
  const Value& At(int row, std::string_view name) const { return rows_.at(row).at(FieldIndex(name)); }

  // In-memory record set editing: Append starts a record of nulls, SetField fills it.
  void Append();
  void SetField(std::string_view name, Value v);
  void Empty() {
    rows_.clear();
    pos_ = 0;
  }
  void DeleteCurrent();

  // Loading (the query layer fills data sets with these)
  void Reserve(size_t n) { rows_.reserve(n); }
  void AddRow(std::vector<Value> row) { rows_.push_back(std::move(row)); }
  const std::vector<std::vector<Value>>& Rows() const { return rows_; }

 private:
  std::vector<FieldDef> fields_;
  std::vector<std::vector<Value>> rows_;
  size_t pos_ = 0;
};

}  // namespace db
