/*
 * Shows the accounting inconsistencies recorded by the current database session in a grid, and
 * prints them as an HTML document. The constructor builds the widgets, sets the query text and
 * reads the captions, but fetches no rows; Load does that and hands the query to the model. The
 * grid, RowCount and ReportHtml all read from that model, so a report holds the rows of the last
 * Load. PrintReport chooses the destination and leaves page setup and rendering to Print.
 */
#include "ui/AccountingInconsistencyReport.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/Log.h"
#include "platform/files/WorkFolder.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/ExceptionHandler.h"
#include "session/GlobalRoutines.h"
#include "ui/ToolBar.h"

namespace ui {
namespace {

// Zero-padded day/month/year whatever the locale: day 5, month 3 of 2024 gives 05/03/2024. The
// time part is dropped.
QString ShortDate(const db::DateTime& dt) { return QString::asprintf("%02d/%02d/%04d", dt.date.day, dt.date.month, dt.date.year); }

// A null date becomes an empty string before any conversion is tried, so both the grid and the
// report show a blank cell.
QString DateText(const db::Value& v) { return v.IsNull() ? QString() : ShortDate(v.AsDateTime()); }

}  // namespace

AccountingInconsistencyReport::AccountingInconsistencyReport(db::Connection& connection, QWidget* parent)
    : SingleWindowForm(parent), query_(connection) {
  SetWindowTitle(this, Source("AccountingInconsistencyReport", "Inconsistências Contábeis"));
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  resize(885, 560);

  QPushButton* print = NewToolBarButton(ToolBar(), Source("AccountingInconsistencyReport", "&Imprime"),
                                        Source("AccountingInconsistencyReport", "Imprimir o relatório"), 0);
  print->setObjectName("B_Imprime");
  connect(print, &QPushButton::clicked, this, Guarded([this] { PrintReport(); }));
  // Has to follow the creation of the button, since it places the children the tool bar already
  // has.
  ArrangeToolBar(ToolBar());

  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  // The first item of each entry is a field name and must match a column of the query below.
  // DESCRICAO is the alias holding the first 250 characters of the error text, which keeps grid
  // rows short; the full DESCRICAO_ERRO also arrives through i.* and is used by the report.
  model_ = new DataSetModel({{"CODIGO_EMPRESA", Translated(Source("AccountingInconsistencyReport", "Empresa")), {}, right},
                             {"DATA", Translated(Source("AccountingInconsistencyReport", "Data")), DateText},
                             {"CHAVE", Translated(Source("AccountingInconsistencyReport", "Chave")), {}, right},
                             {"ESPECIE", Translated(Source("AccountingInconsistencyReport", "Espécie"))},
                             {"DOCUMENTO", Translated(Source("AccountingInconsistencyReport", "Documento"))},
                             {"DESCRICAO", Translated(Source("AccountingInconsistencyReport", "Descrição"))}},
                            this);
  grid_ = new QTableView(ClientArea());
  grid_->setObjectName("cxGrid1");
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->verticalHeader()->hide();
  ClientLayout()->addWidget(grid_, 1);
  total_ = new QLabel(ClientArea());
  ClientLayout()->addWidget(total_);

  // Only this session's rows: other workstations record and clear their own at the same time.
  query_.SetSQL(
      "select i.*, substr(i.descricao_erro, 1, 250) as descricao from orvex_fis.inconsistencia_contabilizacao i "
      "where i.sessao = (select orvex_fis.pkg_inconsistencia_contabil__sessao()) order by i.data, i.especie");
  db::Connection& database = query_.GetConnection();
  // The captions are read once here and kept as plain text, so Load and printing do not query them
  // again.
  empresaCaption_ = session::CompanyName(database, session::CurrentCompany(database));
  const QString from = ShortDate(session::ServerDateTime(database));
  periodCaption_ =
      Translated(Source("AccountingInconsistencyReport", "%1 a %2")).arg(from, ShortDate(session::ServerDateTime(database))).toStdString();
}

// Closing first makes Open run the statement again, so rows recorded since the last call appear.
// The %L1 in the total formats the count with the locale's digit grouping.
int AccountingInconsistencyReport::Load() {
  query_.Close();
  query_.Open();
  model_->SetData(query_);
  total_->setText(Translated(Source("AccountingInconsistencyReport", "Total: %L1")).arg(query_.RecordCount()));
  return query_.RecordCount();
}

int AccountingInconsistencyReport::RowCount() const { return model_->rowCount(); }

// Database text and captions pass through toHtmlEscaped, so a "<" or "&" in a description cannot
// break the table. Dates are inserted as they are because DateText yields only digits and slashes,
// or nothing.
QString AccountingInconsistencyReport::ReportHtml() const {
  auto esc = [](const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); };
  // Takes the source text as a variable, which is why literals used only in the report are marked
  // with QT_TRANSLATE_NOOP where they are passed. The six column headings go in unmarked because
  // they repeat the grid's captions.
  const auto title = [](const char* source) { return Translated(Source("AccountingInconsistencyReport", source)).toHtmlEscaped(); };
  QString h = "<html><body style='font-family: sans-serif; font-size: 8pt'><p align='right'><b>" +
              title(QT_TRANSLATE_NOOP("AccountingInconsistencyReport", "Relação Inconsistências Contabilização")) + "</b></p><hr/><p>" +
              title(QT_TRANSLATE_NOOP("AccountingInconsistencyReport", "Empresa:")) + " " + esc(empresaCaption_) + " &nbsp;&nbsp; " +
              title(QT_TRANSLATE_NOOP("AccountingInconsistencyReport", "Período:")) + " " + esc(periodCaption_) +
              "</p><table width='100%' cellspacing='0' cellpadding='2' style='border-top: 1px solid black'><tr><th align='right'>" +
              title("Empresa") + "</th><th>" + title("Data") + "</th><th align='right'>" + title("Chave") + "</th><th>" + title("Espécie") +
              "</th><th>" + title("Documento") + "</th><th>" + title("Descrição") + "</th></tr>";
  const db::DataSet& d = model_->Data();
  for (int r = 0; r < d.RecordCount(); ++r)
    h += "<tr><td align='right'>" + esc(d.At(r, "CODIGO_EMPRESA").AsString()) + "</td><td>" + DateText(d.At(r, "DATA")) +
         "</td><td align='right'>" + esc(d.At(r, "CHAVE").AsString()) + "</td><td>" + esc(d.At(r, "ESPECIE").AsString()) + "</td><td>" +
         esc(d.At(r, "DOCUMENTO").AsString()) + "</td><td>" + esc(d.At(r, "DESCRICAO_ERRO").AsString()) + "</td></tr>";
  h += "</table><hr/><p>Pesagem Abate &nbsp;&nbsp; " + title(QT_TRANSLATE_NOOP("AccountingInconsistencyReport", "Emissão:")) + " " +
       QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss") + "</p></body></html>";
  return h;
}

