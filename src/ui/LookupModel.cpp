/*
 * Presents the rows of a data set it does not own as a flat table, optionally with one check box
 * column. Every cell goes from grid column to field through FieldOfColumn and then to Value, which
 * answers out-of-range requests with a null value. The owner of the data set must change its rows
 * inside Reload, so that the views drop their old indexes. Ticks are written into the data set's
 * own record and announced to the views.
 */
#include "ui/LookupModel.h"

#include <algorithm>

namespace ui {

LookupModel::LookupModel(QObject* parent) : QAbstractTableModel(parent) {}

void LookupModel::Reload(db::DataSet* data, const std::function<void()>& open) {
  beginResetModel();
  data_ = data;
  // Qt needs each begin paired with an end, so the reset is closed on failure too; the views then
  // read whatever the data set holds.
  try {
    if (open) open();
  } catch (...) {
    endResetModel();
    throw;
  }
  endResetModel();
}

void LookupModel::SetFieldColumns(std::vector<int> fields) {
  beginResetModel();
  fieldColumns_ = std::move(fields);
  endResetModel();
}

// With columns {2, 0}, column 1 gives field 0 and column 2 gives -1. Without a list the column is
// returned as it is, so callers check it against the field count.
int LookupModel::FieldOfColumn(int column) const {
  if (column < 0) return -1;
  if (fieldColumns_.empty()) return column;
  return column < static_cast<int>(fieldColumns_.size()) ? fieldColumns_[static_cast<size_t>(column)] : -1;
}

// The reverse lookup: with {2, 0}, field 2 is in column 0 and field 1 gives -1. A field bound
// twice yields its first column.
int LookupModel::ColumnOfField(int field) const {
  if (fieldColumns_.empty()) return field;
  const auto it = std::find(fieldColumns_.begin(), fieldColumns_.end(), field);
  return it == fieldColumns_.end() ? -1 : static_cast<int>(it - fieldColumns_.begin());
}

const db::Value& LookupModel::Value(int row, int field) const {
  // Static because the method returns a reference, which must outlive the call. A reference to a
  // real cell is good only until the rows are replaced.
  static const db::Value kNulo;
  if (!data_ || row < 0 || row >= data_->RecordCount() || field < 0 || field >= data_->FieldCount()) return kNulo;
  return data_->Rows()[static_cast<size_t>(row)][static_cast<size_t>(field)];
}

// Only the text "1" counts as ticked. Without a check column the field is -1 and Value supplies
// the null value.
bool LookupModel::IsTicked(int row) const { return Value(row, FieldOfColumn(checkColumn_)).AsString() == "1"; }

void LookupModel::SetTicked(int row, bool ticked) {
  const int field = FieldOfColumn(checkColumn_);
  if (!data_ || field < 0 || field >= data_->FieldCount() || row < 0 || row >= data_->RecordCount()) return;
  // SetField writes to the current record, so the cursor visits the row and then returns;
  // otherwise a tick would change which row the dialog hands back.
  const int cursor = data_->RecNo();
  data_->SetRecNo(row);
  data_->SetField(data_->Fields()[static_cast<size_t>(field)].name, db::Value(ticked ? 1 : 0));
  data_->SetRecNo(cursor);
  // Announces the whole row, since rowStyle works per row and may depend on the tick.
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// A valid parent means a cell, and cells in a flat table have no children.
int LookupModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !data_ ? 0 : data_->RecordCount(); }

int LookupModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  if (!fieldColumns_.empty()) return static_cast<int>(fieldColumns_.size());
  return data_ ? data_->FieldCount() : 0;
}

QVariant LookupModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The hook is asked first for every role and can override any of them; an invalid variant leaves
  // the cell to the rules below.
  if (rowStyle) {
    QVariant style = rowStyle(index.row(), role);
    if (style.isValid()) return style;
  }
  const bool check = index.column() == checkColumn_;
  if (check && role == Qt::CheckStateRole) return IsTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
  if (check && role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  // The check column returns no text, so its 0 or 1 does not appear beside the box.
  if (check || role != Qt::DisplayRole) return {};
  return QString::fromStdString(Value(index.row(), FieldOfColumn(index.column())).AsString());
}

bool LookupModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Ticking is the only edit accepted; all other cells stay read-only.
  if (!index.isValid() || index.column() != checkColumn_ || role != Qt::CheckStateRole) return false;
  SetTicked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
  return true;
}

Qt::ItemFlags LookupModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.isValid() && index.column() == checkColumn_) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant LookupModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  // The check column has no title, and a column bound to no field gets none either.
  if (role != Qt::DisplayRole || section == checkColumn_) return {};
  const int field = FieldOfColumn(section);
  if (!data_ || field < 0 || field >= data_->FieldCount()) return {};
  return QString::fromStdString(data_->Fields()[static_cast<size_t>(field)].name);
}

}  // namespace ui
