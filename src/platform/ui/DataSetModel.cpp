/*
 * Feeds a grid from a copy of a data set. SetData resolves each column's field name to an index
 * once; data() then goes from the cell's column through that index to the value in the row.
 * fieldIndex_ runs parallel to columns_, so the two must change together.
 */
#include "platform/ui/DataSetModel.h"

namespace ui {

DataSetModel::DataSetModel(std::vector<GridColumn> columns, QObject* parent) : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void DataSetModel::SetData(const db::DataSet& data) {
  // The reset brackets both the copy and the new indexes, so views drop their old model indexes
  // and do not read while the two disagree.
  beginResetModel();
  data_ = data;
  fieldIndex_.clear();
  for (const auto& c : columns_) fieldIndex_.push_back(data_.FindField(c.field));
  endResetModel();
}

// Qt asks this for cells too; a table's cells have no children, hence 0 for a valid parent.
int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : data_.RecordCount(); }
int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(columns_.size()); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Asked first and for every role, so a row rule can replace even the text or the alignment.
  if (rowStyle) {
    QVariant styled = rowStyle(index.row(), role);
    if (styled.isValid()) return styled;
  }
  const auto& col = columns_[static_cast<size_t>(index.column())];
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(col.alignment);
  if (role != Qt::DisplayRole) return {};
  const int f = fieldIndex_[static_cast<size_t>(index.column())];
  // A column whose field was not found shows blank cells but keeps its caption and alignment.
  if (f < 0) return {};
  const db::Value& v = data_.Rows()[static_cast<size_t>(index.row())][static_cast<size_t>(f)];
  return col.format ? col.format(v) : QString::fromStdString(v.AsString());
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].caption;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

}  // namespace ui
