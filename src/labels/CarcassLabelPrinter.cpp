/*
 * Prints carcass labels from layouts stored in the database and records the print on the badge's
 * slaughter records. Print loads the layout and hands it to one of two paths: template layouts go
 * to PrintZplLayout, while column layouts are turned into an SQL statement whose result is the
 * label text. PrintBadge calls Print for each selected printer, with a query narrowed to that
 * printer's pieces. The column path ends in Finish, which does the bookkeeping, sends the print
 * file, deletes it and resets unicodeOutput_, the flag FieldExpression raises for Unicode fields.
 */
#include "labels/CarcassLabelPrinter.h"

#include <QDateTime>
#include <QString>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "labels/LabelOutput.h"
#include "labels/RequestParameters.h"
#include "labels/ValueText.h"
#include "labels/ZplTemplate.h"
#include "platform/Log.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/files/WorkFolder.h"
#include "platform/text/Text.h"
#include "platform/ui/Abort.h"
#include "session/GlobalRoutines.h"

namespace fs = std::filesystem;

namespace labels {
namespace {

// Limits the timestamped names tried after the plain one: with the plain name that makes twelve
// checks, and the print is aborted if the last is taken too.
constexpr int kPrintFileNameAttempts = 11;

std::string Number(double id) { return db::FormatFloat(id); }

// The box number becomes part of a file name: only letters, digits, '-' and '_' keep the name
// inside the print folder.
std::string SafeName(const std::string& s) {
  std::string out;
  // The loop variable is unsigned because std::isalnum is undefined for negative char values.
  // "12/A.5" becomes "12_A_5".
  for (unsigned char c : s) out += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
  return out;
}

// A name not yet taken in the work folder, where print files live (by itself or as a link).
std::string PrintFileName(const std::string& boxNumber) {
  const std::string base = (files::WorkFolder() / ("etiqueta_" + SafeName(boxNumber))).string();
  std::string name = base;
  // symlink_status does not follow links, so a link whose target is gone still counts as taken.
  // Each new name is built from base, so timestamps replace one another instead of piling up.
  for (int attempt = 0; fs::exists(fs::symlink_status(name)); ++attempt) {
    if (attempt == kPrintFileNameAttempts) throw ui::Abort();
    name = base + QDateTime::currentDateTime().toString("ddMMyy_HH_mm_ss").toStdString();
  }
  return name;
}

// Binds every parameter of a column layout's data query from the request.
void BindParameters(db::Query& q, const LabelRequest& request, const std::string& number) {
  // Runs before the query is opened, so a parameter the request cannot supply stops the label with
  // an error naming both the parameter and the layout.
  for (const auto& name : q.ParamNames()) {
    auto p = RequestParameter(q.GetConnection(), name, request, LayoutKind::Columns);
    if (!p)
      throw std::runtime_error(
          text::FillArgs(text::Translate("CarcassLabelPrinter",
                                         "Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na Rotina de Impressão"),
                         {name, number}));
    q.Bind(name, BoundValue(name, p->value, p->type));
  }
}

// Builds the text for the "not printed" message: one "name = value" entry per parameter, separated
// by carriage returns, then the count.
std::string ParameterList(const db::Query& q) {
  std::string s;
  for (const auto& name : q.ParamNames()) s += name + " = " + ValueText(q.ParamValue(name)) + "\r";
  return s + text::Translate("CarcassLabelPrinter", "Total parametros: ") + std::to_string(q.ParamNames().size());
}

// The output statement's columns of one layout line share their name up to an underscore.
std::string Line(const std::string& column) { return text::ToUpper(column.substr(0, column.find('_'))); }

// Starts a new text line where the column name changes between neighbours, and at the end of each
// row. Columns X1, X1, X2 holding "AB ", "C" and "D" give "AB C", a line break, "D" and another
// line break. Trimming applies to the joined line, so blanks between its fields survive. Columns
// of one line must therefore stand next to each other.
std::string PrintFileText(const db::DataSet& output) {
  std::string text;
  for (int r = 0; r < output.RecordCount(); ++r) {
    std::string line;
    for (int c = 0; c < output.FieldCount(); ++c) {
      const std::string& name = output.Fields()[static_cast<size_t>(c)].name;
      if (c > 0 && Line(name) != Line(output.Fields()[static_cast<size_t>(c - 1)].name)) {
        text += text::Trim(line) + "\n";
        line.clear();
      }
      line += output.Rows()[static_cast<size_t>(r)][static_cast<size_t>(c)].AsString();
    }
    text += text::Trim(line) + "\n";
  }
  return text;
}

// Joins all values with no line breaks and no trimming. Columns with UNICODE in their name, which
// FieldExpression adds to the alias of U fields, hold hexadecimal text and are decoded first.
std::string UnicodeText(const db::DataSet& output) {
  std::string text;
  for (const auto& row : output.Rows())
    for (int c = 0; c < output.FieldCount(); ++c) {
      const std::string value = row[static_cast<size_t>(c)].AsString();
      const bool unicode = text::ToUpper(output.Fields()[static_cast<size_t>(c)].name).find("UNICODE") != std::string::npos;
      text += unicode ? session::HexToText(value) : value;
    }
  return text;
}

void WritePrintFile(const std::string& file, const std::string& text) {
  try {
    files::WritePrivateFile(fs::path(file).filename().string(), text);
  } catch (const files::WorkFolderError& e) {
    qCWarning(lcLabels).noquote() << "print file not written:" << e.what();
    // A half-written label must not reach the printer.
    std::error_code ec;
    // A link or folder standing under this name is left alone. The error_code overloads do not
    // throw on a file system error, so the caller still gets the message below.
    if (fs::is_regular_file(fs::symlink_status(file, ec))) fs::remove(file, ec);
    throw std::runtime_error(text::FillArgs(text::Translate("LabelOutput", "Problemas ao acessar o arquivo de impressão \"%1\"!"), {file}));
  }
}

// The configured piece codes as SQL literals: the list is written into the statement.
std::string PieceList(const std::string& pieces) {
  std::string out;
  for (const QString& piece : QString::fromStdString(pieces).split(',', Qt::SkipEmptyParts)) {
    const std::string code = text::Trim(piece.toStdString());
    if (!code.empty()) out += (out.empty() ? "" : ",") + db::QuoteLiteral(code);
  }
  return out.empty() ? "NULL" : out;
}

// Deletes the print file and ends the print on every way out of it.
struct PrintEnd {
  const std::string& file;
  bool& unicodeOutput;
  ~PrintEnd() {
    std::error_code ec;
    if (!file.empty()) fs::remove(file, ec);
    unicodeOutput = false;
  }
};

// How a value column is printed, by the data layer's kind of its column. PostgreSQL integer,
// bigint, numeric and double precision stand for the plant's number columns (NUMBER); timestamp
// for its DATE columns; varchar/char and text for its texts. smallint, date, boolean and anything
// else are not printed.
enum class ColumnKind { Number, DateTime, Text, None };
ColumnKind KindOf(db::FieldKind k) {
  switch (k) {
    case db::FieldKind::Integer:
    case db::FieldKind::LargeInt:
    case db::FieldKind::Float:
    case db::FieldKind::Decimal:
      return ColumnKind::Number;
    case db::FieldKind::DateTime:
      return ColumnKind::DateTime;
    case db::FieldKind::String:
    case db::FieldKind::Memo:
      return ColumnKind::Text;
    default:
      return ColumnKind::None;
  }
}

// One field of a column layout as an SQL select expression, or empty when the field's column has a
// kind labels do not print. `field` is a row of the field query, `data` is the opened data query.
// Sets `unicode` for a field holding Unicode text. A layout may leave type, content, format and
// width empty.
std::string FieldExpression(const db::Row& field, const db::DataSet& data, bool& unicode) {
  const std::string fieldType = field.Optional<std::string>("TIPO").value_or("");
  const std::string content = field.Optional<std::string>("CONTEUDO").value_or("");
  const std::string format = field.Optional<std::string>("FORMATO").value_or("");
  const bool fixedWidth = field.Optional<int>("FIXO") == 1;
  const bool trimmed = field.Get<int>("ELIMINA_ESPACO_VAZIO") == 1;
  const std::optional<int64_t> size = field.Optional<int64_t>("TAMANHO");
  const std::string width = size ? std::to_string(*size) : "";
  std::string alias = " AS X" + std::to_string(field.Get<int64_t>("ordem_registro"));
  if (fieldType == "U") unicode = true;

  std::string value;
  bool number = false;
  if (fieldType == "V" || fieldType == "U") {
    const db::FieldDef& column = data.Fields()[static_cast<size_t>(data.FieldIndex(content))];
    // The column's own name, so the layout matches however the database folded it.
    const std::string name = db::QuoteIdentifier(column.name);
    const auto& dialect = db::CurrentDialect();
    switch (KindOf(column.kind)) {
      case ColumnKind::Number:
        value = dialect.FormatNumberBr(name, format);
        number = true;
        break;
      case ColumnKind::DateTime:
        value = dialect.FormatDate(name, format);
        break;
      case ColumnKind::Text:
        value = name;
        break;
      case ColumnKind::None:
        return {};
    }
    if (fieldType == "U") alias += "UNICODE";
  } else {
    value = db::QuoteLiteral(content);
  }
  // Trimming wins over fixed width when a field has both settings.
  if (trimmed) return " TRIM(" + value + ")" + alias;
  // Numbers are trimmed first so that blanks left by the formatting do not use up the width. RPAD
  // also cuts longer values: ABCDE at width 3 prints as ABC.
  if (fixedWidth) return " RPAD(" + (number ? "TRIM(" + value + ")" : value) + ", " + width + ")" + alias;
  return " " + value + alias;
}

}  // namespace

// A first copy sets IMPRIMIU on the badge's records. A second copy marks the records already
// printed and, when there are none, is recorded as a first print instead. Badges 12345 and 12349
// share their first four characters, so printing one marks both for the same date and company.
void RegisterPrint(db::Connection& database, const LabelRequest& request) {
  // The badge's records: same first four badge characters, slaughter date and company.
  auto mark = [&](const std::string& columns, const std::string& condition) {
    db::Query q(database, "UPDATE ORVEX_PEC.REGISTRO_ABATE SET " + columns +
                              " WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) AND DATA_ABATE = :DATA_ABATE AND CODIGO_EMPRESA = "
                              ":CODIGO_EMPRESA" +
                              condition);
    q.Bind("CRACHA", request.badge)
        .Bind("DATA_ABATE", request.slaughterDate.IsNull() ? db::Value() : db::Value(request.slaughterDate.AsDate()))
        .Bind("CODIGO_EMPRESA", BoundValue("CODIGO_EMPRESA", request.companyCode, ParameterType::Float));
    q.ExecSQL();
    return q.RowsAffected();
  };
  if (!request.secondCopy) {
    mark("IMPRIMIU = 1", "");
    return;
  }
  // The second-copy attempt and its fallback run in one transaction and are committed together.
  db::Transaction block(database);
  const std::string user = "TRIM(" + db::CurrentDialect().SessionUser() + ")";
  // The count of changed rows decides on the fallback. COALESCE makes a null IMPRIMIU count as not
  // yet printed.
  if (mark("SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = " + user, " AND COALESCE(IMPRIMIU,0) = 1") == 0) mark("IMPRIMIU = 1", "");
  block.Commit();
}

// Creates two printer slots; PrintBadge skips a slot that has no pieces set.
CarcassLabelPrinter::CarcassLabelPrinter(db::Connection& database, ui::Notify notify)
    : printers_(2), database_(database), notify_(std::move(notify)) {}

// The message is logged even when no notify callback was given.
void CarcassLabelPrinter::Tell(const std::string& text, ui::Icon icon) const {
  qCInfo(lcLabels).noquote() << "operator message:" << QString::fromStdString(text);
  if (notify_) notify_(text, icon);
}

// A missing layout is reported and aborts the print; otherwise NOVO_LAYOUT equal to 1 selects the
// template path.
bool CarcassLabelPrinter::Print(const LabelRequest& request) {
  db::Query query(database_,
                  "SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO, L.ID_IDIOMA, L.SQL, L.ATIVO, "
                  "COALESCE(L.NOVO_LAYOUT, 0) NOVO_LAYOUT FROM ORVEX_VEN.LAYOUT_EXP L WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT");
  const std::optional<db::Row> header = query.Bind("ID_LAYOUT", request.layoutId).Optional();
  if (!header) {
    Tell(text::FillArgs(text::Translate("CarcassLabelPrinter", "Verifique a existência do Layout Informado(%1)!"),
                        {Number(request.layoutId)}),
         ui::Icon::Warning);
    throw ui::Abort();
  }
  if (header->Get<int>("NOVO_LAYOUT") == 1) return PrintTemplateLayout(request, *header);
  return PrintColumnLayout(request, *header);
}

bool CarcassLabelPrinter::PrintTemplateLayout(const LabelRequest& request, const db::Row& header) {
  LayoutParameters parameters;
  // Parsed for its parameters, never run; a layout without a query has none.
  const db::Query parsed(database_, header.Optional<std::string>("SQL").value_or(""));
  // The lookup goes from the known request names to the query, so a parameter the request does not
  // know is passed over here, whereas the column path rejects it.
  for (const auto& name : RequestParameterNames())
    if (parsed.HasParam(name))
      if (auto p = RequestParameter(database_, name, request, LayoutKind::Template)) parameters.Add({name, p->value, p->type});
  // Extra parameters are added after the request's own, as strings, with a null value becoming an
  // empty string.
  if (const db::DataSet* extras = request.extraParameters)
    for (const db::Row& extra : db::RowSet::View(*extras))
      parameters.Add({extra.Get<std::string>("parametro"), extra.Optional<std::string>("valor").value_or(""), ParameterType::String});
  // A std::exception from PrintZplLayout becomes a message and a false result; one raised while
  // collecting the parameters above goes on to the caller.
  try {
    return PrintZplLayout(database_, parameters, request.printerPort, request.fixedQuery, "", request.layoutId);
  } catch (const std::exception& e) {
    qCWarning(lcLabels).noquote() << "template label not printed:" << e.what();
    Tell(text::Translate("CarcassLabelPrinter", "Erro ao Imprimir Etiqueta ") + e.what(), ui::Icon::Error);
    return false;
  }
}

// Works in two queries. The data query runs first to learn the kind of each column; the layout's
// fields then become select expressions over the same query, wrapped as a subquery, and that
// second result is the label. A fixed query in the request replaces the layout's own SQL in both.
bool CarcassLabelPrinter::PrintColumnLayout(const LabelRequest& request, const db::Row& header) {
  const std::string number = Number(request.layoutId);
  std::string file;  // set once the print file is written
  bool printed = false, unicode = false;
  try {
    const std::string fileName = PrintFileName(request.boxNumber);
    if (header.Get<int>("ATIVO") == 0) {
      Tell(text::FillArgs(text::Translate("CarcassLabelPrinter", "O Layout Informado(%1) encontra-se inativo! Por favor, verifique!"),
                          {number}),
           ui::Icon::Warning);
      throw ui::Abort();
    }
    const std::string layoutQuery = header.Optional<std::string>("SQL").value_or("");
    db::Query data(database_, text::IsBlank(request.fixedQuery) ? layoutQuery : request.fixedQuery);
    BindParameters(data, request, number);
    data.Open();

    // The order by line and then by field keeps the fields of one line together, as PrintFileText
    // needs.
    db::Query fields(database_,
                     "SELECT /*PRG #8214*/ r.ordem ordem_registro, l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, l.TIPO, "
                     "l.FORMATO, l.TAMANHO, l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO FROM ORVEX_VEN.LAYOUT_EXP_CAMPO l, "
                     "orvex_ven.layout_exp_registro r WHERE l.id_layout_exp_registro = r.id_layout_exp_registro AND r.id_layout_exp = "
                     ":id_layout_exp ORDER BY r.ordem, l.ordem");
    std::string expressions;
    for (const db::Row& field : fields.Bind("id_layout_exp", header.Get<int64_t>("ID_LAYOUT_EXP")).All()) {
      const std::string expression = FieldExpression(field, data, unicodeOutput_);
      if (!text::IsBlank(expression)) expressions += (expressions.empty() ? "SELECT " : ", \r") + expression;
    }
    unicode = unicodeOutput_;

    const std::string q = text::IsBlank(request.fixedQuery) ? text::Trim(layoutQuery) : text::Trim(request.fixedQuery);
    db::Query output(database_, (expressions.empty() ? "SELECT NULL LINHA" : expressions) + "   FROM (" + q + ") T");
    // The wrapped query contains the same parameters, so they take the values already bound to the
    // data query.
    for (const auto& name : data.ParamNames()) output.Bind(name, data.ParamValue(name));
    output.Open();
    if (output.IsEmpty()) {
      Tell(text::FillArgs(
               text::Translate("CarcassLabelPrinter", "Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: %2"),
               {number, ParameterList(data)}),
           ui::Icon::Warning);
    } else if (unicode) {
      try {
        // Unicode text is sent straight to the port without a print file, and Finish therefore
        // skips its own sending step. A PrinterError leaves printed false.
        SendLabel(UnicodeText(output), request.printerPort);
        printed = true;
      } catch (const PrinterError& e) {
        qCWarning(lcLabels).noquote() << "unicode label not printed:" << e.what();
      }
    } else {
      WritePrintFile(fileName, PrintFileText(output));
      // Set only after the write succeeded, so Finish never deletes a file this print did not
      // create.
      file = fileName;
      printed = true;
    }
  } catch (const std::exception& e) {
    qCWarning(lcLabels).noquote() << "column layout" << QString::fromStdString(number) << "failed:" << e.what();
    Tell(text::FillArgs(
             text::Translate("CarcassLabelPrinter", "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r%1 - %2!\r\r%3"),
             {header.Field("ID_LAYOUT_EXP").AsString(), header.Optional<std::string>("DESCRICAO").value_or(""), e.what()}),
         ui::Icon::Warning);
    printed = false;
  }
  // Finish stands on the left of && so that it runs even when printed is false; its cleanup resets
  // unicodeOutput_, which would otherwise carry over to the next label.
  return Finish(request, file, unicode) && printed;
}

bool CarcassLabelPrinter::Finish(const LabelRequest& request, const std::string& file, bool unicode) {
  // Declared before the other steps so that its destructor runs last, after the file was sent, and
  // also when one of them throws.
  PrintEnd end{file, unicodeOutput_};
  if (request.layoutId != 0) session::MarkLayoutUsed(database_, std::llround(request.layoutId));
  if (request.registerPrint && !text::IsBlank(request.badge)) RegisterPrint(database_, request);
  return unicode || SendPrintFile(file, request.printerPort) == 1;
}

// An empty port selects every printer that has one; otherwise the port must match. Print's result
// is not used, but an exception from it ends the loop and leaves the remaining printers out.
void CarcassLabelPrinter::PrintBadge(const std::string& badge, const std::string& port, int16_t banda) {
  db::Query layout(database_, " select sql from orvex_ven.layout_exp where id_layout_exp = :id_layout_exp ");
  // A missing layout or one without a query selects nothing; Print then says which.
  const std::optional<db::Row> row = layout.Bind("id_layout_exp", layoutId_).Optional();
  const std::string sql = row ? row->Optional<std::string>("sql").value_or("") : "";
  for (size_t i = 0; i < printers_.size(); ++i) {
    const BadgePrinter& printer = printers_[i];
    const bool selected = port.empty() ? !printer.port.empty() : printer.port == port;
    if (!selected || printer.pieces.empty()) continue;
    LabelRequest request;
    // Both printers use the same file base name, etiqueta_ISENTO. A column layout deletes its file
    // in Finish before the next pass, so the name is normally free again.
    request.boxNumber = "ISENTO";
    request.slaughterDate = slaughterDate_;
    request.layoutId = layoutId_;
    request.printerPort = printer.port;
    // Print uses this in place of the layout's SQL. The layout's query must return an ORIGEM
    // column, because the filter on pieces is applied from outside.
    request.fixedQuery = "SELECT T.*                                          FROM (" + sql + " ) T           " + " WHERE ORIGEM IN (" +
                         PieceList(printer.pieces) + ")           ";
    request.banda = banda;
    request.badge = text::Trim(badge);
    request.companyCode = session::CurrentCompany(database_);
    // Only the first slot registers, so printing on both printers updates the badge's records
    // once.
    request.registerPrint = i == 0;
    Print(request);
  }
}

}  // namespace labels
