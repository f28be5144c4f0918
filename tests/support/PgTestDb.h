#pragma once
// A database of the throwaway test cluster for one test executable: cloned from the migrated
// "orvex" template on first use, dropped at exit. Tests reset it with Truncate().
#include <memory>
#include <string>

#include "platform/db/Connection.h"

namespace testsupport {

class PgTestDb {
 public:
  static PgTestDb& Instance();
  const std::string& ConnInfo() const { return conninfo_; }
  const std::string& Host() const { return host_; }
  const std::string& Name() const { return name_; }
  // A new owned connection named `name`.
  std::unique_ptr<db::Connection> Connect(const std::string& name = "Data_Base") const;
  // Empties every table of the orvex schemas and restarts their sequences.
  void Truncate() const;
  // Ends the server process behind `c`, as a server restart or a cut network does for that
  // connection, without disturbing the other test programs sharing the cluster.
  void CutConnection(const db::Connection& c) const;
  ~PgTestDb();

 private:
  PgTestDb();
  std::string host_, name_, conninfo_;
  bool borrowed_ = false;  // the parent process's database: neither made nor dropped here
};

}  // namespace testsupport
