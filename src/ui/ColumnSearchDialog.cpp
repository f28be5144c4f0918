/*
 * Narrows and orders a lookup's rows by editing the lines of its statement and running it again. A
 * search turns the choosers, the value box and the case buttons into a condition with a value,
 * while a sort replaces the order line alone. Both end in ReopenStatement, which sends the whole
 * text again, so statement_ and searchValue_ have to change together. The column chooser must be
 * filled from the query's fields before the defaults are selected in it.
 */
#include "ui/ColumnSearchDialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "platform/db/SqlText.h"
#include "platform/ui/ExceptionHandler.h"
#include "ui/LookupModel.h"
#include "ui/ToolBar.h"
#include "ui/WaitCursor.h"

namespace ui {

ColumnSearchDialog::ColumnSearchDialog(DatabaseSource database, const QList<const char*>& operators, QWidget* parent)
    : LookupDialog(std::move(database), parent) {
  searchLayout_ = new QHBoxLayout(searchPanel_);
  searchLayout_->setContentsMargins(2, 2, 2, 2);
  columnChooser_ = new QComboBox(searchPanel_);
  columnChooser_->setObjectName("ComboBox1");
  columnChooser_->setMinimumWidth(140);
  operatorChooser_ = new QComboBox(searchPanel_);
  operatorChooser_->setObjectName("ComboBox2");
  AddItems(operatorChooser_, "ColumnSearchDialog", operators);
  valueBox_ = new QLineEdit(searchPanel_);
  valueBox_->setObjectName("Word_Search");
  // The three case buttons share searchPanel_ as parent, which is what makes Qt treat them as
  // mutually exclusive.
  upperCase_ = new QRadioButton(searchPanel_);
  SetText(upperCase_, Source("ColumnSearchDialog", "&Maiúsculas"));
  upperCase_->setObjectName("RadioMaiuscula");
  upperCase_->setChecked(true);
  lowerCase_ = new QRadioButton(searchPanel_);
  SetText(lowerCase_, Source("ColumnSearchDialog", "Mi&núsculas"));
  lowerCase_->setObjectName("RadioMinuscula");
  exactCase_ = new QRadioButton(searchPanel_);
  SetText(exactCase_, Source("ColumnSearchDialog", "&Idêntico"));
  exactCase_->setObjectName("RadioIdentico");
  for (QWidget* w : std::initializer_list<QWidget*>{columnChooser_, operatorChooser_, valueBox_, upperCase_, lowerCase_, exactCase_})
    searchLayout_->addWidget(w, w == valueBox_ ? 1 : 0);
}

CaseMode ColumnSearchDialog::Mode() const {
  if (lowerCase_->isChecked()) return CaseMode::Lower;
  if (exactCase_->isChecked()) return CaseMode::Exact;
  return CaseMode::Upper;
}

void ColumnSearchDialog::ReopenStatement() {
  Reopen([this](db::Query& q) {
    q.SetSQL(statement_.Text());
    // Asked after SetSQL, because the parameter must exist in the new text; a condition without it
    // runs with nothing bound.
    if (searchValue_ && q.HasParam(kSearchParameter)) q.Bind(kSearchParameter, *searchValue_);
  });
}

void ColumnSearchDialog::ApplySearch(const std::string& extra) {
  WaitCursor wait;
  // The operator comes from the item's data, since its caption is translated; a column's caption
  // is the field name itself.
  const SearchComparison c = SearchCondition(columnChooser_->currentText().toStdString(), Mode(),
                                             operatorChooser_->currentData().toByteArray().toStdString(), valueBox_->text().toStdString());
  statement_.ReplaceCondition(c.text);
  if (!extra.empty()) statement_.Add(extra);
  // Kept beyond this call so that a later SortBy, which leaves the condition in place, can bind
  // the same value again.
  searchValue_ = c.value;
  ReopenStatement();
}

void ColumnSearchDialog::SortBy(int column) {
  const int field = model_->FieldOfColumn(column);
  db::Query& q = Query();
  // Leaves the statement alone for a column bound to no field. With field columns {2, 0}, a click
  // on column 0 sorts by field 2.
  if (field < 0 || field >= q.FieldCount()) return;
  WaitCursor wait;
  statement_.ReplaceOrder("ORDER BY " + db::QuoteIdentifier(q.Fields()[static_cast<size_t>(field)].name));
  ReopenStatement();
}

// Adds the fields in result order, so position n in the chooser is field n; SelectDefaults counts
// on that.
void ColumnSearchDialog::FillColumnChooser() {
  columnChooser_->clear();
  for (const auto& f : Query().Fields()) columnChooser_->addItem(QString::fromStdString(f.name));
}

// With no rows it does nothing and the dialog stays open for another search.
void ColumnSearchDialog::AcceptSingleHit() {
  if (model_->rowCount() == 1)
    accept();
  else if (model_->rowCount() > 1)
    SelectRow(0);
}

QPushButton* ColumnSearchDialog::NewFindButton(std::function<void()> action) {
  auto* b =
      NewToolBarButton(ToolBar(), Source("ColumnSearchDialog", "&Localizar"), Source("ColumnSearchDialog", "Localiza um registro"), 2);
  b->setObjectName("B_Localiza");
  b->setAutoDefault(false);
  // Starts disabled because textChanged reports changes only, not the text already present. A
  // single space is enough to enable it.
  b->setEnabled(false);
  ArrangeToolBar(ToolBar());
  connect(valueBox_, &QLineEdit::textChanged, b, [b](const QString& t) { b->setEnabled(!t.isEmpty()); });
  connect(b, &QPushButton::clicked, this, Guarded([action = std::move(action)] { action(); }));
  return b;
}

// Position 1 becomes index 0; position 0 becomes -1, which leaves the chooser without a selection.
void ColumnSearchDialog::SelectDefaults(int defaultField, int defaultOperator) {
  columnChooser_->setCurrentIndex(defaultField - 1);
  operatorChooser_->setCurrentIndex(defaultOperator - 1);
}

}  // namespace ui
