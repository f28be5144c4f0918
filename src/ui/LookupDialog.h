#pragma once
// Frame of the lookup dialogs (caption "Pesquisa "): tool bar with "&OK" and "&Cancela", the search
// panel, the read-only grid over the dialog's query on the database it is given, and context menus
// whose shortcuts work while the focus is on the control that carries the menu or inside it (the
// innermost carrier wins, so one key can mean two things).
#include <QKeySequence>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/db/Query.h"
#include "ui/BaseForm.h"
#include "ui/DatabaseSource.h"
#include "ui/Translation.h"

class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QTableView;

namespace ui {

class LookupModel;

// With or without the search panel.
enum class LookupStyle { Single, WordSearch };

class LookupDialog : public BaseForm {
 public:
  explicit LookupDialog(DatabaseSource database, QWidget* parent = nullptr);
  ~LookupDialog() override;

  // The dialog's query on its database. Made when first needed, and again when the source gives
  // another connection, so a dialog outlives a shared session.
  db::Query& Query();
  // Every column of the row the operator accepted last, in statement order; empty after a cancel.
  const std::vector<db::Value>& AcceptedColumns() const { return acceptedColumns_; }

 protected:
  // The name of the query's field `name` as the result spells it (found without regard to case);
  // `name` itself when the result has no such field.
  std::string ResultFieldName(const std::string& name);
  int CurrentRow() const;
  void SelectRow(int row);
  // Closes the query, lets `prepare` set its text and parameters, and opens it again inside a model
  // reset; the first row becomes current.
  void Reopen(const std::function<void(db::Query&)>& prepare = {});
  void CloseQuery();
  // The value of column `resultField` (1-based) of the accepted row, or Null, the whole row kept
  // (AcceptedColumns); the query is closed.
  db::Value AcceptedValue(bool ok, int resultField);
  // A menu item showing its keys; the keys are dispatched by eventFilter, not by Qt's shortcut
  // map, where one key on two nested carriers would be ambiguous.
  QAction* MenuItem(QMenu* menu, SourceText caption, std::vector<QKeySequence> keys, std::function<void()> action);
  void AttachMenu(QWidget* owner, QMenu* menu);
  static std::vector<QKeySequence> EnterKeys();
  // The main menu: the search item (F3), "OK" (Enter), "Cancela" (Esc); `searchItem` receives the search item.
  QMenu* MainMenu(SourceText caption, std::function<void()> action, QAction** searchItem);
  // The search panel's menu: Enter searches, then the grid gets the focus.
  QMenu* SearchMenu(SourceText caption, QWidget* owner, std::function<void()> action);
  // The query's cursor follows the grid's current row (the row returned to the caller).
  void FollowCurrentRow();
  virtual void SortByTitle(int column) { (void)column; }
  virtual void AcceptRow(int row) {
    (void)row;
    accept();
  }
  virtual void AfterReopen() {}
  bool eventFilter(QObject* watched, QEvent* event) override;

  QFrame* searchPanel_;
  QTableView* grid_;
  LookupModel* model_;

 private:
  DatabaseSource database_;
  std::optional<db::Query> query_;
  std::vector<db::Value> acceptedColumns_;
  std::multimap<QWidget*, QPointer<QMenu>> menus_;
  std::map<QAction*, std::vector<QKeySequence>> menuKeys_;
};

}  // namespace ui
