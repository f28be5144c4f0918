#pragma once
// The lookup that takes its statement and defaults in Open: search by column, operator and value
// ("&Pesquisar" in the search panel); a title click sorts by that column.
#include "ui/ColumnSearchDialog.h"

namespace ui {

class ColumnLookupDialog : public ColumnSearchDialog {
 public:
  explicit ColumnLookupDialog(DatabaseSource database, QWidget* parent = nullptr);

  // The value of column resultField of the accepted row, or Null. defaultField and
  // defaultOperator are 1-based positions in the choosers.
  db::Value Open(const std::string& sql, int resultField, int defaultField, int defaultOperator, LookupStyle style);

 protected:
  void SortByTitle(int column) override { SortBy(column); }
  void showEvent(QShowEvent* e) override;

 private:
  void Search() { ApplySearch(); }

  QPushButton* searchButton_;
  QAction* searchItem_;
};

}  // namespace ui
