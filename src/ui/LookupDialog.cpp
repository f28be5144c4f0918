/*
 * Runs a query, shows its rows in a grid and hands back the row the operator accepts. Reopen and
 * CloseQuery change the rows inside a model reset, and the query's cursor is kept on the grid's
 * current row, so AcceptedValue can read the accepted record from the query. Keys take a separate
 * path: an application-wide event filter searches the menus attached to the focused control and
 * its parents. The model holds a plain pointer to the query, so it must let go before the query is
 * replaced or destroyed.
 */
#include "ui/LookupDialog.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/ExceptionHandler.h"
#include "ui/LookupModel.h"
#include "ui/ToolBar.h"

namespace ui {

LookupDialog::LookupDialog(DatabaseSource database, QWidget* parent) : BaseForm(parent), database_(std::move(database)) {
  SetWindowTitle(this, Source("LookupDialog", "Pesquisa "));
  resize(640, 420);
  QPushButton* ok = NewToolBarButton(ToolBar(), Source("LookupDialog", "&OK"), {}, 0);
  ok->setObjectName("B_OK");
  QPushButton* cancel = NewToolBarButton(ToolBar(), Source("LookupDialog", "&Cancela"), {}, 1);
  cancel->setObjectName("B_Cancela");
  for (QPushButton* b : {ok, cancel}) b->setAutoDefault(false);  // Enter belongs to the menus
  ArrangeToolBar(ToolBar());

  searchPanel_ = new QFrame(ClientArea());
  searchPanel_->setObjectName("Panel1");
  ClientLayout()->addWidget(searchPanel_);

  grid_ = new QTableView(ClientArea());
  grid_->setObjectName("DBGrid1");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionsClickable(true);
  grid_->horizontalHeader()->setHighlightSections(false);
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  model_ = new LookupModel(this);
  grid_->setModel(model_);
  ClientLayout()->addWidget(grid_, 1);

  connect(ok, &QPushButton::clicked, this, Guarded([this] { accept(); }));
  connect(cancel, &QPushButton::clicked, this, Guarded([this] { reject(); }));
  // Slots taking the signal's argument are guarded from inside: clang cannot tell how many
  // arguments Qt should pass to the variadic guard.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { Guarded([this, c] { SortByTitle(c); })(); });
  connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) Guarded([this, row = i.row()] { AcceptRow(row); })();
  });
  // Connected after setModel, which gives the grid a new selection model; an earlier connection
  // would listen to the wrong one.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { FollowCurrentRow(); });
  // Installed on the application so that keys are seen before the focused control handles them.
  qApp->installEventFilter(this);
}

// The application object may already be gone, hence the test. The model is a child object and
// outlives the member query_, so its pointer has to be cleared here.
LookupDialog::~LookupDialog() {
  if (qApp) qApp->removeEventFilter(this);
  model_->Detach();
}

db::Query& LookupDialog::Query() {
  db::Connection& c = database_();
  // Connections are compared by address: the same object keeps the query with its rows, another
  // one replaces it.
  if (!query_ || &query_->GetConnection() != &c) {
    // Copied first, because emplace destroys the old query. Only the text is carried over; the new
    // query is not opened here and the model stays empty until Reopen.
    const std::string sql = query_ ? query_->SQL() : std::string();
    model_->Reload(nullptr, [&] { query_.emplace(c, sql); });
  }
  return *query_;
}

std::string LookupDialog::ResultFieldName(const std::string& name) {
  const db::Query& q = Query();
  const int i = q.FindField(name);
  return i < 0 ? name : q.Fields()[static_cast<size_t>(i)].name;
}

// Without a current cell the first row counts as current; -1 means the grid is empty.
int LookupDialog::CurrentRow() const {
  const QModelIndex i = grid_->currentIndex();
  if (i.isValid()) return i.row();
  return model_->rowCount() > 0 ? 0 : -1;
}

void LookupDialog::SelectRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  // Looks for the first visible column. With columns 0 and 1 of three hidden it stops at 2, and it
  // also stops at the last column when all are hidden.
  int column = 0;
  while (column < model_->columnCount() - 1 && grid_->isColumnHidden(column)) ++column;
  grid_->setCurrentIndex(model_->index(row, column));
  // Called directly because currentRowChanged stays silent when the row was already current.
  FollowCurrentRow();
}

void LookupDialog::FollowCurrentRow() {
  // Uses query_ rather than Query(), so following the grid never creates or replaces the query.
  if (query_ && query_->RecordCount() > 0) query_->SetRecNo(std::max(CurrentRow(), 0));
}

