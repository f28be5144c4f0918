#pragma once
// The lookup configured through a parameter record: optional multiple selection with check boxes,
// an active/inactive filter, and a list of values as result.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ColumnSearchDialog.h"

class QCheckBox;

namespace ui {

using StringList = std::vector<std::string>;

// Back at these defaults after every use, so a caller sets only what differs.
struct LookupParameters {
  std::string sql;
  int resultField = 1;
  int defaultField = 2;                         // counted without the SEL and active-flag entries
  int defaultOperator = 3;                      // "Contendo"
  std::string activeFlagField;                  // upper-case name of the 1/0 active-flag column
  LookupStyle style = LookupStyle::WordSearch;  // kept; the search is always offered
  bool multipleSelection = false;
  bool hideActiveChecks = false;
};

class MultiSelectLookupDialog : public ColumnSearchDialog {
 public:
  explicit MultiSelectLookupDialog(DatabaseSource database, QWidget* parent = nullptr);

  LookupParameters& Parameters() { return parameters_; }

  // A new list owned by the caller, or null (cancelled, or the statement could not be listed).
  // The parameter record is back at its defaults afterwards in every case.
  std::unique_ptr<StringList> Open();

 protected:
  void AcceptRow(int row) override;
  void showEvent(QShowEvent* e) override;

 private:
  // Grid columns: the check box, nine data columns, the hidden active flag.
  static constexpr int kCheckColumn = 0;
  static constexpr int kActiveColumn = 10;
  static constexpr int kGridColumns = 11;

  void Find() { Search(true); }
  void Search(bool acceptSingle);
  void PrepareOpen();
  void BindColumns();
  void CollectResult(StringList& list);
  void TickEach(const std::function<bool(bool)>& next);
  QVariant RowStyle(int row, int role) const;
  std::string ActiveFilter();

  LookupParameters parameters_;
  QPushButton* findButton_;
  QFrame* activePanel_;
  QCheckBox* activeCheck_;
  QCheckBox* inactiveCheck_;
  QFrame* selectionPanel_;
  int activeField_ = -1;
  int selField_ = -1;
};

}  // namespace ui
