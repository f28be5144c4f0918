/*
 * Runs a modal lookup that can start out sorted and returns one field of the accepted row. Open
 * builds the statement, lists it, sets up the search controls for the requested style and then
 * executes the dialog; Find applies the typed search and accepts a single hit. ROWID is kept out
 * of sight twice, as a grid column in AfterReopen and as an entry of the column chooser in Open.
 */
#include "ui/SortedLookupDialog.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "platform/db/SqlText.h"
#include "platform/text/Text.h"
#include "platform/ui/ExceptionHandler.h"
#include "ui/LookupModel.h"
#include "ui/ToolBar.h"

namespace ui {
namespace {
bool IsRowid(const std::string& name) { return QString::fromStdString(name).toUpper() == "ROWID"; }
}  // namespace

SortedLookupDialog::SortedLookupDialog(DatabaseSource database, QWidget* parent)
    : ColumnSearchDialog(std::move(database),
                         {QT_TRANSLATE_NOOP("ColumnSearchDialog", "Iniciado"), QT_TRANSLATE_NOOP("ColumnSearchDialog", "Finalizado"),
                          QT_TRANSLATE_NOOP("ColumnSearchDialog", "Contendo"), "=", "<", "<=", ">", ">=", "<>"},
                         parent) {
  setObjectName("F_PesquisaGlobal5");
  findButton_ = NewFindButton([this] { Find(); });

  QMenu* mainMenu = MainMenu(
      Source("SortedLookupDialog", "&Localizar"), [this] { Find(); }, &findItem_);
  AttachMenu(this, mainMenu);
  // The grid gets the same menu object, so disabling findItem_ in Open affects both places.
  AttachMenu(grid_, mainMenu);
  SearchMenu(Source("SortedLookupDialog", "Localizar"), valueBox_, [this] { Find(); });
}

void SortedLookupDialog::Find() {
  ApplySearch();
  AcceptSingleHit();
}

db::Value SortedLookupDialog::Open(const std::string& sql, int resultField, int defaultField, int defaultOperator, LookupStyle style,
                                   const std::string& orderField) {
  CloseQuery();
  searchValue_.reset();
  statement_.Build("SELECT * FROM (", sql, ") T");
  const std::string order = text::Trim(orderField);
  if (!order.empty()) {
    // The result's own spelling of the field (callers write it in upper case): an empty listing
    // first names the fields.
    statement_.ReplaceOrder("LIMIT 0");
    ReopenStatement();
    // Replaces the LIMIT 0 as well, since everything after the ORDER BY marker is dropped. The
    // exact spelling matters because PostgreSQL compares quoted identifiers with case.
    statement_.ReplaceOrder("ORDER BY " + db::QuoteIdentifier(ResultFieldName(order)));
  }
  ReopenStatement();
  const bool search = style == LookupStyle::WordSearch;
  findButton_->setVisible(search);
  searchPanel_->setVisible(search);
  findItem_->setEnabled(search);
  ArrangeToolBar(ToolBar());
  // Set before exec, because showEvent reads it to place the focus.
  opensOnValue_ = search;
  if (search) {
    FillColumnChooser();
    // Runs while ROWID entries are still in the chooser, so defaultField counts them; removing
    // them first would shift the default column.
    SelectDefaults(defaultField, defaultOperator);
    for (int i = columnChooser_->count() - 1; i >= 0; --i)
      if (IsRowid(columnChooser_->itemText(i).toStdString())) columnChooser_->removeItem(i);
  }
  return AcceptedValue(exec() == Accepted, resultField);
}

void SortedLookupDialog::AfterReopen() {
  const db::Query& q = Query();
  for (int c = 0; c < model_->columnCount(); ++c) {
    const int field = model_->FieldOfColumn(c);
    // Set both ways for each column, so one hidden for an earlier statement shows again. Columns
    // without a field of the result are not hidden here.
    grid_->setColumnHidden(c, field >= 0 && field < q.FieldCount() && IsRowid(q.Fields()[static_cast<size_t>(field)].name));
  }
}

void SortedLookupDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);  // NOLINT(bugprone-parent-virtual-call): this one opens where it was, not centred
  // Without the search the value box sits in a hidden panel, so the grid takes the focus.
  if (opensOnValue_) {
    valueBox_->setFocus();
    valueBox_->selectAll();
  } else {
    grid_->setFocus();
  }
}

}  // namespace ui
