#pragma once
// The lookup with an initial sort column: as ColumnLookupDialog, plus hidden ROWID columns and a
// search with exactly one hit accepting at once ("&Localizar" in the tool bar).
#include "ui/ColumnSearchDialog.h"

namespace ui {

class SortedLookupDialog : public ColumnSearchDialog {
 public:
  explicit SortedLookupDialog(DatabaseSource database, QWidget* parent = nullptr);

  // As ColumnLookupDialog::Open; orderField (may be empty, any case) sorts the first listing.
  db::Value Open(const std::string& sql, int resultField, int defaultField, int defaultOperator, LookupStyle style,
                 const std::string& orderField);

 protected:
  void SortByTitle(int column) override { SortBy(column); }
  void AfterReopen() override;
  void showEvent(QShowEvent* e) override;

 private:
  void Find();

  QPushButton* findButton_;
  QAction* findItem_;
  bool opensOnValue_ = false;
};

}  // namespace ui
