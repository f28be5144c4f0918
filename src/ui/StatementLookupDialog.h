#pragma once
// The lookup whose caller writes the statement itself (with the parameter WordSearch when the
// search panel is offered) and chooses the result column, then calls Open. A title click sorts by
// that column, toggling the direction on repeated clicks.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "ui/LookupDialog.h"

class QLineEdit;
class QRadioButton;

namespace ui {

class StatementLookupDialog : public LookupDialog {
 public:
  explicit StatementLookupDialog(DatabaseSource database, QWidget* parent = nullptr);

  // 1-based column returned by Open.
  void SetResultField(int field) { resultField_ = field; }
  // Offer the search panel; the statement must then use the parameter WordSearch.
  void SetWordSearch(bool on) { wordSearch_ = on; }

  // Shows the dialog: the value of the result column of the accepted row, or Null.
  db::Value Open();
  // The same without waiting: shows the dialog (window-modal) and returns; `done` gets the value
  // when the operator closes it. A failure reading the accepted row goes to `failed`.
  void OpenThen(std::function<void(const db::Value&)> done, std::function<void(std::exception_ptr)> failed);
  // Column `index` (1-based) of the last accepted row; Null outside them.
  db::Value Result(int index) const;
  const std::vector<db::Value>& AcceptedRow() const { return results_; }

 protected:
  void SortByTitle(int column) override;
  void showEvent(QShowEvent* e) override;

 private:
  void Prepare();
  // After the dialog closed: the accepted row kept, the result column's value.
  db::Value Finish(bool accepted);
  void Search();
  std::string WordSearchValue() const;

  int resultField_ = 1;
  bool wordSearch_ = false;
  std::vector<db::Value> results_;  // every column of the last accepted row
  QRadioButton* containsMode_;
  QRadioButton* startsMode_;
  QRadioButton* endsMode_;
  QLineEdit* valueBox_;
  QAction* searchItem_;
};

// The statement re-sorted by `column` as a title click does: the filter kept, the direction
// toggled when the same column was sorted ascending before.
std::string ResortedStatement(const std::string& sql, const std::string& column);

}  // namespace ui
