// The public Session over one db::Connection, prepared as the station's sessions are.
#include <pesagemabate/Error.h>
#include <pesagemabate/Session.h>

#include "api/Errors.h"
#include "api/SessionAccess.h"
#include "platform/text/Text.h"
#include "session/SharedSession.h"

namespace pesagemabate {
namespace {

// The connection string may hold a password: the text of the failure is libpq's, which never
// repeats it, and the string itself is neither shown nor logged.
[[noreturn]] void ThrowOpenFailed(const std::exception& e) {
  throw Error(text::FillArgs(text::Translate("Session", "Não foi possível abrir a sessão do banco de dados: %1"), {e.what()}));
}

}  // namespace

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

Session Session::Borrow(void* pgconn, int company) {
  if (!pgconn) throw Error(text::Translate("Session", "Nenhuma conexão com o banco de dados foi informada."));
  Session s(SessionAccess::NewState(company));
  try {
    s.state_->connection.Adopt(static_cast<pg_conn*>(pgconn));
    if (!s.state_->connection.Connected()) throw db::Error(text::Translate("Session", "a conexão informada não está aberta"));
    session::PrepareSession(s.state_->connection, company);
  } catch (const std::exception& e) {
    ThrowOpenFailed(e);
  }
  return s;
}

void Session::SetCompany(int company) {
  State& state = *SessionAccess::StateOf(*this);
  api::Translated([&] { session::SetEmpresa(state.connection, company); });
  state.company = company;
}

int Session::Company() const { return SessionAccess::StateOf(*this)->company; }

bool Session::Connected() const { return SessionAccess::StateOf(*this)->connection.Connected(); }

}  // namespace pesagemabate
