#pragma once
// The module's small global routines: server time, company, workstation name, sequences,
// configuration values, generic lookups. Each runs its own query on "Data_Base" (unless a
// connection name is given) and lets database errors propagate unless said otherwise.
#include <cstdint>
#include <string>

#include "platform/db/Value.h"

namespace session {

// Reads the host's hand-over rows ("*BDE*" names) as "NAME=value" lines and deletes them.
std::string ReadSessionParameters();
db::DateTime ServerDateTime();
// The company selected in the database session.
int CurrentEmpresa();
// Next value of the sequence; "Sequence <name> não existe!" in place of any database error.
int64_t NextSequenceValue(const std::string& sequence);
// That column of the first configuration row; Null when there is none.
db::Value ConfigValue(const std::string& column);
// `column` of the first row of `table` whose `key` equals `value` (and `condition`, when given).
db::Value LookupValue(const std::string& table, const std::string& column, const std::string& key, const db::Value& value,
                      const std::string& condition = {});
// The company's name in upper case; "<Todas>" for a code of zero or less.
std::string EmpresaName(int64_t codigo);
// The remote-desktop client's name, else the computer's, in upper case.
std::string WorkstationName();
// The computer's name (at most 15 characters, the limit the plant's systems expect).
std::string ComputerName();
// Hexadecimal digits read as UTF-16 little-endian characters; stops at the first bad pair.
std::string HexToText(const std::string& hex);
// Records that a label layout was used, on the named connection.
void MarkLayoutUsed(const std::string& connection, int64_t idLayout);

}  // namespace session
