#include "platform/db/Connection.h"

#include <libpq-fe.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <future>
#include <random>
#include <set>
#include <sstream>

#include "platform/Log.h"

namespace db {
namespace {

// A new name for a prepared statement, "pa_<n>_<load>": unique in the process. A host session
// handed over again still holds the statements of its earlier hand-over under their names, and
// those may come from an earlier load of the module, whose count started at the same 1.
std::string NewStatementName() {
  static const std::string load = std::to_string(std::random_device()());
  static std::atomic<uint64_t> statements{0};
  return "pa_" + std::to_string(++statements) + "_" + load;
}

constexpr size_t kMaxPreparedStatements = 512;
constexpr std::chrono::seconds kQuietAfterFailure{1};

// Keywords libpq understands; other parameters of the host's list are the module's own.
const std::set<std::string>& LibpqKeywords() {
  static const std::set<std::string> keys = [] {
    std::set<std::string> out;
    PQconninfoOption* opts = PQconndefaults();
    for (PQconninfoOption* o = opts; o && o->keyword; ++o) out.insert(o->keyword);
    PQconninfoFree(opts);
    return out;
  }();
  return keys;
}

void QuietNotice(void*, const char* message) { qCDebug(lcDb).noquote() << "server notice:" << QString::fromUtf8(message).trimmed(); }

FieldKind KindOf(Oid type) {
  switch (type) {
    case 16:
      return FieldKind::Boolean;
    case 20:
      return FieldKind::LargeInt;
    case 21:
      return FieldKind::SmallInt;
    case 23:
    case 26:
      return FieldKind::Integer;
    case 700:
    case 701:
      return FieldKind::Float;
    case 1700:
      return FieldKind::Decimal;
    case 25:
      return FieldKind::Memo;
    case 1082:
      return FieldKind::Date;
    case 1114:
    case 1184:
      return FieldKind::DateTime;
    default:
      return FieldKind::String;
  }
}

// The server's text of a float column, whatever the process locale ("247.5" is never 247).
double ParseDouble(std::string_view s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

Value Convert(FieldKind kind, const char* text, int length) {
  std::string_view s(text, static_cast<size_t>(length));
  switch (kind) {
    case FieldKind::Boolean:
      return Value(s == "t");
    case FieldKind::Integer:
    case FieldKind::SmallInt:
    case FieldKind::LargeInt:
      return Value(std::strtoll(text, nullptr, 10));
    case FieldKind::Float:
      return Value(ParseDouble(s));
    case FieldKind::Decimal:
      return Value(Decimal{std::string(s)});
    case FieldKind::Date:
      if (auto d = ParseDate(s)) return Value(*d);
      break;
    case FieldKind::DateTime:
      if (auto dt = ParseDateTime(s)) return Value(*dt);
      break;
    default:
      break;
  }
  return Value(std::string(s));
}

std::unique_ptr<Connection::Result> ToResult(PGresult* r) {
  auto out = std::make_unique<Connection::Result>();
  const int cols = PQnfields(r), rows = PQntuples(r);
  std::vector<FieldDef> fields;
  fields.reserve(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    const Oid t = PQftype(r, c);
    const int mod = PQfmod(r, c);
    fields.push_back({PQfname(r, c), KindOf(t), (t == 1043 || t == 1042) && mod > 4 ? mod - 4 : 0});
  }
  out->data = DataSet(fields);
  out->data.Reserve(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    std::vector<Value> row(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
      if (!PQgetisnull(r, i, c)) row[c] = Convert(fields[c].kind, PQgetvalue(r, i, c), PQgetlength(r, i, c));
    out->data.AddRow(std::move(row));
  }
  const char* affected = PQcmdTuples(r);
  out->rowsAffected = affected && *affected ? std::strtoll(affected, nullptr, 10) : 0;
  return out;
}

struct ResultGuard {
  PGresult* r;
  ~ResultGuard() { PQclear(r); }
};

// Whether a failed statement means the connection is gone. libpq reports a dropped connection as
// an error of its own (no SQLSTATE) and does not always mark the connection bad at once (after a
// server's immediate shutdown it first passes on the server's warning); the server's own last
// word may be a connection or shutdown error.
bool ConnectionGone(PGresult* r, pg_conn* conn) {
  if (PQstatus(conn) != CONNECTION_OK) return true;
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return true;
  const std::string_view s(state);
  return s.starts_with("08") || s == "57P01" || s == "57P02" || s == "57P03";
}

std::string ErrorText(PGresult* r, pg_conn* conn) {
  const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string msg = primary ? primary : PQerrorMessage(conn);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  return msg;
}

}  // namespace

ParamList ParseParamLines(const std::string& text) {
  ParamList out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos)
      out.emplace_back(line, "");
    else
      out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

Connection::Connection(std::string name) : name_(std::move(name)) {}

Connection::~Connection() {
  if (pending_.valid())
    if (pg_conn* c = pending_.get()) PQfinish(c);
  Close();
}

std::optional<std::string> Connection::Param(std::string_view name) const {
  for (const auto& [k, v] : params_)
    if (SameName(k, name)) return v;
  return std::nullopt;
}

void Connection::Open() {
  Close();
  ConnectFromParams();
}

void Connection::OpenConnInfo(const std::string& conninfo) {
  params_ = {{"dbname", conninfo}};
  Open();
}

namespace {

// Bounds on waiting for a server that is gone, unless the parameters set their own: the station
// must notice within seconds, not after the operating system's minutes (an unplugged switch, a
// fail-over). Unix-socket connections ignore the TCP ones.
const std::pair<const char*, const char*> kNetworkBounds[] = {
    {"connect_timeout", "3"},      // seconds, per host tried
    {"tcp_user_timeout", "5000"},  // ms a sent statement may stay unacknowledged
    {"keepalives_idle", "10"},     // an idle connection to a vanished host is found in ~20 s
    {"keepalives_interval", "3"}, {"keepalives_count", "3"},
};

}  // namespace

ParamList Connection::ConnectParams() const {
  ParamList params = adopted_;
  params.insert(params.end(), params_.begin(), params_.end());
  return params;
}

std::vector<std::pair<std::string, std::string>> Connection::ConnectKeywords() const {
  std::vector<std::pair<std::string, std::string>> out;
  // First, so that the parameters (and a connection string among them) override them.
  for (const auto& [key, value] : kNetworkBounds)
    if (!Param(key)) out.emplace_back(key, value);
  for (const auto& [k, v] : ConnectParams()) {
    std::string key;
    for (char c : k) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (LibpqKeywords().count(key)) out.emplace_back(std::move(key), v);
  }
  return out;
}

namespace {

// A new server connection from keyword/value pairs; the caller checks its status.
pg_conn* ConnectWith(const std::vector<std::pair<std::string, std::string>>& keywords) {
  std::vector<const char*> kp, vp;
  for (const auto& [k, v] : keywords) {
    kp.push_back(k.c_str());
    vp.push_back(v.c_str());
  }
  kp.push_back(nullptr);
  vp.push_back(nullptr);
  return PQconnectdbParams(kp.data(), vp.data(), 1);
}

std::string ConnectError(pg_conn* c) {
  std::string why = PQerrorMessage(c);
  while (!why.empty() && why.back() == '\n') why.pop_back();
  return why;
}

}  // namespace

void Connection::ConnectFromParams() {
  pg_conn* c = ConnectWith(ConnectKeywords());
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string why = ConnectError(c);
    PQfinish(c);
    throw Error(why, "08001");
  }
  Install(c);
}

void Connection::Install(pg_conn* c) {
  PQsetNoticeProcessor(c, QuietNotice, nullptr);
  if (conn_ && owned_) PQfinish(conn_);
  conn_ = c;
  owned_ = true;
  lostBorrowed_ = false;
  txDepth_ = 0;
  ++generation_;
  ForgetPrepared();
  RunAfterConnect();
}

void Connection::RunAfterConnect() {
  // Not again from inside itself: a statement of the hook that meets a lost connection reconnects
  // without running the hook a second time.
  if (!afterConnect_ || inAfterConnect_) return;
  inAfterConnect_ = true;
  try {
    afterConnect_(*this);
  } catch (...) {
    inAfterConnect_ = false;
    throw;
  }
  inAfterConnect_ = false;
}

bool Connection::ReconnectInBackground() {
  if (Connected()) return true;
  if (!pending_.valid()) {
    qCWarning(lcDb).noquote() << "connection" << QString::fromStdString(name_) << "lost; reconnecting in the background";
    pending_ = std::async(std::launch::async, [keywords = ConnectKeywords()] { return ConnectWith(keywords); });
    return false;
  }
  if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  pg_conn* c = pending_.get();
  ++reconnects_;
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string why = ConnectError(c);
    PQfinish(c);
    failedAt_ = std::chrono::steady_clock::now();
    throw ConnectionLost(why, "08006");
  }
  // A borrowed handle is let go untouched; ours is finished.
  if (!owned_) conn_ = nullptr;
  Install(c);
  return true;
}

void Connection::Adopt(pg_conn* handle) {
  Close();
  conn_ = handle;
  owned_ = false;
  // Read now, while the host's handle is surely alive: a reconnect opens our own from them.
  adopted_.clear();
  if (PQconninfoOption* options = handle ? PQconninfo(handle) : nullptr) {
    for (const PQconninfoOption* o = options; o->keyword; ++o)
      if (o->val && *o->val) adopted_.emplace_back(o->keyword, o->val);
    PQconninfoFree(options);
  }
  ++generation_;
  ForgetPrepared();
}

void Connection::Close() {
  // A borrowed handle may already be gone (the host finished it before handing over a new one):
  // it is forgotten, never touched. Our statements stay in the host's session until it ends.
  if (conn_ && owned_) PQfinish(conn_);
  conn_ = nullptr;
  owned_ = false;
  lostBorrowed_ = false;
  txDepth_ = 0;
  ForgetPrepared();
}

bool Connection::Connected() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

void Connection::Reconnect() {
  if (!conn_ && !lostBorrowed_) throw Error("Connection '" + name_ + "' is not open");
  qCWarning(lcDb).noquote() << "connection" << QString::fromStdString(name_) << "lost; reconnecting";
  ++reconnects_;
  ++generation_;
  txDepth_ = 0;
  ForgetPrepared();
  if (!owned_) {
    // The host's handle is the host's to reset: it is let go, untouched, and the work goes on
    // over a connection of our own with the network bounds (a plain reset would wait on a
    // vanished server for as long as the host's settings let it).
    conn_ = nullptr;
    lostBorrowed_ = true;
    try {
      ConnectFromParams();
    } catch (const ConnectionLost&) {
      throw;
    } catch (const Error& e) {
      failedAt_ = std::chrono::steady_clock::now();
      throw ConnectionLost(e.what(), "08006");
    }
    return;
  }
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) {
    failedAt_ = std::chrono::steady_clock::now();
    throw ConnectionLost(ErrorText(nullptr, conn_), "08006");
  }
  PQsetNoticeProcessor(conn_, QuietNotice, nullptr);
  RunAfterConnect();
}