void LookupDialog::Reopen(const std::function<void(db::Query&)>& prepare) {
  db::Query& q = Query();
  // If preparing or opening fails, Reload ends the reset and rethrows, and the two calls below are
  // skipped.
  model_->Reload(&q, [&] {
    q.Close();
    if (prepare) prepare(q);
    q.Open();
  });
  // Runs before the row is selected, so columns hidden here are already taken into account by
  // SelectRow.
  AfterReopen();
  SelectRow(0);
}

void LookupDialog::CloseQuery() {
  if (query_) model_->Reload(&*query_, [this] { query_->Close(); });
}

db::Value LookupDialog::AcceptedValue(bool ok, int resultField) {
  db::Value value;
  acceptedColumns_.clear();
  try {
    if (ok) {
      // Moves the cursor to the accepted row before the fields are read. The values are copied
      // out, as CloseQuery then drops the rows; resultField 1 reads field 0.
      FollowCurrentRow();
      for (int i = 0; i < Query().FieldCount(); ++i) acceptedColumns_.push_back(Query().Field(i));
      value = Query().Field(resultField - 1);
    }
  } catch (...) {
    CloseQuery();
    throw;
  }
  CloseQuery();
  return value;
}

// Qt has separate codes for the main Return key and the keypad's Enter.
std::vector<QKeySequence> LookupDialog::EnterKeys() { return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}; }

QAction* LookupDialog::MenuItem(QMenu* menu, SourceText caption, std::vector<QKeySequence> keys, std::function<void()> action) {
  auto* a = menu->addAction(QString());
  // Qt menus show the text after a tab in the shortcut column; only the first key is displayed. It
  // must be read before the list is moved into menuKeys_.
  SetText(a, caption, keys.empty() ? QString() : "\t" + keys.front().toString(QKeySequence::NativeText));
  menuKeys_[a] = std::move(keys);
  connect(a, &QAction::triggered, this, Guarded([action = std::move(action)] { action(); }));
  return a;
}

// The menu's keys have no effect until AttachMenu gives it a carrier; SearchMenu does that itself.
QMenu* LookupDialog::MainMenu(SourceText caption, std::function<void()> action, QAction** searchItem) {
  auto* menu = new QMenu(this);
  *searchItem = MenuItem(menu, caption, {QKeySequence(Qt::Key_F3)}, std::move(action));
  MenuItem(menu, Source("LookupDialog", "OK"), EnterKeys(), [this] { accept(); });
  MenuItem(menu, Source("LookupDialog", "Cancela"), {QKeySequence(Qt::Key_Escape)}, [this] { reject(); });
  return menu;
}

QMenu* LookupDialog::SearchMenu(SourceText caption, QWidget* owner, std::function<void()> action) {
  auto* menu = new QMenu(this);
  MenuItem(menu, caption, EnterKeys(), [this, action = std::move(action)] {
    // If the search throws, the focus stays where it was instead of moving to the grid.
    action();
    grid_->setFocus();
  });
  AttachMenu(owner, menu);
  return menu;
}

void LookupDialog::AttachMenu(QWidget* owner, QMenu* menu) {
  menus_.emplace(owner, menu);
  owner->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(owner, &QWidget::customContextMenuRequested, menu, [owner, menu](const QPoint& p) { menu->popup(owner->mapToGlobal(p)); });
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  // Popups such as an open chooser list are windows of their own, so their keys are left to them.
  if (w->window() != this || !isVisible()) return false;
  const auto* k = static_cast<QKeyEvent*>(event);
  // The keypad's Enter arrives with the keypad modifier and would match no entry unless it is
  // removed. Other modifiers count, so Ctrl+Enter is not Enter.
  const QKeySequence key(QKeyCombination(k->modifiers() & ~Qt::KeypadModifier, Qt::Key(k->key())));
  // Climbs from the control to the dialog and takes the first match. If the value box carries a
  // search menu and the dialog the main one, Enter searches in the box and accepts elsewhere.
  for (QWidget* p = w; p; p = (p == this) ? nullptr : p->parentWidget()) {
    const auto [first, last] = menus_.equal_range(p);
    for (auto it = first; it != last; ++it) {
      if (!it->second) continue;
      for (QAction* a : it->second->actions()) {
        const auto t = menuKeys_.find(a);
        // A disabled item does not use up its key; the walk goes on to outer carriers.
        if (t == menuKeys_.end() || !a->isEnabled()) continue;
        if (std::find(t->second.begin(), t->second.end(), key) == t->second.end()) continue;
        a->trigger();
        // Consumes the key, so the control does not act on it as well.
        return true;
      }
    }
  }
  return false;
}

}  // namespace ui
