#pragma once
// The plant's database session the dialogs read through (libpesagemabate-dialogs): opened from a
// libpq connection string, or a libpq connection the caller already holds, and prepared as the
// station prepares its own (the application role, the national-language parameters, the company).
// Copies share one connection, closed with the last copy; a moved-from session throws
// pesagemabate::UsageError on use. Use it on one thread, the one that runs the dialogs. A connection
// that breaks is opened again at the next statement.
#include <pesagemabate/Export.h>

#include <memory>
#include <string>

struct pg_conn;  // libpq's PGconn

namespace pesagemabate {

class PESAGEMABATE_EXPORT Session {
 public:
  // Connects at once. Throws pesagemabate::Error when the connection string is malformed, the
  // server cannot be reached or refuses the login, or the session cannot be prepared.
  explicit Session(const std::string& conninfo, int company = 1);
  // Borrows the caller's open libpq connection: it is prepared as above and never closed; it must
  // stay open while a copy of the session exists. When the last copy goes, the connection is given
  // back as it was: its role and every setting the preparation or SetCompany changed have their
  // former values again. Should it break, the session goes on over a connection of its own made
  // from the same parameters (and the caller's is left alone). Throws pesagemabate::Error.
  static Session Borrow(pg_conn* connection, int company = 1);
  // The former signature, kept for programs built against it.
  [[deprecated("pass the PGconn* itself")]] static Session Borrow(void* pgconn, int company = 1);

  // The company of the statements that follow.
  void SetCompany(int company);
  int Company() const;
  bool Connected() const;

 private:
  struct State;
  explicit Session(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
  friend struct SessionAccess;
};

}  // namespace pesagemabate
