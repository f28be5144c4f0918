#pragma once
// Typed rows of a statement's result. A statement says how many rows it gives (RowSet::One,
// Optional, or any number by iterating) and a column is read as the type the code means: Get<T>
// when a value must be there, Optional<T> when the column may be null. A null is never read as
// 0 or "": Get<T> of a null column throws NullColumn naming it.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/db/Value.h"

namespace db {

// The statement gave another number of rows than it was read for.
class RowCountError : public Error {
 public:
  using Error::Error;
};

// A column read as a value held a null.
class NullColumn : public Error {
 public:
  explicit NullColumn(std::string_view column)
      : Error("Column '" + std::string(column) + "' is null where a value is required"), column_(column) {}
  const std::string& Column() const { return column_; }

 private:
  std::string column_;
};

class Row {
 public:
  // The value of `column` (case-insensitive) as T: int64_t or a narrower integer (range checked),
  // double, bool, std::string, Date or DateTime. Throws NullColumn when it is null, FieldNotFound
  // when there is no such column, ConversionError (naming the column) when it cannot be a T.
  template <class T>
  T Get(std::string_view column) const {
    const db::Value& v = Field(column);
    if (v.IsNull()) throw NullColumn(column);
    return Convert<T>(v, column);
  }
  // The same, nullopt for a null.
  template <class T>
  std::optional<T> Optional(std::string_view column) const {
    const db::Value& v = Field(column);
    if (v.IsNull()) return std::nullopt;
    return Convert<T>(v, column);
  }
  bool IsNull(std::string_view column) const { return Field(column).IsNull(); }
  // The value as it came, null included: for a column handed on to another statement unread.
  const db::Value& Field(std::string_view column) const;

 private:
  friend class RowSet;
  Row(std::shared_ptr<const DataSet> data, size_t index) : data_(std::move(data)), index_(index) {}

  template <class T>
  static T Convert(const db::Value& v, std::string_view column);
  [[noreturn]] static void ThrowConversion(std::string_view column, const std::string& why);

  std::shared_ptr<const DataSet> data_;
  size_t index_;
};

// The rows a statement gave, in order.
class RowSet {
 public:
  explicit RowSet(DataSet data, std::string statement = {});
  // Reads `data` in place, without owning it: the data set (a grid's table) must outlive the view
  // and the rows taken from it.
  static RowSet View(const DataSet& data);

  size_t Size() const { return data_->Rows().size(); }
  bool Empty() const { return Size() == 0; }
  Row operator[](size_t index) const { return Row(data_, index); }

  // Exactly one row; RowCountError naming the statement otherwise.
  Row One() const;
  // None or one row; RowCountError when there are more.
  std::optional<Row> Optional() const;
  // The first row, if any: for a statement whose first row is meant when it gives several.
  std::optional<Row> First() const;

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Row;
    using difference_type = std::ptrdiff_t;
    Iterator(const RowSet* set, size_t index) : set_(set), index_(index) {}
    Row operator*() const { return (*set_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const RowSet* set_;
    size_t index_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, Size()}; }

 private:
  RowSet(std::shared_ptr<const DataSet> data, std::string statement) : data_(std::move(data)), statement_(std::move(statement)) {}
  [[noreturn]] void ThrowCount(const char* expected) const;

  std::shared_ptr<const DataSet> data_;
  std::string statement_;  // named in a row count error
};

template <class T>
T Row::Convert(const db::Value& v, std::string_view column) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int64_t>) {
    const auto i = Convert<int64_t>(v, column);
    if (!std::in_range<T>(i)) ThrowConversion(column, std::to_string(i) + " is out of range");
    return static_cast<T>(i);
  } else {
    try {
      if constexpr (std::is_same_v<T, int64_t>)
        return v.AsInteger();
      else if constexpr (std::is_same_v<T, std::string>)
        return v.AsString();
      else if constexpr (std::is_same_v<T, bool>)
        return v.AsBoolean();
      else if constexpr (std::is_same_v<T, double>)
        return v.AsFloat();
      else if constexpr (std::is_same_v<T, Date>)
        return v.AsDate();
      else {
        static_assert(std::is_same_v<T, DateTime>, "a column reads as an integer, double, bool, std::string, Date or DateTime");
        return v.AsDateTime();
      }
    } catch (const ConversionError& e) {
      ThrowConversion(column, e.what());
    }
  }
}

}  // namespace db
