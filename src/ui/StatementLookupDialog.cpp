/*
 * Runs a caller-written statement in a lookup grid, narrows it by a typed pattern and hands back
 * one column of the accepted row. Open and OpenThen share the same path: Prepare resets the search
 * panel and runs the statement, the dialog is shown, and Finish copies the row. Search runs the
 * statement again with a new pattern in its parameter, while a title click rewrites the
 * statement's text through ResortedStatement. The query's current text thus carries the sort state
 * from one click to the next.
 */
#include "ui/StatementLookupDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "platform/Log.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlText.h"
#include "platform/text/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"
#include "ui/LookupModel.h"
#include "ui/WaitCursor.h"

namespace ui {
namespace {

constexpr const char* kWordSearchParameter = "WordSearch";

// Changes only A-Z and keeps the length, so a position found in the lowered copy is valid in the
// original text.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

using ParamValues = std::vector<std::pair<std::string, db::Value>>;

ParamValues CopyParams(const db::Query& q) {
  ParamValues p;
  for (const auto& n : q.ParamNames()) p.emplace_back(n, q.ParamValue(n));
  return p;
}

// Parameters are matched by name; those the query's present text lacks are skipped.
void RestoreParams(db::Query& q, const ParamValues& p) {
  for (const auto& [n, v] : p)
    if (q.HasParam(n)) q.Bind(n, v);
}

}  // namespace

// Cuts the statement at its where (or order by), then puts back the trimmed filter and a new
// order. For "select a from t where a > 1 order by b", where is 16 and order 28: the filter is
// taken from 22 up to 28, "a > 1", and the previous order is "b".
std::string ResortedStatement(const std::string& sql, const std::string& column) {
  const std::string lowered = LowerAscii(sql);
  const size_t where = lowered.find("where"), order = lowered.find("order by");
  size_t last = sql.size();
  while (last > 0 && (sql[last - 1] == '\n' || sql[last - 1] == '\r')) --last;  // without the final line break
  const size_t cut = where != std::string::npos ? where : order;
  std::string next = sql.substr(0, cut == std::string::npos ? sql.size() : cut);
  if (where != std::string::npos) {
    // 6 is "where" and one separator; the min keeps the start inside a statement that ends right
    // after the word.
    const size_t from = std::min(where + 6, last), to = (order != std::string::npos && order > where) ? order : last;
    const std::string filter = from < to ? text::Trim(sql.substr(from, to - from)) : std::string();
    if (!filter.empty()) next += " where " + filter;
  }
  const std::string previousOrder =
      order != std::string::npos && order + 9 < last ? sql.substr(order + 9, last - order - 9) : std::string();
  const std::string name = db::QuoteIdentifier(column);
  // The direction is known only from the exact text written below, comment marker included. An
  // ascending order in the caller's own wording does not count, so the first click gives ASC, the
  // second DESC, the third ASC again.
  const bool ascending = sql.find(" order by " + name + " ASC /* ORDER ASC */") != std::string::npos;
  if (previousOrder != name) next += " order by " + name + (ascending ? " DESC /* ORDER DESC */" : " ASC /* ORDER ASC */");
  return next;
}

StatementLookupDialog::StatementLookupDialog(DatabaseSource database, QWidget* parent) : LookupDialog(std::move(database), parent) {
  setObjectName("F_PesquisaGlobal");
  auto* layout = new QHBoxLayout(searchPanel_);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* modeLabel = new QLabel(searchPanel_);
  SetText(modeLabel, Source("StatementLookupDialog", "Modo de Pesquisa:"));
  containsMode_ = new QRadioButton(searchPanel_);
  SetText(containsMode_, Source("StatementLookupDialog", "Conteúdo"));
  containsMode_->setObjectName("RadioButton1");
  SetToolTip(containsMode_, Source("StatementLookupDialog", "Considera o conteúdo do campo para executar a pesquisa"));
  containsMode_->setChecked(true);
  startsMode_ = new QRadioButton(searchPanel_);
  SetText(startsMode_, Source("StatementLookupDialog", "Iniciado por"));
  startsMode_->setObjectName("RadioButton2");
  SetToolTip(startsMode_, Source("StatementLookupDialog", "Considera o início do campo para executar a pesquisa"));
  endsMode_ = new QRadioButton(searchPanel_);
  SetText(endsMode_, Source("StatementLookupDialog", "Finalizado por"));
  endsMode_->setObjectName("RadioButton3");
  SetToolTip(endsMode_, Source("StatementLookupDialog", "Considera o final do campo para executar a pesquisa"));
  valueBox_ = new QLineEdit(searchPanel_);
  valueBox_->setObjectName("Word_Search");
  auto* searchButton = new QPushButton(searchPanel_);
  SetText(searchButton, Source("StatementLookupDialog", "&Pesquisar"));
  searchButton->setObjectName("B_Pesquisa");
  // Otherwise Enter in the dialog could press this button as its default.
  searchButton->setAutoDefault(false);
  for (QWidget* w : std::initializer_list<QWidget*>{modeLabel, containsMode_, startsMode_, endsMode_, valueBox_, searchButton})
    layout->addWidget(w, w == valueBox_ ? 1 : 0);
  connect(searchButton, &QPushButton::clicked, this, Guarded([this] { Search(); }));

  QMenu* mainMenu = MainMenu(
      Source("StatementLookupDialog", "&Pesquisar"), [this] { Search(); }, &searchItem_);
  AttachMenu(grid_, mainMenu);
  SearchMenu(Source("StatementLookupDialog", "&Localizar"), searchPanel_, [this] { Search(); });
}

// The wildcards are added after LikeText, so they do not pass through it. The radio buttons
// exclude each other, and with neither of the two tested here checked the mode is "contains".
std::string StatementLookupDialog::WordSearchValue() const {
  const std::string v = db::CurrentDialect().LikeText(valueBox_->text().trimmed().toUpper().toStdString());
  if (startsMode_->isChecked()) return v + "%";
  if (endsMode_->isChecked()) return "%" + v;
  return "%" + v + "%";
}

// The box is cleared before the statement runs, so text from an earlier opening does not filter
// this one; the chosen search mode stays.
void StatementLookupDialog::Prepare() {
  searchItem_->setEnabled(wordSearch_);
  valueBox_->clear();
  searchPanel_->setVisible(wordSearch_);
  Reopen([this](db::Query& q) {
    if (wordSearch_) q.Bind(kWordSearchParameter, WordSearchValue());
  });
}

void StatementLookupDialog::showEvent(QShowEvent* e) {
  LookupDialog::showEvent(e);
  if (wordSearch_)
    valueBox_->setFocus();
  else
    grid_->setFocus();
}

void StatementLookupDialog::Search() {
  Reopen([this](db::Query& q) { q.Bind(kWordSearchParameter, WordSearchValue()); });
}

db::Value StatementLookupDialog::Open() {
  Prepare();  // a statement that does not open goes to the caller
  return Finish(exec() == Accepted);
}

// Prepare comes before the connection: if it throws, no handler is left behind. The connection is
// single-shot because the dialog can be opened again, and an old `done` would then be called too.
void StatementLookupDialog::OpenThen(std::function<void(const db::Value&)> done, std::function<void(std::exception_ptr)> failed) {
  Prepare();
  connect(
      this, &QDialog::finished, this,
      [this, done = std::move(done), failed = std::move(failed)](int result) {
        db::Value value;
        try {
          value = Finish(result == Accepted);
        } catch (...) {  // nothing crosses the event loop
          failed(std::current_exception());
          return;
        }
        done(value);
      },
      Qt::SingleShotConnection);
  open();
}

// The row is copied only on acceptance, so a cancelled dialog leaves the previously accepted row
// in place.
db::Value StatementLookupDialog::Finish(bool accepted) {
  if (accepted) {
    FollowCurrentRow();
    const db::Query& q = Query();
    results_.clear();
    for (int i = 0; i < q.FieldCount(); ++i) results_.push_back(q.Field(i));
  }
  return AcceptedValue(accepted, resultField_);
}

db::Value StatementLookupDialog::Result(int index) const {
  if (index < 1 || index > static_cast<int>(results_.size())) return {};
  return results_[static_cast<size_t>(index - 1)];
}

// The parameter values are copied before the text changes and bound again after, so the sorted
// rows keep the pattern last searched, not what has since been typed in the box.
void StatementLookupDialog::SortByTitle(int column) {
  db::Query& q = Query();
  const int field = model_->FieldOfColumn(column);
  if (field < 0 || field >= q.FieldCount()) return;
  WaitCursor wait;
  const std::string previous = q.SQL();
  const ParamValues params = CopyParams(q);
  const std::string next = ResortedStatement(previous, q.Fields()[static_cast<size_t>(field)].name);
  try {
    Reopen([&](db::Query& x) {
      x.SetSQL(next);
      RestoreParams(x, params);
    });
  } catch (const std::exception& e) {
    qCWarning(lcDb) << "lookup sort failed:" << e.what();
    Current().Message(Translated(Source("StatementLookupDialog", "Erro no filtro!")).toStdString(), Icon::Error, Buttons::Ok);
    // Puts the former statement and its values back so the grid has rows again; if this fails too,
    // the exception goes to the caller.
    Reopen([&](db::Query& x) {
      x.SetSQL(previous);
      RestoreParams(x, params);
    });
  }
}

}  // namespace ui
