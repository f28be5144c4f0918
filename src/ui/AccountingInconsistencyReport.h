#pragma once
// The list of accounting-posting inconsistencies, with its printed report.
#include <QString>
#include <string>

#include "platform/db/Query.h"
#include "ui/SingleWindowForm.h"

class QLabel;
class QPrinter;
class QTableView;

namespace ui {

class DataSetModel;

class AccountingInconsistencyReport : public SingleWindowForm {
 public:
  // Reads the company and period captions of the report.
  explicit AccountingInconsistencyReport(db::Connection& database, QWidget* parent = nullptr);

  // (Re)reads the list; returns its number of rows.
  int Load();
  int RowCount() const;
  const std::string& EmpresaCaption() const { return empresaCaption_; }
  const std::string& PeriodCaption() const { return periodCaption_; }

  // The report as a printable document (HTML), for the printer or a PDF file.
  QString ReportHtml() const;
  void Print(QPrinter& printer);
  // "&Imprime": to the default printer, or to a PDF in the work folder when there is none.
  void PrintReport();
  // Where the last report went: a printer name or the PDF file.
  const QString& LastDestination() const { return lastDestination_; }

 private:
  db::Query query_;
  DataSetModel* model_;
  QTableView* grid_;
  QLabel* total_;
  std::string empresaCaption_, periodCaption_;
  QString lastDestination_;
};

}  // namespace ui
