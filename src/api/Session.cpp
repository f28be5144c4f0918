// The public Session over one db::Connection, prepared as the station's sessions are.
#include <pesagemabate/Error.h>
#include <pesagemabate/Session.h>

#include <algorithm>
#include <map>

#include "api/Errors.h"
#include "api/SessionAccess.h"
#include "platform/Log.h"
#include "platform/db/Query.h"
#include "platform/text/Text.h"
#include "session/SharedSession.h"

namespace pesagemabate {
namespace {

// The connection string may hold a password: the text of the failure is libpq's, which never
// repeats it, and the string itself is neither shown nor logged.
[[noreturn]] void ThrowOpenFailed(const std::exception& e) {
  throw Error(text::FillArgs(text::Translate("Session", "Não foi possível abrir a sessão do banco de dados: %1"), {e.what()}));
}

// Each setting's value; none for a custom setting never given one.
using Settings = std::map<std::string, std::optional<std::string>>;

// Every built-in setting of the connection, the role, and the system's own settings the database
// routines write (pg_settings shows neither the role nor custom settings).
Settings ReadSettings(db::Connection& c) {
  Settings settings;
  const db::RowSet rows = db::Query(c,
                                    "select name, setting from pg_settings union all select 'role', current_setting('role') "
                                    "union all select n, current_setting(n, true) from unnest(string_to_array(:custom, ',')) n")
                              .Bind("custom", "orvex.empresa,orvex.inconsistencia_verificada,orvex.inconsistencia_sessao")
                              .All();
  // emplace, not operator[]: its std::piecewise_construct would be a unique symbol the library exports.
  for (const db::Row& r : rows) settings.emplace(r.Get<std::string>("name"), r.Optional<std::string>("setting"));
  return settings;
}

// The settings that differ from `before` with their former values, the role first: given back
// first, it restores the caller's privileges before the rest.
std::vector<std::pair<std::string, std::optional<std::string>>> ChangedSince(db::Connection& c, const Settings& before) {
  std::vector<std::pair<std::string, std::optional<std::string>>> changed;
  for (const auto& [name, value] : ReadSettings(c)) {
    auto was = before.find(name);
    const std::optional<std::string> former = was == before.end() ? std::nullopt : was->second;
    if (former != value) changed.emplace_back(name, former);
  }
  std::stable_partition(changed.begin(), changed.end(), [](const auto& s) { return s.first == "role"; });
  return changed;
}

}  // namespace

Session::State::~State() {
  if (!borrowed || connection.Handle() != borrowed || !connection.Connected()) return;  // broken: ours now, the caller's untouched
  try {
    for (const auto& [name, value] : formerSettings)
      db::Query(connection, "select set_config(:name, :value, false)").Bind("name", name).Bind("value", value.value_or("")).Open();
  } catch (const std::exception& e) {
    qCWarning(lcStation) << "the borrowed connection could not be given back as it was:" << e.what();
  }
}

std::shared_ptr<Session::State> SessionAccess::NewState(int company) {
  auto state = std::make_shared<Session::State>();
  state->company = company;
  state->connection.SetAfterConnect([s = state.get()](db::Connection& c) { session::PrepareSession(c, s->company); });
  return state;
}

const std::shared_ptr<Session::State>& SessionAccess::StateOf(const Session& session) {
  if (!session.state_) throw UsageError(text::Translate("Session", "A sessão foi movida para outro objeto e não pode mais ser usada."));
  return session.state_;
}

Session::Session(std::shared_ptr<State> state) : state_(std::move(state)) {}

Session::Session(const std::string& conninfo, int company) : state_(SessionAccess::NewState(company)) {
  try {
    state_->connection.OpenConnInfo(conninfo);
  } catch (const std::exception& e) {
    ThrowOpenFailed(e);
  }
}

Session Session::Borrow(pg_conn* connection, int company) {
  if (!connection) throw Error(text::Translate("Session", "Nenhuma conexão com o banco de dados foi informada."));
  Session s(SessionAccess::NewState(company));
  State& state = *s.state_;
  try {
    state.connection.Adopt(connection);
    if (!state.connection.Connected()) throw db::Error(text::Translate("Session", "a conexão informada não está aberta"));
    const Settings before = ReadSettings(state.connection);
    state.borrowed = connection;
    try {
      session::PrepareSession(state.connection, company);
    } catch (const std::exception&) {
      state.formerSettings = ChangedSince(state.connection, before);  // what was changed before the failure is undone too
      throw;
    }
    state.formerSettings = ChangedSince(state.connection, before);
  } catch (const std::exception& e) {
    ThrowOpenFailed(e);
  }
  return s;
}

Session Session::Borrow(void* pgconn, int company) { return Borrow(static_cast<pg_conn*>(pgconn), company); }

void Session::SetCompany(int company) {
  State& state = *SessionAccess::StateOf(*this);
  api::Translated([&] { session::SetEmpresa(state.connection, company); });
  state.company = company;
}

int Session::Company() const { return SessionAccess::StateOf(*this)->company; }

bool Session::Connected() const { return SessionAccess::StateOf(*this)->connection.Connected(); }

}  // namespace pesagemabate
