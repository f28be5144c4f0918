/*
 * Runs a modal lookup over the SQL in a parameter record and returns the chosen values as strings.
 * Open drives it: PrepareOpen lists the statement once to learn its fields, BindColumns maps them
 * to grid columns, Search lists again with the active filter, and after acceptance CollectResult
 * reads the rows. BindColumns also finds the field indexes that the row colours and the result
 * depend on. The parameter record must stay intact until the result is collected, and only then is
 * it reset.
 */
#include "ui/MultiSelectLookupDialog.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include "platform/Log.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"
#include "ui/LookupModel.h"

namespace ui {
namespace {

QString UpperText(const std::string& s) { return QString::fromStdString(s).toUpper(); }

// Removes each entry whose upper-cased text equals name, so name must already be in upper case.
// Runs backwards because a removal shifts the entries after it.
void RemoveEntry(QComboBox* combo, const QString& name) {
  for (int i = combo->count() - 1; i >= 0; --i)
    if (combo->itemText(i).toUpper() == name) combo->removeItem(i);
}

QPushButton* SelectionButton(QWidget* parent, const char* name, SourceText hint, QStyle::StandardPixmap icon) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  SetToolTip(b, hint);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setFlat(true);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // one of these.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

MultiSelectLookupDialog::MultiSelectLookupDialog(DatabaseSource database, QWidget* parent)
    : ColumnSearchDialog(std::move(database),
                         {QT_TRANSLATE_NOOP("ColumnSearchDialog", "Iniciado"), QT_TRANSLATE_NOOP("ColumnSearchDialog", "Finalizado"),
                          QT_TRANSLATE_NOOP("ColumnSearchDialog", "Contendo"), "=", "<", "<=", ">", ">=", "<>"},
                         parent) {
  setObjectName("F_PesquisaGlobal5Report");
  grid_->setObjectName("cxGrid1");
  findButton_ = NewFindButton([this] { Find(); });

  activePanel_ = new QFrame(searchPanel_);
  activePanel_->setObjectName("pnlAtivo");
  auto* situations = new QHBoxLayout(activePanel_);
  situations->setContentsMargins(0, 0, 0, 0);
  activeCheck_ = new QCheckBox(activePanel_);
  SetText(activeCheck_, Source("MultiSelectLookupDialog", "Ativos"));
  activeCheck_->setObjectName("chkAtivos");
  activeCheck_->setChecked(true);
  inactiveCheck_ = new QCheckBox(activePanel_);
  SetText(inactiveCheck_, Source("MultiSelectLookupDialog", "Inativos"));
  inactiveCheck_->setObjectName("chkInativos");
  situations->addWidget(activeCheck_);
  situations->addWidget(inactiveCheck_);
  searchLayout_->addWidget(activePanel_);
  // Connected to clicked, not toggled: setChecked in PrepareOpen does not emit clicked, so setting
  // the boxes there starts no search.
  connect(activeCheck_, &QCheckBox::clicked, this, Guarded([this] { Search(true); }));
  connect(inactiveCheck_, &QCheckBox::clicked, this, Guarded([this] { Search(true); }));

  selectionPanel_ = new QFrame(ClientArea());
  selectionPanel_->setObjectName("pnlMultiplasSelecao");
  auto* selection = new QHBoxLayout(selectionPanel_);
  selection->setContentsMargins(0, 0, 0, 0);
  QPushButton* tickAll = SelectionButton(selectionPanel_, "b_SelecionarTodos", Source("MultiSelectLookupDialog", "Selecionar Todos"),
                                         QStyle::SP_DialogApplyButton);
  QPushButton* untickAll = SelectionButton(selectionPanel_, "b_DesmarcarTodos", Source("MultiSelectLookupDialog", "Desmarcar Todos"),
                                           QStyle::SP_DialogDiscardButton);
  QPushButton* invert = SelectionButton(selectionPanel_, "b_InverterSelecao", Source("MultiSelectLookupDialog", "Inverter Seleção"),
                                        QStyle::SP_BrowserReload);
  for (QWidget* b : {tickAll, untickAll, invert}) selection->addWidget(b);
  selection->addStretch(1);
  ClientLayout()->addWidget(selectionPanel_);
  connect(tickAll, &QPushButton::clicked, this, Guarded([this] { TickEach([](bool) { return true; }); }));
  connect(untickAll, &QPushButton::clicked, this, Guarded([this] { TickEach([](bool) { return false; }); }));
  connect(invert, &QPushButton::clicked, this, Guarded([this] { TickEach([](bool ticked) { return !ticked; }); }));

  // Selected row white on dark blue, in and out of focus.
  QPalette colours = grid_->palette();
  // Both colour groups are set, otherwise the selected row would change colour when the window
  // loses activation.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    colours.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
    colours.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  grid_->setPalette(colours);
  model_->rowStyle = [this](int row, int role) { return RowStyle(row, role); };

  QAction* findItem = nullptr;
  AttachMenu(this, MainMenu(
                       Source("MultiSelectLookupDialog", "&Localizar"), [this] { Find(); }, &findItem));
  SearchMenu(Source("MultiSelectLookupDialog", "Localizar"), valueBox_, [this] { Find(); });
}

QVariant MultiSelectLookupDialog::RowStyle(int row, int role) const {
  if (role != Qt::ForegroundRole) return {};
  // Any flag value other than "1" counts as inactive and turns the row red; without the active
  // panel the rows stay black.
  const bool inactive = !activePanel_->isHidden() && model_->Value(row, activeField_).AsString() != "1";
  return QBrush(inactive ? Qt::red : Qt::black);
}

std::string MultiSelectLookupDialog::ActiveFilter() {
  // Both boxes ticked means no filter; neither ticked gives none either, but Search stops before
  // that. isHidden reports the panel's own setting even before the dialog is on screen, when
  // isVisible would still be false, and the first listing runs at that point. The text starts with
  // AND, so it needs a condition in front of it.
  if (activePanel_->isHidden() || activeCheck_->isChecked() == inactiveCheck_->isChecked()) return {};
  // The flag column as the result names it; the caller gives it in upper case.
  return " AND " + db::QuoteIdentifier(ResultFieldName(parameters_.activeFlagField)) + (activeCheck_->isChecked() ? " = 1 " : " = 0 ");
}

void MultiSelectLookupDialog::Search(bool acceptSingle) {
  // With neither situation ticked the current listing stays as it is.
  if (!activePanel_->isHidden() && !activeCheck_->isChecked() && !inactiveCheck_->isChecked()) {
    Current().Message(Translated(Source("MultiSelectLookupDialog", "Informe uma das situações, \"Ativo\" ou \"Inativo\" !")).toStdString(),
                      Icon::Information, Buttons::Ok);
    return;
  }
  const std::string filter = ActiveFilter();
  // Rebuilding leaves nothing behind the markers, so no earlier condition carries over into this
  // search.
  statement_.Build("SELECT T.*  FROM (", parameters_.sql, ") T ");
  ApplySearch(filter);
  if (acceptSingle) AcceptSingleHit();
}

// Maps result fields to grid columns. With multiple selection field i goes to column i, so a
// leading SEL field lands on the check box column; otherwise everything moves one to the right and
// column 0 stays without a field. Must run on an open query, and before anything reads
// activeField_ or selField_, which stay -1 when their field is not in the result.
void MultiSelectLookupDialog::BindColumns() {
  const db::Query& q = Query();
  const bool multiple = parameters_.multipleSelection;
  const QString activeName = UpperText(parameters_.activeFlagField);
  std::vector<int> fields(kGridColumns, -1);
  activeField_ = selField_ = -1;
  for (int i = 0; i < q.FieldCount(); ++i) {
    const QString name = UpperText(q.Fields()[static_cast<size_t>(i)].name);
    if (!activeName.isEmpty() && name == activeName) activeField_ = i;
    if (multiple && name == "SEL") selField_ = i;
    const int column = multiple ? i : i + 1;
    // Single selection has room for 10 fields because of the shift, multiple selection for 11.
    if (column >= kGridColumns) throw std::runtime_error("the statement has more fields than the lookup grid has columns");
    fields[static_cast<size_t>(column)] = i;
  }
  // Field 10, or field 9 in single selection, may already occupy this column; then it keeps it.
  if (fields[kActiveColumn] < 0) fields[kActiveColumn] = activeField_;
  model_->SetCheckColumn(multiple ? kCheckColumn : -1);
  model_->SetFieldColumns(std::move(fields));
}

void MultiSelectLookupDialog::PrepareOpen() {
  LookupParameters& p = parameters_;
  const bool multiple = p.multipleSelection;
  selectionPanel_->setVisible(multiple);
  // A caller that names no flag still gets the filter when its SQL mentions ATIVO in any case.
  if (p.activeFlagField.empty() && UpperText(p.sql).contains("ATIVO")) p.activeFlagField = "ATIVO";
  activePanel_->setVisible(!p.activeFlagField.empty());
  // Hiding the boxes does not switch the filter off: the panel itself still counts as shown, so
  // the first listing's "active only" applies.
  activeCheck_->setVisible(!p.hideActiveChecks);
  inactiveCheck_->setVisible(!p.hideActiveChecks);

  CloseQuery();
  searchValue_.reset();
  // Listed without a condition first: the column chooser and the grid mapping need the result's
  // fields before a search can be put together.
  statement_.Build("SELECT T.*  FROM (", p.sql, ") T ");
  ReopenStatement();
  FillColumnChooser();
  BindColumns();

  RemoveEntry(columnChooser_, UpperText(p.activeFlagField));
  // The flag entry is gone from the chooser by now, but SEL still counts. With one entry per
  // field, SEL, CODIGO, NOME, ATIVO leaves 3 entries, so columns 1 and 2 show and column 3, the
  // flag, is hidden. In single selection CODIGO, NOME, ATIVO leaves 2, and the added 1 again gives
  // 3. This relies on the flag being the last field.
  const int firstHidden = columnChooser_->count() + (multiple ? 0 : 1);
  grid_->setColumnHidden(kCheckColumn, !multiple);
  for (int c = 1; c < kActiveColumn; ++c) grid_->setColumnHidden(c, c >= firstHidden);
  grid_->setColumnHidden(kActiveColumn, true);
  QHeaderView* header = grid_->horizontalHeader();
  if (columnChooser_->count() > 3) {
    header->setSectionResizeMode(QHeaderView::Interactive);
    grid_->resizeColumnsToContents();
  } else {
    header->setSectionResizeMode(QHeaderView::Stretch);
  }
  // Has to follow the calls above, which set the mode of all sections at once.
  header->setSectionResizeMode(kCheckColumn, QHeaderView::Fixed);
  header->resizeSection(kCheckColumn, 41);
  if (header->sectionSize(1) < 50) header->resizeSection(1, 50);

  // Only now, after firstHidden was counted with SEL, and before SelectDefaults, whose field
  // number leaves SEL out.
  RemoveEntry(columnChooser_, "SEL");
  SelectDefaults(p.defaultField, p.defaultOperator);

  // The first listing: only active rows, and a single hit does not accept yet.
  inactiveCheck_->setChecked(false);
  activeCheck_->setChecked(true);
  Search(false);
}

void MultiSelectLookupDialog::showEvent(QShowEvent* e) {
  ColumnSearchDialog::showEvent(e);
  valueBox_->setFocus();
  valueBox_->selectAll();
}

// Fills the list in one of two shapes. Single selection, or a listing of one row, gives all fields
// of that one record, ticked or not: SEL=1, CODIGO=7, NOME=ANA becomes "1", "7", "ANA". Otherwise
// each ticked row adds just its resultField, counted from 0, so ticked rows 7 and 9 become "7",
// "9". With no row ticked the list stays empty, which is not the same as null. A resultField past
// the last field throws from at().
void MultiSelectLookupDialog::CollectResult(StringList& list) {
  db::Query& q = Query();
  const int rows = model_->rowCount();
  if (!parameters_.multipleSelection || rows == 1) {
    if (parameters_.multipleSelection)
      q.SetRecNo(0);
    else
      FollowCurrentRow();
    for (int i = 0; i < q.FieldCount(); ++i) list.push_back(q.Field(i).AsString());
    return;
  }
  if (selField_ < 0) throw db::FieldNotFound("SEL");
  for (int r = 0; r < rows; ++r)
    if (q.Rows()[static_cast<size_t>(r)][static_cast<size_t>(selField_)].AsString() == "1")
      list.push_back(q.Rows()[static_cast<size_t>(r)].at(static_cast<size_t>(parameters_.resultField)).AsString());
}

std::unique_ptr<StringList> MultiSelectLookupDialog::Open() {
  std::unique_ptr<StringList> list;
  try {
    PrepareOpen();
    if (exec() == Accepted) {
      // Created before collecting, so an accepted lookup returns a list even if reading it fails;
      // errors before this point return null.
      list = std::make_unique<StringList>();
      CollectResult(*list);  // a failure here returns what was read so far
    }
  } catch (...) {
    qCWarning(lcDb) << "lookup list failed:" << ExceptionText(std::current_exception()).c_str();
  }
  // Also drops the ATIVO name that PrepareOpen may have filled in, so it cannot reach the next
  // caller's statement.
  parameters_ = LookupParameters();
  CloseQuery();
  return list;
}

// Sets each row's tick to what next returns for its present state; the row that was current is
// selected again at the end.
void MultiSelectLookupDialog::TickEach(const std::function<bool(bool)>& next) {
  if (model_->rowCount() == 0) return;
  const int current = CurrentRow();
  for (int r = 0; r < model_->rowCount(); ++r) model_->SetTicked(r, next(model_->IsTicked(r)));
  SelectRow(current);
}

void MultiSelectLookupDialog::AcceptRow(int row) {
  // Ticked before accepting, so the accepted row is in the result along with the rows ticked
  // earlier.
  if (parameters_.multipleSelection) model_->SetTicked(row, true);
  accept();
}

}  // namespace ui