// Margins are left, top, right, bottom in millimetres: a quarter inch on three sides and three
// quarters at the bottom. The document gets no page size of its own, so QTextDocument splits it to
// fit the printer's page.
void AccountingInconsistencyReport::Print(QPrinter& printer) {
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 19.05), QPageLayout::Millimeter);
  QTextDocument doc;
  doc.setHtml(ReportHtml());
  doc.print(&printer);
}

void AccountingInconsistencyReport::PrintReport() {
  QPrinter printer(QPrinter::HighResolution);
  if (QPrinterInfo::defaultPrinter().isNull()) {
    // No printer installed: the report becomes a PDF in the work folder.
    const QString dir = QString::fromStdString(files::WorkFolder().string());
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The time stamp goes down to the second, so reports printed in different seconds get
    // different files.
    printer.setOutputFileName(dir + "/inconsistencias-contabeis-" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss") + ".pdf");
    lastDestination_ = printer.outputFileName();
  } else {
    // A QPrinter constructed without a printer name selects the system default, so this is the
    // printer just found to exist.
    lastDestination_ = printer.printerName();
  }
  // Output format and file name must be set by now, because printing starts writing to the
  // destination.
  Print(printer);
  qCInfo(lcStation).noquote() << "inconsistency report sent to" << lastDestination_;
}

}  // namespace ui
