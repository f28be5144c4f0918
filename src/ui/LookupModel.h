#pragma once
#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "platform/db/DataSet.h"

namespace ui {

// The dialog's grid over its query, read-only. Grid columns are bound to fields by position; one
// column may be a check box over a 0/1 field (its edits change only the dialog's copy).
class LookupModel : public QAbstractTableModel {
 public:
  explicit LookupModel(QObject* parent = nullptr);

  // Runs `open` (which replaces the data set's rows) inside a model reset.
  void Reload(db::DataSet* data, const std::function<void()>& open);
  // Grid column -> field index (-1: unbound). Empty: one column per field.
  void SetFieldColumns(std::vector<int> fields);
  void SetCheckColumn(int column) { checkColumn_ = column; }
  // Forgets the data set without telling the views: the dialog is going away, perhaps after the
  // application object, when no view may lay itself out again.
  void Detach() { data_ = nullptr; }
  int FieldOfColumn(int column) const;
  int ColumnOfField(int field) const;
  const db::Value& Value(int row, int field) const;
  // The check box column's field of `row` set to 0 or 1.
  void SetTicked(int row, bool ticked);
  bool IsTicked(int row) const;
  std::function<QVariant(int row, int role)> rowStyle;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  db::DataSet* data_ = nullptr;
  std::vector<int> fieldColumns_;
  int checkColumn_ = -1;
};

}  // namespace ui
