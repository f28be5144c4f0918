/*
 * Lists the rows of inconsistencia_contabilizacao in a grid with a total, and prints the same rows
 * as a report. The constructor builds the widgets and sets the SQL but loads nothing; the caller
 * runs AbreInconsistencias, which fills DS_Inconsistencia, the source for both grid and report.
 * For printing, B_ImprimeClick picks the destination and ImprimirRelatorio fills the heading
 * fields, builds the HTML and sends it to the printer.
 */
#include "dialogs/U_ProcessarContabilizacaoInconsistencia.h"

#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "module/U_RotinasGlobais.h"
#include "platform/Log.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/ExceptionHandler.h"

namespace {

// Pads day and month to two digits and the year to four: day 5 of month 3 starts with 05/03/.
QString DataCurta(const db::DateTime& dt) { return QString::asprintf("%02d/%02d/%04d", dt.date.day, dt.date.month, dt.date.year); }

// A null date gives an empty cell, so AsDateTime is never asked to convert a null.
QString ValorData(const db::Value& v) { return v.IsNull() ? QString() : DataCurta(v.AsDateTime()); }

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent) : TF_Single_Form5(parent) {
  setWindowTitle("Inconsistências Contábeis");
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  resize(885, 560);

  B_Imprime = NovoBotaoToolBar(ToolBar1, "&Imprime", "Imprimir o relatório", 0);
  connect(B_Imprime, &QPushButton::clicked, this, ui::Guarded([this](bool) { B_ImprimeClick(); }));
  OrganizaToolBar(ToolBar1);

  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  // Each entry gives the field name, the heading, an optional formatter and an optional alignment;
  // the empty braces mean no formatter. The field names must match columns of the SQL set below.
  DS_Inconsistencia = new ui::DataSetModel({{"CODIGO_EMPRESA", "Empresa", {}, right},
                                            {"DATA", "Data", ValorData},
                                            {"CHAVE", "Chave", {}, right},
                                            {"ESPECIE", "Espécie"},
                                            {"DOCUMENTO", "Documento"},
                                            {"DESCRICAO", "Descrição"}},
                                           this);
  cxGrid1 = new QTableView(ClientArea);
  cxGrid1->setModel(DS_Inconsistencia);
  cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxGrid1->horizontalHeader()->setStretchLastSection(true);
  cxGrid1->verticalHeader()->hide();
  ClientLayout->addWidget(cxGrid1, 1);
  lblTotal = new QLabel(ClientArea);
  ClientLayout->addWidget(lblTotal);

  // i.* brings the full DESCRICAO_ERRO for the report, while the descricao alias cuts it to 250
  // characters for the grid.
  Q_Inconsistencia.SetSQL(
      "select i.*, substr(i.descricao_erro, 1, 250) as descricao from orvex_fis.inconsistencia_contabilizacao i order by i.data, "
      "i.especie");
  FormCreate();
}

// Company and period are taken once, while the form is being built, so a report printed later
// still carries these values.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
  sEmpresaContabil = NomeEmpresa(EmpresaAtual());
  const QString de = DataCurta(DataHoraServidor());
  sPeriodoContabil = (de + " a " + DataCurta(DataHoraServidor())).toStdString();
}

// The query must be open before its rows are copied to the model and counted. %L1 groups the
// digits by locale, so 1234 can appear as 1.234.
void TF_ProcessarContabilizacaoInconsistencia::AbreInconsistencias() {
  Q_Inconsistencia.Open();
  DS_Inconsistencia->SetData(Q_Inconsistencia);
  lblTotal->setText(QString("Total: %L1").arg(Q_Inconsistencia.RecordCount()));
}

// Until this runs both heading fields hold "-", so RelatorioHtml called on its own before it would
// print dashes.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
  pplbEmpresa = QString::fromStdString(sEmpresaContabil);
  pplbPeriodo = QString::fromStdString(sPeriodoContabil);
}

QString TF_ProcessarContabilizacaoInconsistencia::RelatorioHtml() const {
  // Database text is escaped, so a "<" in an error description stays text instead of being read as
  // markup.
  auto esc = [](const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); };
  QString h =
      "<html><body style='font-family: sans-serif; font-size: 8pt'>"
      "<p align='right'><b>Relação Inconsistências Contabilização</b></p><hr/>"
      "<p>Empresa: " +
      pplbEmpresa.toHtmlEscaped() + " &nbsp;&nbsp; Período: " + pplbPeriodo.toHtmlEscaped() +
      "</p>"
      "<table width='100%' cellspacing='0' cellpadding='2' style='border-top: 1px solid black'>"
      "<tr><th align='right'>Empresa</th><th>Data</th><th align='right'>Chave</th><th>Espécie</th><th>Documento</th>"
      "<th>Descrição</th></tr>";
  // The rows come from the model, so the report matches the grid's last load without running the
  // query again. With no rows, only the table's heading line is printed.
  const db::DataSet& d = DS_Inconsistencia->Data();
  for (int r = 0; r < d.RecordCount(); ++r)
    h += "<tr><td align='right'>" + esc(d.At(r, "CODIGO_EMPRESA").AsString()) + "</td><td>" + ValorData(d.At(r, "DATA")) +
         "</td><td align='right'>" + esc(d.At(r, "CHAVE").AsString()) + "</td><td>" + esc(d.At(r, "ESPECIE").AsString()) + "</td><td>" +
         esc(d.At(r, "DOCUMENTO").AsString()) + "</td><td>" + esc(d.At(r, "DESCRICAO_ERRO").AsString()) + "</td></tr>";
  // The issue time is the workstation's clock, whereas the period in the heading comes from
  // DataHoraServidor.
  h += "</table><hr/><p>Pesagem Abate &nbsp;&nbsp; Emissão: " + QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss") +
       "</p></body></html>";
  return h;
}

void TF_ProcessarContabilizacaoInconsistencia::ImprimirRelatorio(QPrinter& printer) {
  RelatorioBeforePrint();
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  // The order is left, top, right, bottom: a quarter inch (6.35 mm) on three sides and three
  // quarters (19.05 mm) at the bottom. The page must be set up before doc.print, which lays the
  // text out for it.
  printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 19.05), QPageLayout::Millimeter);
  QTextDocument doc;
  doc.setHtml(RelatorioHtml());
  doc.print(&printer);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
  QPrinter printer(QPrinter::HighResolution);
  if (QPrinterInfo::defaultPrinter().isNull()) {
    // No printer installed: the report becomes a PDF in the working folder.
    const QString dir = QDir::tempPath() + "/QUORVANE";
    QDir().mkpath(dir);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The time in the name goes down to the second, so reports made in different seconds do not
    // overwrite each other.
    printer.setOutputFileName(dir + "/inconsistencias-contabeis-" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss") + ".pdf");
    ultimoDestino = printer.outputFileName();
  } else {
    ultimoDestino = printer.printerName();
  }
  ImprimirRelatorio(printer);
  qCInfo(lcStation).noquote() << "inconsistency report sent to" << ultimoDestino;
}
