#pragma once
// A read-only table model over a data set, for the grids: columns chosen by field name with
// their captions, values formatted per column.
#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"

namespace ui {

struct GridColumn {
  std::string field;
  QString caption;
  std::function<QString(const db::Value&)> format;  // empty: the value's text
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class DataSetModel : public QAbstractTableModel {
 public:
  explicit DataSetModel(std::vector<GridColumn> columns, QObject* parent = nullptr);
  void SetData(const db::DataSet& data);
  const db::DataSet& Data() const { return data_; }
  // Extra per-row styling (e.g. highlight rules): return an invalid QVariant for the default.
  std::function<QVariant(int row, int role)> rowStyle;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<GridColumn> columns_;
  std::vector<int> fieldIndex_;
  db::DataSet data_;
};

}  // namespace ui