void Connection::EnsureConnected() {
  // Right after a failed attempt the server is still away: said at once, rather than holding the
  // caller for another connect time-out (a background reconnect is what brings it back).
  if (!Connected() && (lostBorrowed_ || conn_) && std::chrono::steady_clock::now() - failedAt_ < kQuietAfterFailure)
    throw ConnectionLost("the server is still away", "08006");
  if (!conn_ && lostBorrowed_) Reconnect();
  if (!conn_) throw Error("Connection '" + name_ + "' is not open", "08003");
  if (PQstatus(conn_) != CONNECTION_OK) Reconnect();
}

void Connection::ThrowConnectionLost(const std::string& why) {
  try {
    Reconnect();
  } catch (const Error& e) {
    qCWarning(lcDb).noquote() << "reconnect failed:" << QString::fromStdString(e.what());
  }
  throw ConnectionLost(why, "08006");
}

std::unique_ptr<Connection::Result> Connection::Run(const std::string& sql, const std::vector<std::optional<std::string>>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  const int n = static_cast<int>(params.size());

  PGresult* r = nullptr;
  auto it = prepared_.find(sql);
  if (it == prepared_.end() && prepared_.size() < kMaxPreparedStatements) {
    std::string stmt = NewStatementName();
    ++roundTrips_;
    ResultGuard prep{PQprepare(conn_, stmt.c_str(), sql.c_str(), n, nullptr)};
    if (PQresultStatus(prep.r) != PGRES_COMMAND_OK) {
      if (ConnectionGone(prep.r, conn_)) return nullptr;
      const char* state = PQresultErrorField(prep.r, PG_DIAG_SQLSTATE);
      throw Error(ErrorText(prep.r, conn_), state ? state : "");
    }
    it = prepared_.emplace(sql, stmt).first;
  }
  ++roundTrips_;
  if (it != prepared_.end())
    r = PQexecPrepared(conn_, it->second.c_str(), n, values.data(), nullptr, nullptr, 0);
  else
    r = PQexecParams(conn_, sql.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0);
  ResultGuard g{r};
  const auto status = PQresultStatus(r);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return ToResult(r);
  if (ConnectionGone(r, conn_)) return nullptr;
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  throw Error(ErrorText(r, conn_), state ? state : "");
}

