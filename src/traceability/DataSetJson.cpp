/*
 * Turns dataset records into JSON text, driven by a list of mappings. For each entry MemberValue
 * picks the value: the field's content converted to the entry's kind, or a default when the
 * dataset has no such column. RecordToJson reads the record at the cursor and does not move it,
 * while DataSetToJsonArray walks the whole dataset. Both give an empty text for a null dataset,
 * which is distinct from the "[]" of a dataset without records.
 */
#include "traceability/DataSetJson.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/Text.h"

namespace traceability {
namespace {

std::string IsoDateTime(const db::DateTime& dt) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", dt.date.year, dt.date.month, dt.date.day, dt.hour, dt.minute,
                dt.second, dt.millisecond);
  return buf;
}

// A missing column still gives a member of the expected JSON type; dates, having no neutral value,
// become null.
json::Value Default(JsonFieldKind kind) {
  switch (kind) {
    case JsonFieldKind::String:
      return "";
    case JsonFieldKind::Numeric:
    case JsonFieldKind::Integer:
      return 0;
    case JsonFieldKind::Boolean:
      return false;
    default:
      return nullptr;
  }
}

json::Value PresentValue(const db::Value& v, db::FieldKind fieldKind, JsonFieldKind kind) {
  switch (kind) {
    case JsonFieldKind::String:
      return v.AsString();
    case JsonFieldKind::Numeric:
      // An integer column is read as an integer, so large values do not pass through a float.
      if (db::IsIntegerKind(fieldKind)) return v.AsInteger();
      return v.AsFloat();
    case JsonFieldKind::Integer:
      return v.AsInteger();
    case JsonFieldKind::Boolean:
      return v.AsBoolean();
    case JsonFieldKind::Date:
      // Blank is tested on the text first, so an empty date becomes null and is not converted.
      if (text::IsBlank(v.AsString())) return nullptr;
      return db::FormatDate(v.AsDate());
    case JsonFieldKind::DateTime:
      if (text::IsBlank(v.AsString())) return nullptr;
      return IsoDateTime(v.AsDateTime());
    default:
      return nullptr;
  }
}

// The member of `mapping` set on `object`, unless its kind writes none.
void SetMember(json::Value& object, const JsonMapping& mapping, std::optional<json::Value> value) {
  // Assignment by name: a later entry with the same member replaces the earlier value.
  if (value) object[mapping.member] = std::move(*value);
}

}  // namespace

std::optional<json::Value> MemberValue(const db::DataSet& dataSet, const JsonMapping& mapping) {
  // Decided before the column lookup, so a Money entry leaves no member even where the column is
  // missing.
  if (mapping.kind == JsonFieldKind::Money) return std::nullopt;
  // A placeholder column (" ") never matches a field, whatever the dataset holds.
  const bool placeholder = text::IsBlank(mapping.column);
  const int index = placeholder ? -1 : dataSet.FindField(mapping.column);
  if (index < 0) return Default(mapping.kind);
  return PresentValue(dataSet.Field(index), dataSet.Fields()[index].kind, mapping.kind);
}

std::string RecordToJson(const db::DataSet* dataSet, const JsonMap& map, const std::string& invoices, bool includeInvoices) {
  if (!dataSet) return {};
  json::Value object = json::Value::object();
  for (const auto& mapping : map) SetMember(object, mapping, MemberValue(*dataSet, mapping));
  // Invoices that do not parse become an empty array, so the member is present either way.
  if (includeInvoices) object["notas_fiscais"] = json::Parse(invoices).value_or(json::Value::array());
  return json::Write(object);
}

std::string DataSetToJsonArray(db::DataSet* dataSet, const JsonMap& map) {
  if (!dataSet) return {};
  json::Value list = json::Value::array();
  for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
    json::Value object = json::Value::object();
    for (const auto& mapping : map) {
      // A present field takes kind and member from the list's first entry for that column.
      const JsonMapping* used = &mapping;
      // With two entries for one present column, the first entry's member is written twice and the
      // second's not at all. If the column is missing, each entry writes its own default.
      if (!text::IsBlank(mapping.column) && dataSet->FindField(mapping.column) >= 0)
        used = &*std::find_if(map.begin(), map.end(), [&](const JsonMapping& m) { return db::SameName(m.column, mapping.column); });
      SetMember(object, *used, MemberValue(*dataSet, *used));
    }
    list.push_back(std::move(object));
  }
  return json::Write(list);
}

}  // namespace traceability
