#pragma once
// The list of accounting-posting inconsistencies, with its printed report.
#include <QString>
#include <string>

#include "module/U_Single_Form5.h"
#include "platform/db/Query.h"

class QLabel;
class QPrinter;
class QTableView;
namespace ui {
class DataSetModel;
}

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
 public:
  explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

  db::Query Q_Inconsistencia{"Data_Base"};
  ui::DataSetModel* DS_Inconsistencia;
  QTableView* cxGrid1;
  QLabel* lblTotal;
  QPushButton* B_Imprime;
  std::string sEmpresaContabil, sPeriodoContabil;
  QString pplbEmpresa = "-", pplbPeriodo = "-";

  void FormCreate();
  void AbreInconsistencias();
  void RelatorioBeforePrint();
  void B_ImprimeClick();
  // The report as a printable document (HTML), for the printer or a PDF file.
  QString RelatorioHtml() const;
  void ImprimirRelatorio(QPrinter& printer);
  // Where the last report went: a printer name or the PDF file written when there is no printer.
  QString ultimoDestino;
};