std::unique_ptr<Connection::Result> Connection::Execute(const std::string& sql, const std::vector<std::optional<std::string>>& params,
                                                        bool retryable) {
  EnsureConnected();
  if (auto res = Run(sql, params)) return res;
  const std::string why = ErrorText(nullptr, conn_);
  if (retryable && txDepth_ == 0) {
    Reconnect();
    if (auto res = Run(sql, params)) return res;
  }
  ThrowConnectionLost(why);
}

bool Connection::RunBatch(const std::vector<Statement>& statements, std::vector<Outcome>& outcomes) {
  outcomes.clear();
  outcomes.resize(statements.size());
  if (PQenterPipelineMode(conn_) != 1) throw Error(ErrorText(nullptr, conn_));
  struct LeavePipeline {
    pg_conn* c;
    ~LeavePipeline() { PQexitPipelineMode(c); }
  } leave{conn_};
  // Statements prepared by this batch: their names are kept only once the server accepted them.
  std::vector<std::string> fresh(statements.size());
  ++roundTrips_;
  for (size_t i = 0; i < statements.size(); ++i) {
    const Statement& s = statements[i];
    std::vector<const char*> values;
    for (const auto& p : s.params) values.push_back(p ? p->c_str() : nullptr);
    const int n = static_cast<int>(values.size());
    auto it = prepared_.find(s.sql);
    std::string name = it != prepared_.end() ? it->second : std::string();
    if (name.empty() && prepared_.size() + i < kMaxPreparedStatements) {
      name = fresh[i] = NewStatementName();
      if (!PQsendPrepare(conn_, name.c_str(), s.sql.c_str(), n, nullptr)) return false;
    }
    const int sent = name.empty() ? PQsendQueryParams(conn_, s.sql.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0)
                                  : PQsendQueryPrepared(conn_, name.c_str(), n, values.data(), nullptr, nullptr, 0);
    const bool sync = !s.guardsNext || i + 1 == statements.size();
    if (!sent || (sync && !PQpipelineSync(conn_))) return false;
  }
  if (PQflush(conn_) != 0) return false;
  const auto failure = [this](PGresult* r) {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return std::make_exception_ptr(Error(ErrorText(r, conn_), state ? state : ""));
  };
  for (size_t i = 0; i < statements.size(); ++i) {
    // The prepare's result (when sent), then the statement's; each is followed by a null.
    for (int step = fresh[i].empty() ? 1 : 0; step < 2; ++step) {
      PGresult* r = PQgetResult(conn_);
      if (!r) return false;
      ResultGuard g{r};
      const auto status = PQresultStatus(r);
      if (step == 0 && status == PGRES_COMMAND_OK)
        prepared_.emplace(statements[i].sql, fresh[i]);
      else if (step == 1 && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
        outcomes[i].result = ToResult(r);
      else if (!outcomes[i].error)
        outcomes[i].error =
            status == PGRES_PIPELINE_ABORTED ? std::make_exception_ptr(Error("statement not run: an earlier one failed")) : failure(r);
      while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
    }
    if (statements[i].guardsNext && i + 1 < statements.size()) continue;
    ResultGuard sync{PQgetResult(conn_)};
    if (!sync.r || PQresultStatus(sync.r) != PGRES_PIPELINE_SYNC) return false;
  }
  return PQstatus(conn_) == CONNECTION_OK;
}

std::vector<Connection::Outcome> Connection::ExecuteBatch(const std::vector<Statement>& statements, bool retryable) {
  EnsureConnected();
  std::vector<Outcome> outcomes;
  if (statements.empty() || RunBatch(statements, outcomes)) return outcomes;
  const std::string why = ErrorText(nullptr, conn_);
  if (retryable && txDepth_ == 0) {
    Reconnect();
    if (RunBatch(statements, outcomes)) return outcomes;
  }
  ThrowConnectionLost(why);
}

void Connection::ExecuteSimple(const std::string& sql) {
  EnsureConnected();
  ++roundTrips_;
  ResultGuard g{PQexec(conn_, sql.c_str())};
  const auto status = PQresultStatus(g.r);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
  if (ConnectionGone(g.r, conn_)) ThrowConnectionLost(ErrorText(g.r, conn_));
  const char* state = PQresultErrorField(g.r, PG_DIAG_SQLSTATE);
  throw Error(ErrorText(g.r, conn_), state ? state : "");
}

}  // namespace db
