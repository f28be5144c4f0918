#include "labels/ZplTemplate.h"

#include <QString>
#include <cmath>
#include <stdexcept>

#include "labels/LabelLookups.h"
#include "labels/LabelOutput.h"
#include "labels/ValueText.h"
#include "platform/db/Query.h"
#include "platform/text/Text.h"

namespace labels {
namespace {

// Resolution code of this station's label printer; 203 dpi ("1") when the station has no row.
std::string StationResolution() {
  db::Query q(kDataBase,
              "select B.RESOLUCAO_IMPRESSORA_ZEBRA from orvex_pcp.parametro_balanca b where b.codigo_empresa = :codigo_empresa and "
              "b.estacao = :estacao");
  q.Bind("codigo_empresa", session::CurrentEmpresa()).Bind("estacao", session::WorkstationName()).Open();
  return q.IsEmpty() ? "1" : q.FieldByName("RESOLUCAO_IMPRESSORA_ZEBRA").AsString();
}

void RequireColumn(const db::Query& q, const char* column, const std::string& description, const std::string& number) {
  if (text::IsBlank(q.FieldByName(column).AsString()))
    throw std::runtime_error(text::FillArgs(
        text::Translate("ZplTemplate", "O campo %1 do Layout Etiqueta (%2) está vazio. Por favor verifique."), {description, number}));
}

// The name a placeholder is written with. PostgreSQL folds unquoted names to lower case where the
// layouts were written against upper-case column names, so an all-lower-case name reads upper.
QString PlaceholderName(const std::string& column) {
  const QString name = QString::fromStdString(column);
  return name == name.toLower() ? name.toUpper() : name;
}

}  // namespace

ZplTemplate ZplTemplate::Load(double layoutId, const std::string& resolution) {
  const std::string number = db::FormatFloat(layoutId);
  db::Query q(kDataBase,
              "SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi FROM ORVEX_VEN.LAYOUT_EXP L "
              "WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP AND L.NOVO_LAYOUT = 1");
  q.Bind("ID_LAYOUT_EXP", layoutId).Open();
  if (q.IsEmpty())
    throw std::runtime_error(
        text::FillArgs(text::Translate("ZplTemplate", "Layout Etiqueta (%1) não localizado. Por favor verifique."), {number}));
  RequireColumn(q, "SQL", "Comando SQL", number);
  static const struct {
    const char* code;
    const char* column;
    const char* dpi;
  } kTemplates[] = {
      {"1", "LAYOUT_ETIQUETA", "203 dpi"}, {"2", "LAYOUT_ETIQUETA_300dpi", "300 dpi"}, {"3", "LAYOUT_ETIQUETA_600dpi", "600 dpi"}};
  std::string zpl;
  for (const auto& t : kTemplates)
    if (resolution == t.code) {
      RequireColumn(q, t.column, text::Translate("ZplTemplate", "Código ZPL ") + t.dpi, number);
      zpl = q.FieldByName(t.column).AsString();
    }
  return ZplTemplate(q.FieldByName("SQL").AsString(), std::move(zpl));
}

std::string ZplTemplate::Fill(const db::DataSet& row) const {
  QString label = QString::fromStdString(zpl_);
  for (int i = 0; i < row.FieldCount(); ++i) {
    const QString name = PlaceholderName(row.Fields()[static_cast<size_t>(i)].name);
    const std::string value = ValueText(row.Field(i));
    const QString plain = "<<" + name + ">>", unicode = "<<UNICODE " + name + ">>";
    if (label.contains(plain)) label.replace(plain, QString::fromStdString(value), Qt::CaseInsensitive);
    if (label.contains(unicode)) label.replace(unicode, QString::fromStdString(session::HexToText(value)), Qt::CaseInsensitive);
  }
  return label.toStdString();
}

bool PrintZplLayout(const LayoutParameters& parameters, const std::string& port, const std::string& fixedQuery,
                    const std::string& resolution, double layoutId) {
  const std::string number = db::FormatFloat(layoutId);
  const ZplTemplate zpl = ZplTemplate::Load(layoutId, resolution.empty() ? StationResolution() : resolution);
  db::Query data(kDataBase, text::IsBlank(fixedQuery) ? zpl.Query() : fixedQuery);
  // Every parameter must have an entry before anything is bound or run.
  for (const auto& name : data.ParamNames())
    if (!parameters.Find(text::ToUpper(name)))
      throw std::runtime_error(
          text::FillArgs(text::Translate("CarcassLabelPrinter",
                                         "Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na Rotina de Impressão"),
                         {name, number}));
  for (const auto& name : data.ParamNames()) {
    const LayoutParameter& p = *parameters.Find(text::ToUpper(name));
    data.Bind(name, BoundValue(name, p.value, p.type));
  }
  data.Open();
  for (; !data.Eof(); data.Next()) {
    SendLabel(zpl.Fill(data), port);
    session::MarkLayoutUsed(kDataBase, std::llround(layoutId));
  }
  return true;
}

}  // namespace labels
