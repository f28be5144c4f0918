#pragma once
// One libpq connection, owned or borrowed from a host, known by a name ("Data_Base").
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Error.h"

struct pg_conn;

namespace db {

using ParamList = std::vector<std::pair<std::string, std::string>>;

// Parses "NAME=value" lines (the host's parameter list) into pairs; blank lines skipped.
ParamList ParseParamLines(const std::string& text);

class Connection {
 public:
  explicit Connection(std::string name);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& Name() const { return name_; }

  // Connection parameters: libpq keywords go to the server, the others (LANGUAGE, DEFAULT COMPANY)
  // are for the module to read. Names compare without regard to case.
  void SetParams(ParamList params) { params_ = std::move(params); }
  const ParamList& Params() const { return params_; }
  // What another connection to the same server takes: a borrowed handle's own parameters, then
  // the parameters given.
  ParamList ConnectParams() const;
  std::optional<std::string> Param(std::string_view name) const;

  // Opens an owned connection from the parameters (or a conninfo string) and runs the after-connect hook.
  void Open();
  void OpenConnInfo(const std::string& conninfo);
  // Adopts a foreign handle (the host's). It is never closed by us, and once given up (Close,
  // another Adopt, destruction) never touched again: the host may already have finished it.
  void Adopt(pg_conn* handle);
  // Gives up the handle without closing or using it when borrowed; closes it when owned.
  void Close();
  bool Connected() const;
  bool Owned() const { return owned_; }
  pg_conn* Handle() const { return conn_; }

  void SetAfterConnect(std::function<void(Connection&)> hook) { afterConnect_ = std::move(hook); }
  // The same without holding the caller: the connection is made on a thread of its own. False
  // while it is being made; true once it is back (the after-connect hook then ran on the caller's
  // thread); throws ConnectionLost when the attempt failed (the next call starts another).
  bool ReconnectInBackground();
  // Re-establishes a lost server connection and runs the after-connect hook. A borrowed handle
  // is never reset: it is let go and a connection of our own is opened from the parameters.
  void Reconnect();

  // Low-level execution used by Query: text with $n placeholders, text-format parameters.
  // `retryable` statements (plain reads outside a transaction) are sent again once after a reconnect.
  struct Result;
  std::unique_ptr<Result> Execute(const std::string& sql, const std::vector<std::optional<std::string>>& params, bool retryable);
  void ExecuteSimple(const std::string& sql);  // one round trip, no parameters, no result

  // Several statements in one round trip (libpq's pipeline mode), each with its own outcome: a
  // failing one does not stop the others (each ends in its own sync; inside an explicit
  // transaction the server then refuses the rest of it). `retryable` batches (plain reads outside
  // a transaction) are sent again once after a reconnect.
  struct Statement {
    std::string sql;
    std::vector<std::optional<std::string>> params;
    bool guardsNext = false;  // the next statement runs only if this one succeeded (no sync between)
  };
  struct Outcome {
    std::unique_ptr<Result> result;  // null when the statement failed
    std::exception_ptr error;
  };
  std::vector<Outcome> ExecuteBatch(const std::vector<Statement>& statements, bool retryable);

  // Transaction bookkeeping (db::Transaction). The generation changes at every reconnect, so a
  // transaction can tell that its work was lost with the old server connection.
  uint64_t Generation() const { return generation_; }
  int& TransactionDepth() { return txDepth_; }

  // Counters for benchmarks and tests.
  uint64_t RoundTrips() const { return roundTrips_; }
  uint64_t Reconnects() const { return reconnects_; }

 private:
  std::unique_ptr<Result> Run(const std::string& sql, const std::vector<std::optional<std::string>>& params);
  // False when the server connection broke before every outcome was read.
  bool RunBatch(const std::vector<Statement>& statements, std::vector<Outcome>& outcomes);
  void EnsureConnected();
  void ConnectFromParams();
  std::vector<std::pair<std::string, std::string>> ConnectKeywords() const;
  // Takes `c` as the connection (owned), the old one finished when it was ours.
  void Install(pg_conn* c);
  void RunAfterConnect();
  void ForgetPrepared() { prepared_.clear(); }
  [[noreturn]] void ThrowConnectionLost(const std::string& why);

  std::string name_;
  ParamList params_;
  ParamList adopted_;  // the borrowed handle's own parameters
  pg_conn* conn_ = nullptr;
  bool lostBorrowed_ = false;                         // a borrowed handle was let go and ours is not open yet
  std::future<pg_conn*> pending_;                     // a background reconnect under way
  std::chrono::steady_clock::time_point failedAt_{};  // the last reconnect that failed
  bool owned_ = false;
  std::function<void(Connection&)> afterConnect_;
  std::unordered_map<std::string, std::string> prepared_;
  uint64_t generation_ = 0;
  int txDepth_ = 0;
  uint64_t roundTrips_ = 0;
  uint64_t reconnects_ = 0;
  bool inAfterConnect_ = false;
};

// A completed statement's result, converted into a data set.
struct Connection::Result {
  DataSet data;
  int64_t rowsAffected = 0;
};

}  // namespace db
