/*
 * Turns dataset rows into JSON text by walking a mapping list, where an entry names a column, the
 * member to write and the kind that selects the conversion. ValorDoCampo gives the converted
 * field, a default when the column is not found, or nothing, and DefineMembro writes a member only
 * when there is a value. RegistroParaJSON converts the row the dataset stands on without moving
 * it, while DataSetParaJSONArray drives the cursor from the first row to the end.
 */
#include "traceability/UDeDadosParaJSON.h"
#include "traceability/FMXUtils.h"

#include <algorithm>
#include <cstdio>

namespace {

// Zero-padded with milliseconds and no zone: 5 March 2024, 7:08:09 and 4 ms gives
// "2024-03-05T07:08:09.004".
std::string FormataDataHora(const db::DateTime& dt) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", dt.date.year, dt.date.month, dt.date.day, dt.hour, dt.minute,
                dt.second, dt.millisecond);
  return buf;
}

// Used when the column is not in the dataset. Both date kinds fall to the last branch and become
// null.
json::Value Padrao(TJSONTipoCampo tipo) {
  switch (tipo) {
    case TJSONTipoCampo::tpString:
      return "";
    case TJSONTipoCampo::tpNumeric:
    case TJSONTipoCampo::tpInteger:
      return 0;
    case TJSONTipoCampo::tpBoolean:
      return false;
    default:
      return nullptr;
  }
}

json::Value ValorPresente(const db::Value& v, db::FieldKind kind, TJSONTipoCampo tipo) {
  switch (tipo) {
    case TJSONTipoCampo::tpString:
      return v.AsString();
    case TJSONTipoCampo::tpNumeric:
      // An integer column stays an integer under tpNumeric; other column kinds go out as floating
      // point.
      if (db::IsIntegerKind(kind)) return v.AsInteger();
      return v.AsFloat();
    case TJSONTipoCampo::tpInteger:
      return v.AsInteger();
    case TJSONTipoCampo::tpBoolean:
      return v.AsBoolean();
    case TJSONTipoCampo::tpDate:
      if (TrimTexto(v.AsString()).empty()) return nullptr;
      return db::FormatDate(v.AsDate());
    case TJSONTipoCampo::tpDateTime:
      if (TrimTexto(v.AsString()).empty()) return nullptr;
      return FormataDataHora(v.AsDateTime());
    default:
      return nullptr;
  }
}

// The member of `entrada` set on `objeto`, unless its kind writes none.
void DefineMembro(json::Value& objeto, const TDeDadosParaJSON& entrada, std::optional<json::Value> valor) {
  if (valor) objeto[entrada.NomeColunaAPI()] = std::move(*valor);
}

}  // namespace

std::optional<json::Value> ValorDoCampo(const db::DataSet& ADataSet, const TDeDadosParaJSON& AEntrada) {
  // No value differs from null here: the member is left out of the object altogether.
  if (AEntrada.TipoDoCampoJSON() == TJSONTipoCampo::tpMoney) return std::nullopt;
  // A placeholder column (" ") never matches a field, whatever the dataset holds.
  const bool marcador = TrimTexto(AEntrada.NomeColunaDataSet()).empty();
  const int index = marcador ? -1 : ADataSet.FindField(AEntrada.NomeColunaDataSet());
  if (index < 0) return Padrao(AEntrada.TipoDoCampoJSON());
  return ValorPresente(ADataSet.Field(index), ADataSet.Fields()[index].kind, AEntrada.TipoDoCampoJSON());
}

std::string RegistroParaJSON(const db::DataSet* ADataSet, const TListaDadosParaJSON& AMapa, const std::string& ANotasFiscais,
                             bool AIncluiNotas) {
  if (!ADataSet) return {};
  json::Value objeto = json::Value::object();
  for (const auto& entrada : AMapa) DefineMembro(objeto, entrada, ValorDoCampo(*ADataSet, entrada));
  // Text that does not parse becomes an empty array, so the member is present either way.
  if (AIncluiNotas) objeto["notas_fiscais"] = json::Parse(ANotasFiscais).value_or(json::Value::array());
  return json::Write(objeto);
}

std::string DataSetParaJSONArray(db::DataSet* ADataSet, const TListaDadosParaJSON& AMapa) {
  if (!ADataSet) return {};
  json::Value lista = json::Value::array();
  for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
    json::Value objeto = json::Value::object();
    for (const auto& entrada : AMapa) {
      // A present field takes kind and member from the list's first entry for that column.
      const TDeDadosParaJSON* usada = &entrada;
      // With {"A","x"} and {"A","y"} and a column A, both turns write "x" and "y" never appears.
      // The search cannot run off the end, because the entry at least matches itself.
      if (!TrimTexto(entrada.NomeColunaDataSet()).empty() && ADataSet->FindField(entrada.NomeColunaDataSet()) >= 0)
        usada = &*std::find_if(AMapa.begin(), AMapa.end(),
                               [&](const TDeDadosParaJSON& e) { return db::SameName(e.NomeColunaDataSet(), entrada.NomeColunaDataSet()); });
      DefineMembro(objeto, *usada, ValorDoCampo(*ADataSet, *usada));
    }
    lista.push_back(std::move(objeto));
  }
  return json::Write(lista);
}
