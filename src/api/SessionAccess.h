#pragma once
// What the dialogs of the public API read a Session through: its connection, as the ui layer's
// database source.
#include <pesagemabate/Session.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "ui/DatabaseSource.h"

namespace pesagemabate {

struct Session::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Gives a borrowed connection back as it was.
  ~State();

  db::Connection connection{"Data_Base"};
  int company = 1;
  // A borrowed connection, and the settings its preparation changed with their former values
  // (none: the setting did not exist, as a custom one before its first use).
  pg_conn* borrowed = nullptr;
  std::vector<std::pair<std::string, std::optional<std::string>>> formerSettings;
};

struct SessionAccess {
  // A session's state whose every connection, the first and any made after a lost one, is
  // prepared with the company of the moment.
  static std::shared_ptr<Session::State> NewState(int company);
  // A moved-from session has none: its use is a pesagemabate::UsageError.
  static const std::shared_ptr<Session::State>& StateOf(const Session& session);
  // The dialogs share the session's state, so the connection lives as long as the dialogs do.
  static ui::DatabaseSource Source(const Session& session) {
    return [state = StateOf(session)]() -> db::Connection& { return state->connection; };
  }
};

}  // namespace pesagemabate
