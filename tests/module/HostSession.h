/*
 * Each object opens its own libpq connection to the test database and runs every statement through
 * Exec, which WriteRows also uses to fill the session table. The raw handle is public so that a
 * test can pass it to the module, but this object keeps ownership and finishes it in the
 * destructor.
 */
#pragma once
// A host's own libpq session that hands its parameters to the module, as pesagem-host does.
#include <libpq-fe.h>

#include <string>
#include <utility>
#include <vector>

#include "support/PgTestDb.h"

struct HostSession {
  PGconn* conn = PQconnectdb(testsupport::PgTestDb::Instance().ConnInfo().c_str());
  ~HostSession() { PQfinish(conn); }

  std::string Exec(const std::string& sql, const std::vector<std::string>& params = {}) {
    std::vector<const char*> v;
    for (const auto& p : params) v.push_back(p.c_str());
    PGresult* r = PQexecParams(conn, sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    // The value is copied before PQclear frees the result; a command or an empty result gives an
    // empty string.
    std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) throw std::runtime_error(PQerrorMessage(conn));
    return out;
  }
  // Session rows: (name, value, order).
  void WriteRows(const std::vector<std::tuple<std::string, std::string, int>>& rows) {
    for (const auto& [name, value, order] : rows)
      Exec("insert into orvex.orvex_session(name, c_value, n_value) values ($1, $2, $3)", {name, value, std::to_string(order)});
  }
};
