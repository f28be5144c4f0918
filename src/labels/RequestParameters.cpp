/*
 * Turns a LabelRequest into typed values for the parameters of a layout query, one name at a time.
 * The table kRules is the single source: RequestParameterNames lists its names, and
 * RequestParameter finds a name and runs only the rule beside it, so listing names never queries
 * the database. Most rules just read a request field; the station and company ones look values up
 * on the connection passed in. The layout kind reaches each rule, since some names are for
 * templates only and others change type or fallback.
 */
#include "labels/RequestParameters.h"

#include "platform/db/DataSet.h"
#include "platform/text/Text.h"
#include "session/GlobalRoutines.h"

namespace labels {
namespace {

using Rule = std::optional<TypedValue> (*)(db::Connection&, const LabelRequest&, LayoutKind);

// Values are tagged here, not converted: a code held as text stays text until BoundValue turns it
// into the tagged type.
std::optional<TypedValue> Real(const db::Value& v) { return TypedValue{ParameterType::Float, v}; }
// Takes the plain numbers, the int pieceCount included, and gives them the same Float tag.
std::optional<TypedValue> Real(double v) { return Real(db::Value(v)); }
std::optional<TypedValue> Text(const db::Value& v) { return TypedValue{ParameterType::String, v}; }
std::optional<TypedValue> DateTime(const db::Value& v) { return TypedValue{ParameterType::DateTime, v}; }
// The value p is already built when the kind is tested, so a lookup passed in here would run for
// column layouts as well.
std::optional<TypedValue> TemplateOnly(LayoutKind k, std::optional<TypedValue> p) { return k == LayoutKind::Template ? p : std::nullopt; }

// The company of the production line when the request names one; column layouts fall back to
// the request's company when the line has none.
db::Value RequestCompany(db::Connection& db, const LabelRequest& r, LayoutKind k) {
  // Zero stands for no production line and skips the lookup.
  if (r.productionLineId == 0) return r.companyCode;
  db::Value v = session::LookupValue(db, "ORVEX_PCP.LINHA_PRODUCAO", "CODIGO_EMPRESA", "ID_LINHA_PRODUCAO", db::Value(r.productionLineId));
  // With company 3 on the request and a line whose company reads as empty, Columns yields 3, while
  // Template passes on the empty value that was looked up.
  return k == LayoutKind::Columns && v.AsString().empty() ? r.companyCode : v;
}

// Both sides of the comparison are upper-cased, the column by SQL and the station name here, so
// their stored case does not matter.
db::Value StationParameterId(db::Connection& db) {
  return session::LookupValue(db, "ORVEX_PCP.PARAMETRO_BALANCA", "ID_PARAMETRO_BALANCA", "upper(ESTACAO)",
                              text::ToUpper(session::WorkstationName()));
}

// Lambdas without captures convert to plain function pointers, so a rule can use only its
// arguments and global session calls. A new parameter needs just one row in the table below.
struct Entry {
  const char* name;
  Rule rule;
};

// clang-format off
const Entry kRules[] = {
  {"ID_LOTE_ENTRADA", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.inputLotId); }},
  {"NUMERO_CAIXA", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Text(r.boxNumber); }},
  {"ID_IDIOMA", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.languageId); }},
  {"MAQUINA", [](db::Connection& db, const LabelRequest&, LayoutKind) { return Text(StationParameterId(db)); }},
  {"DATA_IMPRESSA", [](db::Connection&, const LabelRequest& r, LayoutKind) { return DateTime(r.printedDate); }},
  {"DATA_PRODUCAO", [](db::Connection&, const LabelRequest& r, LayoutKind) { return DateTime(r.productionDate); }},
  {"DATA", [](db::Connection&, const LabelRequest& r, LayoutKind k) { return TemplateOnly(k, DateTime(r.productionDate)); }},
  {"PESO", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.netWeight); }},
  {"NUMERO_LOTE", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.lotNumber); }},
  {"DATA_VALIDADE", [](db::Connection&, const LabelRequest& r, LayoutKind k) {
     // The type follows the kind: Date with the day alone for column layouts, DateTime with the
     // time kept for templates.
     return k == LayoutKind::Columns ? std::optional<TypedValue>({ParameterType::Date, r.expiryDate.date}) : DateTime(r.expiryDate); }},
  {"QUANTIDADE", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.pieceCount); }},
  {"CODIGO_PRODUTO", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Text(r.productCode); }},
  {"TARA_CAIXA", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.boxTare); }},
  {"TARA_EMBALAGEM", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.packagingTare); }},
  {"PESO_BRUTO", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.grossWeight); }},
  {"PESO_LIQUIDO", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.netWeight); }},
  {"SEQUENCIAL_PRODUTO", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.productSequence); }},
  {"CODIGO_EMPRESA", [](db::Connection& db, const LabelRequest& r, LayoutKind k) { return Real(RequestCompany(db, r, k)); }},
  // Internal labels of template layouts carry the product code here (the plant's own convention).
  {"EMPRESA", [](db::Connection& db, const LabelRequest& r, LayoutKind k) {
     // CODIGO_PRODUTO gives the same code as String; the Integer tag here makes BoundValue convert
     // it with AsInteger. The production line plays no part in this branch.
     return k == LayoutKind::Template && r.internalLabel ? std::optional<TypedValue>({ParameterType::Integer, r.productCode})
                                                         : Real(RequestCompany(db, r, k)); }},
  {"CLIENTE", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.customerCode); }},
  {"CODIGO_FABRICA", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Text(r.factoryBarcode); }},
  {"PRODUTO_SIMILAR", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Text(r.similarProductCode); }},
  {"SEQUENCIAL_PRODUTO_SIMILAR", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.similarProductSequence); }},
  {"ID_CARCACA_PESAGEM", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.carcassWeighingId); }},
  {"CRACHA", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Text(r.badge); }},
  {"DATA_ABATE", [](db::Connection&, const LabelRequest& r, LayoutKind) { return DateTime(r.slaughterDate); }},
  {"EMPRESA_CONECTADA", [](db::Connection& db, const LabelRequest&, LayoutKind) { return Real(session::CurrentCompany(db)); }},
  {"ID_PALLET", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.palletId); }},
  {"ID_GANCHEIRA", [](db::Connection&, const LabelRequest& r, LayoutKind) { return Real(r.hookRackId); }},
  {"BANDA", [](db::Connection&, const LabelRequest& r, LayoutKind) { return std::optional<TypedValue>({ParameterType::Integer, r.banda}); }},
  {"RASTREABILIDADE", [](db::Connection&, const LabelRequest& r, LayoutKind k) { return TemplateOnly(k, Text(r.traceabilityCode)); }},
  {"ID_TABELA_PCP", [](db::Connection&, const LabelRequest& r, LayoutKind k) { return TemplateOnly(k, Real(r.pcpTableId)); }},
  {"ID_ITEM_TABELA_PCP", [](db::Connection&, const LabelRequest& r, LayoutKind k) { return TemplateOnly(k, Real(r.pcpTableItemId)); }},
  {"CODIGO_BARRA", [](db::Connection&, const LabelRequest& r, LayoutKind k) {
     // A normal label supplies nothing here for either kind, and an internal label does so only
     // for templates.
     return r.internalLabel ? TemplateOnly(k, Text(r.internalLabelBarcode)) : std::nullopt; }},
};
// clang-format on

}  // namespace

const std::vector<std::string>& RequestParameterNames() {
  // Filled once, on the first call, and never changed afterwards, so callers may hold on to the
  // reference. Names come out in table order, which makes the order of the rows matter.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& r : kRules) v.emplace_back(r.name);
    return v;
  }();
  return names;
}

std::optional<TypedValue> RequestParameter(db::Connection& db, const std::string& name, const LabelRequest& request, LayoutKind kind) {
  // The first matching row decides, even when its rule answers nullopt; a second row with the same
  // name would never be reached.
  for (const auto& r : kRules)
    if (db::SameName(r.name, name)) return r.rule(db, request, kind);
  // Nothing in the table has this name. That is indistinguishable, for the caller, from a known
  // name whose rule supplies nothing for this request.
  return std::nullopt;
}

}  // namespace labels
