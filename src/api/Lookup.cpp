// The public lookup dialogs over the ui layer's, reading through the caller's Session.
#include <pesagemabate/Lookup.h>

#include "api/Errors.h"
#include "api/PublicDialog.h"
#include "ui/ColumnLookupDialog.h"
#include "ui/MultiSelectLookupDialog.h"
#include "ui/SortedLookupDialog.h"
#include "ui/StatementLookupDialog.h"

namespace pesagemabate {
namespace {

// A database null becomes nullopt, so the caller can tell it from an empty text, which stays a
// value.
LookupValue TextOf(const db::Value& v) {
  if (v.IsNull()) return std::nullopt;
  return v.AsString();
}

// Single is matched by name and whatever else the public enum holds becomes WordSearch, so a new
// public style needs its own case here.
ui::LookupStyle StyleOf(LookupStyle style) { return style == LookupStyle::Single ? ui::LookupStyle::Single : ui::LookupStyle::WordSearch; }

// The operator's position in a dialog's chooser: the column lookup lists "Contendo", "Iniciado",
// "Finalizado" first, the sorted and multiple-selection lookups "Iniciado", "Finalizado", "Contendo";
// the comparisons follow in the same order in all.
int ColumnLookupPosition(LookupOperator op) { return static_cast<int>(op) + 1; }
// Positions count from 1. Only the three text operators are permuted, within positions 1 to 3, so
// the comparisons after them keep the plain value + 1 that the column lookup uses. StartsWith, for
// instance, is 2 in the column lookup and 1 here.
int SortedLookupPosition(LookupOperator op) {
  switch (op) {
    case LookupOperator::Contains:
      return 3;
    case LookupOperator::StartsWith:
      return 1;
    case LookupOperator::EndsWith:
      return 2;
    default:
      return static_cast<int>(op) + 1;
  }
}

// One entry per column, nulls included, so an index into the result is still the column's position
// in the row.
std::vector<LookupValue> TextsOf(const std::vector<db::Value>& row) {
  std::vector<LookupValue> texts;
  for (const db::Value& v : row) texts.push_back(TextOf(v));
  return texts;
}

}  // namespace

// The LibraryPrepared base is built before any member, so a program without a QApplication gets
// its exception before the widget is made. The members then follow in declaration order: the
// source first, since the dialog is built over it.
struct StatementLookupDialog::Impl : api::PublicDialog<ui::StatementLookupDialog> {
  using PublicDialog::PublicDialog;
};

// The dialog's source shares the session's state, so the connection outlives the caller's own
// Session object. A moved-from session is refused here with a UsageError, which Translated passes
// on unchanged.
StatementLookupDialog::StatementLookupDialog(Session session, QWidget* parent)
    : impl_(api::Translated([&] { return std::make_unique<Impl>(session, parent); })) {}
// Defaulted here because deleting Impl needs its complete type.
StatementLookupDialog::~StatementLookupDialog() = default;

void StatementLookupDialog::SetStatement(const std::string& sql) {
  api::Translated([&] { impl_->dialog->Query().SetSQL(sql); });
}
// Like the other calls made through the dialog pointer, this throws UsageError once the Qt parent
// has deleted the dialog.
void StatementLookupDialog::SetResultField(int field) { impl_->dialog->SetResultField(field); }
void StatementLookupDialog::SetWordSearch(bool on) { impl_->dialog->SetWordSearch(on); }

LookupValue StatementLookupDialog::Open() {
  // The scope must be alive for as long as the dialog runs: a failure inside its handlers is then
  // shown by this dialog's error dialog, and without the scope would go to an outer dialog or only
  // to the log. What Open itself throws takes the other way, through Translated to the caller.
  const api::DialogScope onScreen = impl_->OnScreen();
  return api::Translated([&] { return TextOf(impl_->dialog->Open()); });
}

// There is no DialogScope here, because a local one would end when this function returns; failures
// arrive through the second callback instead. Both callbacks keep their own copy of done, while
// the failure one refers to Impl and so relies on it still existing.
void StatementLookupDialog::OpenAsync(std::function<void(LookupValue)> done) {
  Impl& impl = *impl_;
  api::Translated([&] {
    impl.dialog->OpenThen([done](const db::Value& v) { done(TextOf(v)); },
                          [&impl, done](std::exception_ptr e) {
                            // The error is shown before done runs. The caller then gets nullopt,
                            // the same value as for a null result, so done alone doesn't tell a
                            // failure from a null.
                            impl.Errors().Report(e);
                            done(std::nullopt);
                          });
  });
}

std::vector<LookupValue> StatementLookupDialog::AcceptedRow() const { return TextsOf(impl_->dialog->AcceptedRow()); }

// Pointer() doesn't throw: the result is null once the Qt parent has deleted the dialog, so the
// caller can test for that here.
QDialog* StatementLookupDialog::Widget() const { return impl_->dialog.Pointer(); }

struct ColumnLookupDialog::Impl : api::PublicDialog<ui::ColumnLookupDialog> {
  using PublicDialog::PublicDialog;
};

ColumnLookupDialog::ColumnLookupDialog(Session session, QWidget* parent)
    : impl_(api::Translated([&] { return std::make_unique<Impl>(session, parent); })) {}
ColumnLookupDialog::~ColumnLookupDialog() = default;

// defaultOperator is the raw position in this dialog's chooser and is passed on unchanged; the
// overload below takes the operator by name.
LookupValue ColumnLookupDialog::Open(const std::string& sql, int resultField, int defaultField, int defaultOperator, LookupStyle style) {
  const api::DialogScope onScreen = impl_->OnScreen();
  return api::Translated([&] { return TextOf(impl_->dialog->Open(sql, resultField, defaultField, defaultOperator, StyleOf(style))); });
}

LookupValue ColumnLookupDialog::Open(const std::string& sql, int resultField, int defaultField, LookupOperator defaultOperator,
                                     LookupStyle style) {
  // The converted position is an int, which selects the overload above. Contains gives 1,
  // StartsWith 2 and EndsWith 3.
  return Open(sql, resultField, defaultField, ColumnLookupPosition(defaultOperator), style);
}

std::vector<LookupValue> ColumnLookupDialog::AcceptedRow() const { return TextsOf(impl_->dialog->AcceptedColumns()); }

QDialog* ColumnLookupDialog::Widget() const { return impl_->dialog.Pointer(); }

struct SortedLookupDialog::Impl : api::PublicDialog<ui::SortedLookupDialog> {
  using PublicDialog::PublicDialog;
};

SortedLookupDialog::SortedLookupDialog(Session session, QWidget* parent)
    : impl_(api::Translated([&] { return std::make_unique<Impl>(session, parent); })) {}
SortedLookupDialog::~SortedLookupDialog() = default;

LookupValue SortedLookupDialog::Open(const std::string& sql, int resultField, int defaultField, int defaultOperator, LookupStyle style,
                                     const std::string& orderField) {
  const api::DialogScope onScreen = impl_->OnScreen();
  return api::Translated(
      [&] { return TextOf(impl_->dialog->Open(sql, resultField, defaultField, defaultOperator, StyleOf(style), orderField)); });
}

LookupValue SortedLookupDialog::Open(const std::string& sql, int resultField, int defaultField, LookupOperator defaultOperator,
                                     LookupStyle style, const std::string& orderField) {
  // The sorted chooser has its own order, so ColumnLookupPosition would preselect the wrong text
  // operator: Contains must give 3 here, not 1.
  return Open(sql, resultField, defaultField, SortedLookupPosition(defaultOperator), style, orderField);
}

std::vector<LookupValue> SortedLookupDialog::AcceptedRow() const { return TextsOf(impl_->dialog->AcceptedColumns()); }

QDialog* SortedLookupDialog::Widget() const { return impl_->dialog.Pointer(); }

struct MultiSelectLookupDialog::Impl : api::PublicDialog<ui::MultiSelectLookupDialog> {
  using PublicDialog::PublicDialog;
};

MultiSelectLookupDialog::MultiSelectLookupDialog(Session session, QWidget* parent)
    : impl_(api::Translated([&] { return std::make_unique<Impl>(session, parent); })) {}
MultiSelectLookupDialog::~MultiSelectLookupDialog() = default;

std::optional<std::vector<std::string>> MultiSelectLookupDialog::Open(const MultiSelectLookupParameters& p) {
  // This is a reference to the dialog's own parameters, so they have to be filled before Open.
  // Each call overwrites all the fields below, and none of them keeps a value from an earlier
  // call.
  ui::LookupParameters& q = impl_->dialog->Parameters();
  q.sql = p.sql;
  q.resultField = p.resultField;
  q.defaultField = p.defaultField;
  // A named operator wins over defaultOperator, which is already a chooser position and is used as
  // it is. With searchOperator set to EndsWith the dialog gets 2, whatever defaultOperator holds.
  q.defaultOperator = p.searchOperator ? SortedLookupPosition(*p.searchOperator) : p.defaultOperator;
  q.activeFlagField = p.activeFlagField;
  q.multipleSelection = p.multipleSelection;
  q.hideActiveChecks = p.hideActiveChecks;
  const api::DialogScope onScreen = impl_->OnScreen();
  std::unique_ptr<ui::StringList> list = impl_->dialog->Open();
  // No list at all gives nullopt, while a list without entries gives an empty vector; callers can
  // tell the two apart.
  if (!list) return std::nullopt;
  return std::move(*list);
}

QDialog* MultiSelectLookupDialog::Widget() const { return impl_->dialog.Pointer(); }

}  // namespace pesagemabate
