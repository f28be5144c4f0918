#pragma once
// The module's small global routines: server time, company, workstation name, sequences,
// configuration values, generic lookups. Each runs its own query on the connection its caller
// works on and lets database errors propagate unless said otherwise.
#include <cstdint>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace session {

// Reads the host's hand-over rows ("*BDE*" names) as "NAME=value" lines and deletes them.
std::string ReadSessionParameters(db::Connection& db);
db::DateTime ServerDateTime(db::Connection& db);
// The company selected in the database session.
int CurrentCompany(db::Connection& db);
// Next value of the sequence; "Sequence <name> não existe!" in place of any database error.
int64_t NextSequenceValue(db::Connection& db, const std::string& sequence);
// That column of the first configuration row; Null when there is none.
db::Value ConfigValue(db::Connection& db, const std::string& column);
// `column` of the first row of `table` whose `key` equals `value` (and `condition`, when given).
db::Value LookupValue(db::Connection& db, const std::string& table, const std::string& column, const std::string& key,
                      const db::Value& value, const std::string& condition = {});
// The company's name in upper case; "<Todas>" for a code of zero or less.
std::string CompanyName(db::Connection& db, int64_t code);
// The remote-desktop client's name, else the computer's, in upper case.
std::string WorkstationName();
// The computer's name (at most 15 characters, the limit the plant's systems expect).
std::string ComputerName();
// Hexadecimal digits read as UTF-16 little-endian characters; stops at the first bad pair.
std::string HexToText(const std::string& hex);
// Records that a label layout was used.
void MarkLayoutUsed(db::Connection& db, int64_t idLayout);

}  // namespace session
