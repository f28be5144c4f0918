/*
 * Turns a stored ZPL layout into printed labels. The print routine loads the layout's query and
 * the template for one printer resolution, binds the caller's parameters to the query, then fills
 * and sends one copy of the template per row. Loading and the parameter check come before the
 * query opens, so a bad layout or an unknown parameter raises with no label sent.
 */
#include "labels/ZplTemplate.h"

#include <QString>
#include <cmath>
#include <stdexcept>

#include "labels/LabelOutput.h"
#include "labels/ValueText.h"
#include "platform/db/Query.h"
#include "platform/text/Text.h"
#include "session/GlobalRoutines.h"

namespace labels {
namespace {

// Resolution code of this station's label printer; 203 dpi ("1") when the station has no row.
std::string StationResolution(db::Connection& database) {
  db::Query q(database,
              "select B.RESOLUCAO_IMPRESSORA_ZEBRA from orvex_pcp.parametro_balanca b where b.codigo_empresa = :codigo_empresa and "
              "b.estacao = :estacao");
  const std::optional<db::Row> station =
      q.Bind("codigo_empresa", session::CurrentCompany(database)).Bind("estacao", session::WorkstationName()).Optional();
  if (!station) return "1";
  // A station row without a resolution gives a code no template has.
  return station->Optional<std::string>("RESOLUCAO_IMPRESSORA_ZEBRA").value_or("");
}

// The text of a column the layout must fill.
std::string RequiredColumn(const db::Row& layout, const char* column, const std::string& description, const std::string& number) {
  // A null column becomes "" here, so it raises the same operator text as a blank one.
  std::string value = layout.Optional<std::string>(column).value_or("");
  if (text::IsBlank(value))
    throw std::runtime_error(text::FillArgs(
        text::Translate("ZplTemplate", "O campo %1 do Layout Etiqueta (%2) está vazio. Por favor verifique."), {description, number}));
  return value;
}

// The name a placeholder is written with. PostgreSQL folds unquoted names to lower case where the
// layouts were written against upper-case column names, so an all-lower-case name reads upper.
QString PlaceholderName(const std::string& column) {
  const QString name = QString::fromStdString(column);
  // "peso_liquido" gives "PESO_LIQUIDO", while a quoted "Peso" has a capital and stays "Peso".
  return name == name.toLower() ? name.toUpper() : name;
}

}  // namespace

ZplTemplate ZplTemplate::Load(db::Connection& database, double layoutId, const std::string& resolution) {
  const std::string number = db::FormatFloat(layoutId);
  db::Query q(database,
              "SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi FROM ORVEX_VEN.LAYOUT_EXP L "
              "WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP AND L.NOVO_LAYOUT = 1");
  // A layout whose NOVO_LAYOUT is not 1 is filtered out by the query and reported as not found.
  const std::optional<db::Row> layout = q.Bind("ID_LAYOUT_EXP", layoutId).Optional();
  if (!layout)
    throw std::runtime_error(
        text::FillArgs(text::Translate("ZplTemplate", "Layout Etiqueta (%1) não localizado. Por favor verifique."), {number}));
  std::string query = RequiredColumn(*layout, "SQL", "Comando SQL", number);
  static const struct {
    const char* code;
    const char* column;
    const char* dpi;
  } kTemplates[] = {
      {"1", "LAYOUT_ETIQUETA", "203 dpi"}, {"2", "LAYOUT_ETIQUETA_300dpi", "300 dpi"}, {"3", "LAYOUT_ETIQUETA_600dpi", "600 dpi"}};
  std::string zpl;
  // Only the column of the matching code is checked: with "2", a blank 300 dpi template raises,
  // but a blank 203 dpi one goes unnoticed.
  for (const auto& t : kTemplates)
    if (resolution == t.code) zpl = RequiredColumn(*layout, t.column, text::Translate("ZplTemplate", "Código ZPL ") + t.dpi, number);
  return ZplTemplate(std::move(query), std::move(zpl));
}

std::string ZplTemplate::Fill(const db::DataSet& row) const {
  QString label = QString::fromStdString(zpl_);
  for (int i = 0; i < row.FieldCount(); ++i) {
    const QString name = PlaceholderName(row.Fields()[static_cast<size_t>(i)].name);
    const std::string value = ValueText(row.Field(i));
    const QString plain = "<<" + name + ">>", unicode = "<<UNICODE " + name + ">>";
    // The test is case-sensitive and the replacement is not: for column PESO, a label holding
    // <<PESO>> and <<peso>> has both filled, but one holding only <<peso>> keeps it. A null value
    // leaves nothing in the placeholder's place.
    if (label.contains(plain)) label.replace(plain, QString::fromStdString(value), Qt::CaseInsensitive);
    // The value is decoded from hex only when this form is present, so ordinary columns never go
    // through HexToText.
    if (label.contains(unicode)) label.replace(unicode, QString::fromStdString(session::HexToText(value)), Qt::CaseInsensitive);
  }
  return label.toStdString();
}

bool PrintZplLayout(db::Connection& database, const LayoutParameters& parameters, const std::string& port, const std::string& fixedQuery,
                    const std::string& resolution, double layoutId) {
  const std::string number = db::FormatFloat(layoutId);
  const ZplTemplate zpl = ZplTemplate::Load(database, layoutId, resolution.empty() ? StationResolution(database) : resolution);
  // A fixed query replaces only the statement; Load has already required the layout's own SQL to
  // be filled.
  db::Query data(database, text::IsBlank(fixedQuery) ? zpl.Query() : fixedQuery);
  // Every parameter must have an entry before anything is bound or run.
  for (const auto& name : data.ParamNames())
    if (!parameters.Find(text::ToUpper(name)))
      throw std::runtime_error(
          text::FillArgs(text::Translate("CarcassLabelPrinter",
                                         "Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na Rotina de Impressão"),
                         {name, number}));
  for (const auto& name : data.ParamNames()) {
    // The dereference relies on the loop above having found every name. Lookup uses the upper-case
    // name, binding the name as the query spells it.
    const LayoutParameter& p = *parameters.Find(text::ToUpper(name));
    data.Bind(name, BoundValue(name, p.value, p.type));
  }
  data.Open();
  // Each row is recorded only after its label is sent. If row 3 fails, rows 1 and 2 are already
  // sent and recorded; a query without rows sends nothing and still returns true.
  for (; !data.Eof(); data.Next()) {
    SendLabel(zpl.Fill(data), port);
    session::MarkLayoutUsed(database, std::llround(layoutId));
  }
  return true;
}

}  // namespace labels
