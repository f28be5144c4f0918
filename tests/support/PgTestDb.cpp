/*
 * Gives a test process its database: the constructor clones one, or borrows the parent's when
 * PA_PG_DATABASE is set, and the destructor drops just a cloned one. Both go through a short-lived
 * connection to the postgres database, since a session cannot drop the database it is in.
 */
#include "support/PgTestDb.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include <libpq-fe.h>

#include "platform/db/Query.h"

namespace testsupport {
namespace {}  // namespace

PgTestDb& PgTestDb::Instance() {
  static PgTestDb db;
  return db;
}

PgTestDb::PgTestDb() {
  const char* host = std::getenv("PA_PG_HOST");
  if (!host) throw std::runtime_error("PA_PG_HOST is not set: run the db tests through ctest (it starts the cluster)");
  host_ = host;
  // A child process of a test works on its parent's database.
  if (const char* parents = std::getenv("PA_PG_DATABASE"); parents && *parents) {
    name_ = parents;
    conninfo_ = "host=" + host_ + " dbname=" + name_;
    borrowed_ = true;
    return;
  }
  name_ = "test_" + std::to_string(getpid());
  db::Connection admin("admin");
  admin.OpenConnInfo("host=" + host_ + " dbname=postgres");
  // A process that ended early may have left a database under the same pid.
  admin.ExecuteSimple("DROP DATABASE IF EXISTS " + name_);
  // Several test programs may clone at once; the template must have no other session meanwhile.
  for (int attempt = 0;; ++attempt) {
    try {
      admin.ExecuteSimple("CREATE DATABASE " + name_ + " TEMPLATE orvex");
      break;
    } catch (const db::Error& e) {
      // Attempts 0 to 50 are each followed by a 0.1 s wait; the next failure is thrown, after a
      // little over 5 s of waiting.
      if (attempt > 50) throw;
      usleep(100000);
    }
  }
  conninfo_ = "host=" + host_ + " dbname=" + name_;
}

PgTestDb::~PgTestDb() {
  if (borrowed_) return;
  // An exception leaving a destructor would end the program.
  try {
    db::Connection admin("admin");
    admin.OpenConnInfo("host=" + host_ + " dbname=postgres");
    admin.ExecuteSimple("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (...) {
  }
}

std::unique_ptr<db::Connection> PgTestDb::Connect(const std::string& name) const {
  auto c = std::make_unique<db::Connection>(name);
  c->OpenConnInfo(conninfo_);
  return c;
}

void PgTestDb::Truncate() const {
  auto c = Connect("truncate");
  // One TRUNCATE names the tables together. string_agg gives NULL when there are none, and the IF
  // keeps that from EXECUTE, which rejects a null command. schema_version keeps its rows.
  c->ExecuteSimple(R"(DO $$ DECLARE t text; BEGIN
      SELECT string_agg(format('%I.%I', schemaname, tablename), ', ') INTO t FROM pg_tables
       WHERE schemaname LIKE 'orvex%' AND tablename <> 'schema_version';
      IF t IS NOT NULL THEN EXECUTE 'TRUNCATE ' || t || ' RESTART IDENTITY CASCADE'; END IF;
    END $$)");
}

void PgTestDb::CutConnection(const db::Connection& c) const {
  const int pid = PQbackendPID(c.Handle());
  auto admin = Connect("admin");
  admin->ExecuteSimple("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
}

}  // namespace testsupport
