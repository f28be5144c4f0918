#pragma once
// The lookup dialogs of the enterprise system's screens (libpesagemabate-dialogs): modal searches
// (caption "Pesquisa ") over an SQL statement the calling program writes, on a Session. Tables and
// columns come from the caller's statement; what the operator types reaches the database only as a
// bound parameter. Values come back as text, a null as std::nullopt. A QApplication must exist;
// a constructor throws pesagemabate::Error without one. A failure inside a dialog while it is on
// the screen is shown by the error dialog of its session, and the dialog stays open.
//
// Ownership, as in Qt: each object makes its QDialog and deletes it when destroyed. Given a
// parent, the parent deletes it too when deleted first; the object then throws
// pesagemabate::UsageError on use and its Widget() is null. Widget() is for looking at and
// arranging the dialog; never delete it. Use each object on the thread of the QApplication.
// Diagnostics go to the Qt logging categories "pesagem.db" and "pesagem.station" (info and above
// unless the program's rules say otherwise); the installation's log rules are never applied here.
#include <pesagemabate/Export.h>
#include <pesagemabate/Session.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace pesagemabate {

// A column value as text; std::nullopt for a null (and for a cancelled lookup).
using LookupValue = std::optional<std::string>;

// With or without the search panel.
enum class LookupStyle { Single, WordSearch };

// The search operators, one name for each whatever the order a dialog lists them in (the int
// overloads below take each dialog's own position).
enum class LookupOperator { Contains, StartsWith, EndsWith, Equal, Less, LessOrEqual, Greater, GreaterOrEqual, NotEqual };

// Columns are counted from 1, in statement order, everywhere below except where a parameter says
// otherwise (MultiSelectLookupParameters::resultField, kept for the programs that use it).

// The caller writes the whole statement; with the search panel it must use the parameter
// :WordSearch, bound to the operator's text in upper case with "%" as the search mode asks
// ("Conteúdo", "Iniciado por", "Finalizado por"). A title click sorts, again: descending.
class PESAGEMABATE_EXPORT StatementLookupDialog {
 public:
  explicit StatementLookupDialog(Session session, QWidget* parent = nullptr);
  ~StatementLookupDialog();
  StatementLookupDialog(const StatementLookupDialog&) = delete;
  StatementLookupDialog& operator=(const StatementLookupDialog&) = delete;

  void SetStatement(const std::string& sql);
  void SetResultField(int field);  // 1-based column Open returns
  void SetWordSearch(bool on);
  // Shows the dialog: column `result field` of the accepted row, std::nullopt when cancelled.
  // Throws pesagemabate::Error when the statement does not open.
  LookupValue Open();
  // The same without waiting: shows the dialog window-modal and returns at once; `done` is called
  // on the QApplication's thread when the operator closes it (std::nullopt when cancelled). Throws
  // pesagemabate::Error when the statement does not open; a failure reading the accepted row is
  // shown by the session's error dialog and `done` gets std::nullopt; a failure inside the dialog's
  // handlers meanwhile goes to the log (only a blocking Open shows those).
  void OpenAsync(std::function<void(LookupValue)> done);
  // Every column of the last accepted row, in statement order.
  std::vector<LookupValue> AcceptedRow() const;
  QDialog* Widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Searches by column, operator and value; the operators, in order: "Contendo", "Iniciado",
// "Finalizado", "=", "<", "<=", ">", ">=", "<>". A title click sorts by that column.
class PESAGEMABATE_EXPORT ColumnLookupDialog {
 public:
  explicit ColumnLookupDialog(Session session, QWidget* parent = nullptr);
  ~ColumnLookupDialog();
  ColumnLookupDialog(const ColumnLookupDialog&) = delete;
  ColumnLookupDialog& operator=(const ColumnLookupDialog&) = delete;

  // resultField, defaultField (the column chooser) and defaultOperator are 1-based. Column
  // `resultField` of the accepted row, std::nullopt when cancelled; throws pesagemabate::Error when
  // the statement does not open.
  LookupValue Open(const std::string& sql, int resultField, int defaultField, int defaultOperator, LookupStyle style);
  LookupValue Open(const std::string& sql, int resultField, int defaultField, LookupOperator defaultOperator, LookupStyle style);
  // Every column of the last accepted row, in statement order; empty after a cancel.
  std::vector<LookupValue> AcceptedRow() const;
  QDialog* Widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// As ColumnLookupDialog with the operators "Iniciado", "Finalizado", "Contendo", "=", "<", "<=",
// ">", ">=", "<>", plus a first sort column, ROWID columns hidden, and a search with exactly one
// hit accepting at once.
class PESAGEMABATE_EXPORT SortedLookupDialog {
 public:
  explicit SortedLookupDialog(Session session, QWidget* parent = nullptr);
  ~SortedLookupDialog();
  SortedLookupDialog(const SortedLookupDialog&) = delete;
  SortedLookupDialog& operator=(const SortedLookupDialog&) = delete;

  // orderField (may be empty) sorts the first listing.
  LookupValue Open(const std::string& sql, int resultField, int defaultField, int defaultOperator, LookupStyle style,
                   const std::string& orderField = {});
  LookupValue Open(const std::string& sql, int resultField, int defaultField, LookupOperator defaultOperator, LookupStyle style,
                   const std::string& orderField = {});
  // Every column of the last accepted row, in statement order; empty after a cancel.
  std::vector<LookupValue> AcceptedRow() const;
  QDialog* Widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct MultiSelectLookupParameters {
  std::string sql;
  // Without multiple selection the whole accepted row is returned; with it, column resultField
  // (0-based, SEL being column 0) of each ticked row.
  int resultField = 1;
  int defaultField = 2;     // 1-based in the column chooser, counted without SEL and the active flag
  int defaultOperator = 3;  // "Contendo" (operators as SortedLookupDialog's)
  // When given, the operator chosen at the opening instead of defaultOperator.
  std::optional<LookupOperator> searchOperator;
  // Upper-case name of a 1/0 column, last in the statement: rows are filtered as "Ativos" and
  // "Inativos". Empty: "ATIVO" when the statement mentions it.
  std::string activeFlagField;
  // Check boxes over the statement's first column, a 0/1 column named SEL.
  bool multipleSelection = false;
  bool hideActiveChecks = false;
};

// The lookup with check boxes, an active/inactive filter and a list of values as its result; at
// most nine columns are shown.
class PESAGEMABATE_EXPORT MultiSelectLookupDialog {
 public:
  explicit MultiSelectLookupDialog(Session session, QWidget* parent = nullptr);
  ~MultiSelectLookupDialog();
  MultiSelectLookupDialog(const MultiSelectLookupDialog&) = delete;
  MultiSelectLookupDialog& operator=(const MultiSelectLookupDialog&) = delete;

  // The values as text; std::nullopt when cancelled or when the statement could not be listed
  // (the log says why: this lookup reports no failure).
  std::optional<std::vector<std::string>> Open(const MultiSelectLookupParameters& parameters);
  QDialog* Widget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pesagemabate
