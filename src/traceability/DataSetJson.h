#pragma once
// Mapping entries from a dataset column to a JSON member, and the conversion of records with a
// list of them (the request bodies of the traceability service).
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/json/Json.h"

namespace traceability {

enum class JsonFieldKind { String, Numeric, Integer, Boolean, Date, DateTime, Money };

struct JsonMapping {
  std::string column;  // dataset column, matched without regard to case; " " matches no field
  std::string member;  // JSON member name
  JsonFieldKind kind;
};

// An ordered mapping list.
using JsonMap = std::vector<JsonMapping>;

// The member value of an entry for the current record; nullopt when the kind writes no member.
std::optional<json::Value> MemberValue(const db::DataSet& dataSet, const JsonMapping& mapping);

// The current record as a JSON object text (empty without a dataset). With `includeInvoices` the
// member "notas_fiscais" holds the array parsed from `invoices`.
std::string RecordToJson(const db::DataSet* dataSet, const JsonMap& map, const std::string& invoices = {}, bool includeInvoices = false);
// Every record from the first as a JSON array text ("[]" when empty); leaves the dataset at its end.
std::string DataSetToJsonArray(db::DataSet* dataSet, const JsonMap& map);

}  // namespace traceability
