#pragma once
// The weighing station's statements with the values the station binds on the loaded day, and the
// plans of them (see StationPlans.cpp).
#include <map>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace benchbase {

struct Statement {
  std::string name;
  std::string sql;
  bool read = true;  // a write is only explained, never run
  std::map<std::string, db::Value> values;
  db::Value Value(const std::string& parameter) const;
};

// Every statement of the cycle, bound as the station binds them for `company` on the server's day.
std::vector<Statement> CycleStatements(db::Connection& c, int company);

// `ms`: measured time per open of the read statements, by name.
void WritePlans(db::Connection& c, const std::vector<Statement>& statements, const std::map<std::string, double>& ms,
                const std::string& file);

}  // namespace benchbase
