/*
 * Runs one SQL statement at a time and holds its rows itself, since a query is also a data set.
 * Setting the text parses the :names and makes a list of values parallel to them; running sends
 * the rewritten text with the values beside it, and Take puts the result in place of the old rows.
 * Setting the text drops both values and rows, so it comes before Bind.
 */
#include "platform/db/Query.h"

#include <cctype>

#include "platform/db/Session.h"

namespace db {
namespace {

// Plain reads are safe to send again after a reconnect; anything else is not.
bool IsPlainRead(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[i]))) {
      ++i;
      continue;
    }
    if (sql.substr(i, 2) == "--") {
      i = sql.find('\n', i);
      if (i == std::string_view::npos) return false;
      continue;
    }
    if (sql.substr(i, 2) == "/*") {
      i = sql.find("*/", i);
      if (i == std::string_view::npos) return false;
      i += 2;
      continue;
    }
    break;
  }
  auto word = sql.substr(i, 6);
  std::string w;
  for (char c : word) w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A select that takes a sequence number changes the server's state, so sending it twice would
  // use up another number.
  return w == "select" && sql.find("nextval") == std::string_view::npos;
}

}  // namespace

Query::Query(Connection& connection, std::string_view sql) : conn_(&connection) { SetSQL(sql); }

Query::Query(std::string_view connectionName, std::string_view sql) : conn_(&Session::Default().Get(connectionName)) { SetSQL(sql); }

void Query::SetSQL(std::string_view sql) {
  Close();
  sql_ = std::string(sql);
  parsed_ = ParseSql(sql_);
  // A parameter that is not bound afterwards stays a null Value and is sent as null.
  values_.assign(parsed_.names.size(), Value());
}

void Query::Add(std::string_view line) {
  // SetSQL parses the whole text again and clears the values, so they are saved by name and bound
  // again afterwards.
  std::string s = sql_;
  if (!s.empty()) s += '\n';
  s += line;
  std::vector<std::pair<std::string, Value>> keep;
  for (size_t i = 0; i < parsed_.names.size(); ++i) keep.emplace_back(parsed_.names[i], values_[i]);
  SetSQL(s);
  for (auto& [n, v] : keep)
    if (HasParam(n)) Bind(n, std::move(v));
}

bool Query::HasParam(std::string_view name) const {
  for (const auto& n : parsed_.names)
    if (SameName(n, name)) return true;
  return false;
}

Query& Query::Bind(std::string_view name, Value v) {
  for (size_t i = 0; i < parsed_.names.size(); ++i)
    if (SameName(parsed_.names[i], name)) {
      values_[i] = std::move(v);
      return *this;
    }
  throw Error("Parameter '" + std::string(name) + "' not found");
}

const Value& Query::ParamValue(std::string_view name) const {
  for (size_t i = 0; i < parsed_.names.size(); ++i)
    if (SameName(parsed_.names[i], name)) return values_[i];
  throw Error("Parameter '" + std::string(name) + "' not found");
}

std::vector<std::optional<std::string>> Query::ParameterTexts() const {
  std::vector<std::optional<std::string>> out;
  out.reserve(values_.size());
  for (const auto& v : values_) out.push_back(v.ToParameterText());
  return out;
}

void Query::Run(bool retryable) { Take(conn_->Execute(parsed_.text, ParameterTexts(), retryable)); }

void Query::Take(std::unique_ptr<Connection::Result> result) {
  // The old result goes first, so a null result leaves the query empty and inactive.
  Close();
  if (!result) return;
  static_cast<DataSet&>(*this) = std::move(result->data);
  rowsAffected_ = result->rowsAffected;
  active_ = true;
  First();
}

bool Query::IsPlainRead() const { return db::IsPlainRead(parsed_.text); }

void Query::Open() {
  Run(IsPlainRead());
  active_ = true;
}

void Query::ExecSQL() {
  Run(false);
  // Only the flag is cleared: Close would also reset the row count that callers read after
  // ExecSQL.
  active_ = false;
}

Row Query::One() { return All().One(); }

std::optional<Row> Query::Optional() { return All().Optional(); }

RowSet Query::All() {
  Open();
  return TakeRows();
}

RowSet Query::TakeRows() {
  // Moves just the data set part out; the statement goes along for row count errors. Close then
  // gives the query a fresh, empty data set.
  RowSet rows(std::move(static_cast<DataSet&>(*this)), sql_);
  Close();
  return rows;
}

void Query::Close() {
  active_ = false;
  rowsAffected_ = 0;
  static_cast<DataSet&>(*this) = DataSet();
}

}  // namespace db
