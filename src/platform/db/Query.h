#pragma once
// A statement with ":name" parameters on a named connection. Values are always bound and sent
// apart from the text (prepared once per connection), never spliced into it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Row.h"
#include "platform/db/SqlText.h"

namespace db {

class Query : public DataSet {
 public:
  explicit Query(Connection& connection, std::string_view sql = {});
  // Resolves the connection by name through the default session ("Data_Base").
  explicit Query(std::string_view connectionName, std::string_view sql = {});

  Connection& GetConnection() const { return *conn_; }

  // SQL text; Add appends a line (lines are joined by line breaks).
  void SetSQL(std::string_view sql);
  void Add(std::string_view line);
  void ClearSQL() { SetSQL({}); }
  const std::string& SQL() const { return sql_; }

  // Parameter names found in the text, without running it.
  const std::vector<std::string>& ParamNames() const { return parsed_.names; }
  bool HasParam(std::string_view name) const;
  // Sets a parameter (case-insensitive name); throws when the text has no such parameter.
  Query& Bind(std::string_view name, Value v);
  const Value& ParamValue(std::string_view name) const;

  void Open();     // runs a row-returning statement; the cursor is on the first row
  void ExecSQL();  // runs a statement; RowsAffected tells how many rows it touched
  void Close();

  // Runs a row-returning statement and reads its rows typed: exactly one, none or one, or any
  // number. A count other than the one asked for throws db::RowCountError.
  Row One();
  std::optional<Row> Optional();
  RowSet All();
  // The rows of the last run (a batch's), taken out of the query.
  RowSet TakeRows();
  bool Active() const { return active_; }
  int64_t RowsAffected() const { return rowsAffected_; }

 private:
  friend class Batch;
  void Run(bool retryable);
  std::vector<std::optional<std::string>> ParameterTexts() const;
  // The text as sent ($n placeholders), whether it may be sent again, and a result run elsewhere.
  const std::string& Text() const { return parsed_.text; }
  bool IsPlainRead() const;
  void Take(std::unique_ptr<Connection::Result> result);

  Connection* conn_;
  std::string sql_;
  ParsedSql parsed_;
  std::vector<Value> values_;
  bool active_ = false;
  int64_t rowsAffected_ = 0;
};

}  // namespace db
