#pragma once
// The search panel of the column-search lookups: column and operator choosers, value box, case
// mode; the statement kept as lines with the markers.
#include <optional>
#include <string>

#include "ui/LookupDialog.h"
#include "ui/LookupStatement.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;

namespace ui {

class ColumnSearchDialog : public LookupDialog {
 public:
  // `operators` are the search operators as the statement builder names them; shown translated.
  ColumnSearchDialog(DatabaseSource database, const QList<const char*>& operators, QWidget* parent = nullptr);

 protected:
  CaseMode Mode() const;
  // Builds the search condition into the lines; `extra` is appended at the end of the statement.
  void ApplySearch(const std::string& extra = {});
  void SortBy(int column);
  void FillColumnChooser();
  void ReopenStatement();
  // One row accepts, more put the cursor on the first.
  void AcceptSingleHit();
  // "&Localizar" in the tool bar, enabled while the value box holds text.
  QPushButton* NewFindButton(std::function<void()> action);
  void SelectDefaults(int defaultField, int defaultOperator);

  QComboBox* columnChooser_;
  QComboBox* operatorChooser_;
  QLineEdit* valueBox_;
  QHBoxLayout* searchLayout_;
  LookupStatement statement_;
  std::optional<std::string> searchValue_;  // bound search value of the current condition

 private:
  QRadioButton* upperCase_;
  QRadioButton* lowerCase_;
  QRadioButton* exactCase_;
};

}  // namespace ui
