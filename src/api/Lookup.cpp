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

LookupValue TextOf(const db::Value& v) {
  if (v.IsNull()) return std::nullopt;
  return v.AsString();
}

ui::LookupStyle StyleOf(LookupStyle style) { return style == LookupStyle::Single ? ui::LookupStyle::Single : ui::LookupStyle::WordSearch; }

}  // namespace

struct StatementLookupDialog::Impl : api::PublicDialog<ui::StatementLookupDialog> {
  using PublicDialog::PublicDialog;
};

StatementLookupDialog::StatementLookupDialog(Session session, QWidget* parent)
    : impl_(api::Translated([&] { return std::make_unique<Impl>(session, parent); })) {}
StatementLookupDialog::~StatementLookupDialog() = default;

void StatementLookupDialog::SetStatement(const std::string& sql) {
  api::Translated([&] { impl_->dialog->Query().SetSQL(sql); });
}
void StatementLookupDialog::SetResultField(int field) { impl_->dialog->SetResultField(field); }
void StatementLookupDialog::SetWordSearch(bool on) { impl_->dialog->SetWordSearch(on); }

LookupValue StatementLookupDialog::Open() {
  const api::DialogScope onScreen = impl_->OnScreen();
  return api::Translated([&] { return TextOf(impl_->dialog->Open()); });
}

std::vector<LookupValue> StatementLookupDialog::AcceptedRow() const {
  std::vector<LookupValue> row;
  for (const db::Value& v : impl_->dialog->AcceptedRow()) row.push_back(TextOf(v));
  return row;
}

QDialog* StatementLookupDialog::Widget() const { return impl_->dialog.Pointer(); }

struct ColumnLookupDialog::Impl : api::PublicDialog<ui::ColumnLookupDialog> {
  using PublicDialog::PublicDialog;
};

ColumnLookupDialog::ColumnLookupDialog(Session session, QWidget* parent)
    : impl_(api::Translated([&] { return std::make_unique<Impl>(session, parent); })) {}
ColumnLookupDialog::~ColumnLookupDialog() = default;

LookupValue ColumnLookupDialog::Open(const std::string& sql, int resultField, int defaultField, int defaultOperator, LookupStyle style) {
  const api::DialogScope onScreen = impl_->OnScreen();
  return api::Translated([&] { return TextOf(impl_->dialog->Open(sql, resultField, defaultField, defaultOperator, StyleOf(style))); });
}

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

QDialog* SortedLookupDialog::Widget() const { return impl_->dialog.Pointer(); }

struct MultiSelectLookupDialog::Impl : api::PublicDialog<ui::MultiSelectLookupDialog> {
  using PublicDialog::PublicDialog;
};

MultiSelectLookupDialog::MultiSelectLookupDialog(Session session, QWidget* parent)
    : impl_(api::Translated([&] { return std::make_unique<Impl>(session, parent); })) {}
MultiSelectLookupDialog::~MultiSelectLookupDialog() = default;

std::optional<std::vector<std::string>> MultiSelectLookupDialog::Open(const MultiSelectLookupParameters& p) {
  ui::LookupParameters& q = impl_->dialog->Parameters();
  q.sql = p.sql;
  q.resultField = p.resultField;
  q.defaultField = p.defaultField;
  q.defaultOperator = p.defaultOperator;
  q.activeFlagField = p.activeFlagField;
  q.multipleSelection = p.multipleSelection;
  q.hideActiveChecks = p.hideActiveChecks;
  const api::DialogScope onScreen = impl_->OnScreen();
  std::unique_ptr<ui::StringList> list = impl_->dialog->Open();
  if (!list) return std::nullopt;
  return std::move(*list);
}

QDialog* MultiSelectLookupDialog::Widget() const { return impl_->dialog.Pointer(); }

}  // namespace pesagemabate
