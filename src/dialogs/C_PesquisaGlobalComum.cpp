/*
 * Builds, runs and displays the lookup search. A search turns the chosen column, operator, case
 * mode and typed text into a condition held between marker lines of the statement, while the value
 * is kept apart and bound on opening. Reopening the query happens inside a model reset, because
 * the grid model reads its rows straight from the query through a raw pointer. That pointer has to
 * be dropped or replaced before the query object goes. The frame also keeps the query's cursor on
 * the grid's current row, which is how the accepted value is read, and dispatches menu keys
 * through an application-wide event filter.
 */
#include "dialogs/C_PesquisaGlobalComum.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <algorithm>
#include <array>
#include <stdexcept>

#include "module/U_RotinasGlobais.h"
#include "module/U_Single_Form5.h"
#include "platform/db/Session.h"
#include "platform/ui/ExceptionHandler.h"

namespace pesquisa {
namespace {

std::string Trim(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

}  // namespace

// Surrounding blanks are dropped, inner ones stay. With " ana " the operator "Iniciado" gives the
// text "LIKE :PESQUISA_VALOR" and the value "ana%", while "<=" gives "<= :PESQUISA_VALOR" and
// plain "ana". An empty value under "Contendo" becomes "%%", which matches every non-null text.
Comparacao Predicado(const std::string& operador, const std::string& valor) {
  const std::string v = Trim(valor);
  const std::string p = std::string(":") + kParametro;
  if (operador == "Contendo") return {"LIKE " + p, "%" + v + "%", true};
  if (operador == "Iniciado") return {"LIKE " + p, v + "%", true};
  if (operador == "Finalizado") return {"LIKE " + p, "%" + v, true};
  // The operator is written into the statement: only the list's own items.
  static constexpr std::array<std::string_view, 6> kComparacoes{"=", "<", "<=", ">", ">=", "<>"};
  // A combo box with no current item yields an empty operator, which ends up here as well and
  // throws.
  if (std::find(kComparacoes.begin(), kComparacoes.end(), operador) == kComparacoes.end())
    throw std::invalid_argument("operador de pesquisa desconhecido: " + operador);
  return {operador + " " + p, v, false};
}

// Case is applied to both sides, since folding only the value would miss rows stored in another
// case. Column NOME, mode Maiusculas, operator "Contendo" and value "ana" give WHERE
// UPPER(CAST(NOME AS VARCHAR)) LIKE :PESQUISA_VALOR, with the name quoted and "%ANA%" as the value
// to bind.
Comparacao CondicaoPesquisa(const std::string& coluna, ModoCaixa modo, const std::string& operador, const std::string& valor) {
  QString v = QString::fromStdString(valor);
  if (modo == ModoCaixa::Maiusculas) v = v.toUpper();
  if (modo == ModoCaixa::Minusculas) v = v.toLower();
  Comparacao c = Predicado(operador, v.toStdString());
  // A column name cannot travel as a bound parameter, so it is quoted as an identifier before it
  // goes into the text.
  const std::string nome = db::QuoteIdentifier(coluna);
  // PostgreSQL has no UPPER, LOWER or LIKE on numbers and dates: those compare the column's text.
  const std::string texto = "CAST(" + nome + " AS VARCHAR)";
  // Only Identico keeps this choice: the bare column for comparisons such as "=" or "<", its text
  // for LIKE. The two case modes below replace it and so compare text for every operator.
  std::string expressao = c.textual ? texto : nome;
  if (modo == ModoCaixa::Maiusculas) expressao = "UPPER(" + texto + ")";
  if (modo == ModoCaixa::Minusculas) expressao = "LOWER(" + texto + ")";
  c.texto = "WHERE " + expressao + " " + c.texto;
  return c;
}

// The two markers must be entries of their own, in this order, because TrocaCondicao and
// TrocaOrdem cut the list at whole entries. This has to run before either of them, or UltimaCom
// throws.
void LinhasSql::Monta(std::string abertura, std::string sql, std::string fechamento) {
  linhas = {std::move(abertura), std::move(sql), std::move(fechamento), kMarcadorWhere, kMarcadorOrderBy};
}

// Searches from the end so that a caller's statement that happens to contain the same marker text
// is passed over in favour of the entry Monta appended after it.
int LinhasSql::UltimaCom(std::string_view marcador) const {
  for (int i = static_cast<int>(linhas.size()) - 1; i >= 0; --i)
    if (linhas[static_cast<size_t>(i)].find(marcador) != std::string::npos) return i;
  throw std::logic_error("marcador ausente do comando de pesquisa: " + std::string(marcador));
}

// After Monta the markers sit at 3 and 4. The first call erases entry 3 and inserts marker and
// condition there, which moves the ORDER BY marker to 5. A second call erases 3 and 4 and inserts
// two again, so conditions replace each other instead of piling up, and the ordering after the
// second marker is untouched.
void LinhasSql::TrocaCondicao(const std::string& condicao) {
  const int w = UltimaCom(kMarcadorWhere), o = UltimaCom(kMarcadorOrderBy);
  // With the markers swapped, the erase below would get a reversed range, which is undefined
  // behaviour.
  if (w > o) throw std::logic_error("marcadores fora de ordem no comando de pesquisa");
  linhas.erase(linhas.begin() + w, linhas.begin() + o);
  linhas.insert(linhas.begin() + w, {kMarcadorWhere, condicao});
}

// The marker is erased together with everything after it and then put back, so the next call can
// find it. An empty order leaves just the marker, that is, no ordering.
void LinhasSql::TrocaOrdem(const std::string& ordem) {
  linhas.erase(linhas.begin() + UltimaCom(kMarcadorOrderBy), linhas.end());
  linhas.push_back(kMarcadorOrderBy);
  if (!ordem.empty()) linhas.push_back(ordem);
}

// Entries are joined by line breaks, so a line comment at the end of one entry cannot swallow the
// next.
std::string LinhasSql::Texto() const {
  std::string s;
  for (const auto& l : linhas) {
    if (!s.empty()) s += '\n';
    s += l;
  }
  return s;
}

PesquisaModel::PesquisaModel(QObject* parent) : QAbstractTableModel(parent) {}

// The data set pointer changes inside the reset, so views never ask for rows of the old one in
// between. A null data set leaves an empty grid.
void PesquisaModel::Recarrega(db::DataSet* dados, const std::function<void()>& abre) {
  beginResetModel();
  dados_ = dados;
  try {
    if (abre) abre();
  } catch (...) {
    // The reset must be closed on failure too, otherwise attached views would stay stuck in it.
    // The error then goes on to the caller.
    endResetModel();
    throw;
  }
  endResetModel();
}

void PesquisaModel::SetCampos(std::vector<int> campos) {
  beginResetModel();
  campos_ = std::move(campos);
  endResetModel();
}

// With campos_ = {4, 0}, grid column 1 shows field 0 and column 2 is unbound (-1). With an empty
// list the column number is returned unchecked, so callers test it against the field count.
int PesquisaModel::CampoDaColuna(int coluna) const {
  if (coluna < 0) return -1;
  if (campos_.empty()) return coluna;
  return coluna < static_cast<int>(campos_.size()) ? campos_[static_cast<size_t>(coluna)] : -1;
}

// Inverse of CampoDaColuna. A field that is bound twice yields its first column, one that is not
// shown yields -1.
int PesquisaModel::ColunaDoCampo(int campo) const {
  if (campos_.empty()) return campo;
  const auto it = std::find(campos_.begin(), campos_.end(), campo);
  return it == campos_.end() ? -1 : static_cast<int>(it - campos_.begin());
}

// Anything out of range gives a reference to one shared null value, so painting code needs no
// checks of its own. Other references point into the data set's rows and must not be kept across a
// reopening.
const db::Value& PesquisaModel::Valor(int linha, int campo) const {
  static const db::Value kNulo;
  if (!dados_ || linha < 0 || linha >= dados_->RecordCount() || campo < 0 || campo >= dados_->FieldCount()) return kNulo;
  return dados_->Rows()[static_cast<size_t>(linha)][static_cast<size_t>(campo)];
}

bool PesquisaModel::Marcado(int linha) const { return Valor(linha, CampoDaColuna(colunaCheck_)).AsString() == "1"; }

// SetField writes to the data set's current record, so the cursor is moved to the row and put back
// afterwards. Without that, ticking a box would change which record the dialog returns.
void PesquisaModel::Marca(int linha, bool marcado) {
  const int campo = CampoDaColuna(colunaCheck_);
  if (!dados_ || campo < 0 || campo >= dados_->FieldCount() || linha < 0 || linha >= dados_->RecordCount()) return;
  const int cursor = dados_->RecNo();
  dados_->SetRecNo(linha);
  dados_->SetField(dados_->Fields()[static_cast<size_t>(campo)].name, db::Value(marcado ? 1 : 0));
  dados_->SetRecNo(cursor);
  // The whole row is announced, not just the check box, because rowStyle may colour a row by its
  // mark.
  Q_EMIT dataChanged(index(linha, 0), index(linha, columnCount() - 1));
}

int PesquisaModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !dados_ ? 0 : dados_->RecordCount(); }

int PesquisaModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  if (!campos_.empty()) return static_cast<int>(campos_.size());
  return dados_ ? dados_->FieldCount() : 0;
}

// A valid answer from rowStyle wins for any role and column. The check box column never shows its
// 0/1 as text.
QVariant PesquisaModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (rowStyle) {
    QVariant estilo = rowStyle(index.row(), role);
    if (estilo.isValid()) return estilo;
  }
  const bool check = index.column() == colunaCheck_;
  if (check && role == Qt::CheckStateRole) return Marcado(index.row()) ? Qt::Checked : Qt::Unchecked;
  if (check && role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  if (check || role != Qt::DisplayRole) return {};
  return QString::fromStdString(Valor(index.row(), CampoDaColuna(index.column())).AsString());
}

// Reached by clicks on the check box even though the grid has no edit triggers, because Qt's
// delegate toggles checkable items directly.
bool PesquisaModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != colunaCheck_ || role != Qt::CheckStateRole) return false;
  Marca(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
  return true;
}

Qt::ItemFlags PesquisaModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.isValid() && index.column() == colunaCheck_) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant PesquisaModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  if (role != Qt::DisplayRole || section == colunaCheck_) return {};
  const int campo = CampoDaColuna(section);
  if (!dados_ || campo < 0 || campo >= dados_->FieldCount()) return {};
  return QString::fromStdString(dados_->Fields()[static_cast<size_t>(campo)].name);
}

// Qt keeps override cursors on a stack, so each construction needs exactly one matching restore.
// Nested instances are therefore fine.
CursorEspera::CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CursorEspera::~CursorEspera() { QApplication::restoreOverrideCursor(); }

}  // namespace pesquisa

// Model must be set on the grid before the currentRowChanged connection, since setModel installs a
// new selection model and a connection to the earlier one would be lost.
TF_PesquisaBase::TF_PesquisaBase(QWidget* parent) : TF_Global_Form5(parent) {
  setWindowTitle("Pesquisa ");
  resize(640, 420);
  B_OK = NovoBotaoToolBar(ToolBar1, "&OK", {}, 0);
  B_OK->setObjectName("B_OK");
  B_Cancela = NovoBotaoToolBar(ToolBar1, "&Cancela", {}, 1);
  B_Cancela->setObjectName("B_Cancela");
  for (QPushButton* b : {B_OK, B_Cancela}) b->setAutoDefault(false);  // Enter belongs to the menus
  OrganizaToolBar(ToolBar1);

  Panel1 = new QFrame(ClientArea);
  Panel1->setObjectName("Panel1");
  ClientLayout->addWidget(Panel1);

  Grid = new QTableView(ClientArea);
  Grid->setObjectName("DBGrid1");
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setSectionsClickable(true);
  Grid->horizontalHeader()->setHighlightSections(false);
  Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  Model = new pesquisa::PesquisaModel(this);
  Grid->setModel(Model);
  ClientLayout->addWidget(Grid, 1);

  connect(B_OK, &QPushButton::clicked, this, ui::Guarded([this](bool) { B_OKClick(); }));
  connect(B_Cancela, &QPushButton::clicked, this, ui::Guarded([this](bool) { B_CancelaClick(); }));
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, ui::Guarded([this](int c) { TituloClick(c); }));
  connect(Grid, &QAbstractItemView::doubleClicked, this, ui::Guarded([this](const QModelIndex& i) {
            if (i.isValid()) GridDblClick(i.row());
          }));
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { PosicionaQuery(); });
  // Installed on the application, so key presses reach eventFilter before any control handles
  // them, and those of other windows arrive there too.
  qApp->installEventFilter(this);
}

TF_PesquisaBase::~TF_PesquisaBase() {
  // qApp is null when the dialog outlives the application object.
  if (qApp) qApp->removeEventFilter(this);
  // query_ is destroyed with this class's members, but Model and Grid are child objects deleted
  // later by the base class, so the model must let go of the query first.
  Model->Solta();
}

// The query holds on to its connection, so another connection object means a new query. Only the
// SQL text is carried over: the new query is closed, without bound values, and not attached to the
// model until Reabre or FechaQuery does so.
db::Query& TF_PesquisaBase::Query() {
  db::Connection& c = db::Session::Default().Get("Data_Base");
  if (!query_ || &query_->GetConnection() != &c) {
    const std::string sql = query_ ? query_->SQL() : std::string();
    // The model is detached first, because emplace destroys the query it was reading. The SQL was
    // copied above for the same reason.
    Model->Recarrega(nullptr, [&] { query_.emplace(c, sql); });
  }
  return *query_;
}

// Without a current index the first row stands in. -1 means that the grid is empty.
int TF_PesquisaBase::LinhaAtual() const {
  const QModelIndex i = Grid->currentIndex();
  if (i.isValid()) return i.row();
  return Model->rowCount() > 0 ? 0 : -1;
}

void TF_PesquisaBase::SelecionaLinha(int linha) {
  if (linha < 0 || linha >= Model->rowCount()) return;
  // A hidden column is skipped as the current cell. If all are hidden the loop stops at the last
  // one.
  int coluna = 0;
  while (coluna < Model->columnCount() - 1 && Grid->isColumnHidden(coluna)) ++coluna;
  Grid->setCurrentIndex(Model->index(linha, coluna));
  // Called explicitly because currentRowChanged stays silent when the row number does not change.
  PosicionaQuery();
}

void TF_PesquisaBase::PosicionaQuery() {
  if (query_ && query_->RecordCount() > 0) query_->SetRecNo(std::max(LinhaAtual(), 0));
}

// Query() runs before the reset starts, since it may perform a model reset of its own. AposReabrir
// sees the new rows and runs before the first row is selected. If opening fails, both are skipped
// and the error reaches the caller.
void TF_PesquisaBase::Reabre(const std::function<void(db::Query&)>& prepara) {
  db::Query& q = Query();
  Model->Recarrega(&q, [&] {
    q.Close();
    if (prepara) prepara(q);
    q.Open();
  });
  AposReabrir();
  SelecionaLinha(0);
}

void TF_PesquisaBase::FechaQuery() {
  if (query_) Model->Recarrega(&*query_, [this] { query_->Close(); });
}

// The value is taken before the query closes, as closing discards the rows. Column 1 is field 0.
// The query is closed on errors as well.
db::Value TF_PesquisaBase::ValorAceito(bool ok, int resultField) {
  db::Value valor;
  try {
    if (ok) {
      PosicionaQuery();
      valor = Query().Field(resultField - 1);
    }
  } catch (...) {
    FechaQuery();
    throw;
  }
  FechaQuery();
  return valor;
}

// Qt reports the main Return key and the keypad's Enter as different keys.
std::vector<QKeySequence> TF_PesquisaBase::Enter() { return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}; }

// The text after the tab is only displayed as a shortcut, and just the first key is shown. All
// keys go into teclas_, where eventFilter looks them up.
QAction* TF_PesquisaBase::ItemMenu(QMenu* menu, const QString& caption, std::vector<QKeySequence> teclas, std::function<void()> acao) {
  auto* a = menu->addAction(teclas.empty() ? caption : caption + "\t" + teclas.front().toString(QKeySequence::NativeText));
  teclas_[a] = std::move(teclas);
  connect(a, &QAction::triggered, this, ui::Guarded([acao = std::move(acao)](bool) { acao(); }));
  return a;
}

// The menu is not attached to any control here. Its keys work only once CarregaMenu has registered
// it for one.
QMenu* TF_PesquisaBase::MenuPrincipal(const QString& caption, std::function<void()> acao, QAction** pesquisa) {
  auto* menu = new QMenu(this);
  *pesquisa = ItemMenu(menu, caption, {QKeySequence(Qt::Key_F3)}, std::move(acao));
  ItemMenu(menu, "OK", Enter(), [this] { B_OKClick(); });
  ItemMenu(menu, "Cancela", {QKeySequence(Qt::Key_Escape)}, [this] { B_CancelaClick(); });
  return menu;
}

QMenu* TF_PesquisaBase::MenuLocalizar(const QString& caption, QWidget* dono, std::function<void()> acao) {
  auto* menu = new QMenu(this);
  // The focus moves only if the action returns normally. After an error it stays where it was, so
  // the text can be corrected.
  ItemMenu(menu, caption, Enter(), [this, acao = std::move(acao)] {
    acao();
    Grid->setFocus();
  });
  CarregaMenu(dono, menu);
  return menu;
}

// A control may carry several menus, and for a shared key the one registered first wins. The menu
// is the connection's context, so the popup handler disappears with it.
void TF_PesquisaBase::CarregaMenu(QWidget* dono, QMenu* menu) {
  menus_.emplace(dono, menu);
  dono->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dono, &QWidget::customContextMenuRequested, menu, [dono, menu](const QPoint& p) { menu->popup(dono->mapToGlobal(p)); });
}

// Walks from the control that got the key up to the dialog and triggers the first enabled action
// bound to that key. Returning true consumes the key, so the control does not handle it as well. A
// disabled action is passed over and the walk goes on outwards.
bool TF_PesquisaBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (w->window() != this || !isVisible()) return false;
  const auto* k = static_cast<QKeyEvent*>(event);
  // Keypad keys carry an extra modifier. Without masking it, the keypad's Enter would not equal
  // the plain key stored in teclas_.
  const QKeySequence tecla(QKeyCombination(k->modifiers() & ~Qt::KeypadModifier, Qt::Key(k->key())));
  for (QWidget* p = w; p; p = (p == this) ? nullptr : p->parentWidget()) {
    const auto [inicio, fim] = menus_.equal_range(p);
    for (auto it = inicio; it != fim; ++it) {
      // menus_ does not own its menus, so an entry may outlive a deleted one and then reads as
      // null.
      if (!it->second) continue;
      for (QAction* a : it->second->actions()) {
        const auto t = teclas_.find(a);
        if (t == teclas_.end() || !a->isEnabled()) continue;
        if (std::find(t->second.begin(), t->second.end(), tecla) == t->second.end()) continue;
        a->trigger();
        return true;
      }
    }
  }
  return false;
}

// The three radio buttons exclude each other because they share Panel1 as parent. Only the value
// box stretches with the panel.
TF_PesquisaColunas::TF_PesquisaColunas(const QStringList& operadores, QWidget* parent) : TF_PesquisaBase(parent) {
  PanelLayout = new QHBoxLayout(Panel1);
  PanelLayout->setContentsMargins(2, 2, 2, 2);
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setMinimumWidth(140);
  ComboBox2 = new QComboBox(Panel1);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->addItems(operadores);
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName("Word_Search");
  RadioMaiuscula = new QRadioButton("&Maiúsculas", Panel1);
  RadioMaiuscula->setObjectName("RadioMaiuscula");
  RadioMaiuscula->setChecked(true);
  RadioMinuscula = new QRadioButton("Mi&núsculas", Panel1);
  RadioMinuscula->setObjectName("RadioMinuscula");
  RadioIdentico = new QRadioButton("&Idêntico", Panel1);
  RadioIdentico->setObjectName("RadioIdentico");
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, ComboBox2, Word_Search, RadioMaiuscula, RadioMinuscula, RadioIdentico})
    PanelLayout->addWidget(w, w == Word_Search ? 1 : 0);
}

std::string TF_PesquisaColunas::Predicado(const std::string& operador, const std::string& valor) const {
  return pesquisa::Predicado(operador, valor).texto;
}

// Maiusculas is the fallback when neither of the other two is checked.
pesquisa::ModoCaixa TF_PesquisaColunas::Modo() const {
  if (RadioMinuscula->isChecked()) return pesquisa::ModoCaixa::Minusculas;
  if (RadioIdentico->isChecked()) return pesquisa::ModoCaixa::Identico;
  return pesquisa::ModoCaixa::Maiusculas;
}

// Binds the kept value on every reopening, so sorting by a column repeats the current search.
// Before the first search the statement has no such parameter, and binding is skipped.
void TF_PesquisaColunas::ReabreLinhas() {
  Reabre([this](db::Query& q) {
    q.SetSQL(linhas_.Texto());
    if (valor_ && q.HasParam(pesquisa::kParametro)) q.Bind(pesquisa::kParametro, *valor_);
  });
}

void TF_PesquisaColunas::AplicaPesquisa(const std::string& extra) {
  pesquisa::CursorEspera espera;
  // Built before linhas_ is touched, so an unknown operator throws and leaves the previous
  // statement and value in place.
  const pesquisa::Comparacao c = pesquisa::CondicaoPesquisa(ComboBox1->currentText().toStdString(), Modo(),
                                                            ComboBox2->currentText().toStdString(), Word_Search->text().toStdString());
  linhas_.TrocaCondicao(c.texto);
  if (!extra.empty()) linhas_.Add(extra);
  valor_ = c.valor;
  ReabreLinhas();
}

// Replaces any earlier ordering and keeps the condition. A click on a column that is not bound to
// a field does nothing. No direction is written, so SQL's ascending default applies.
void TF_PesquisaColunas::OrdenaPor(int coluna) {
  const int campo = Model->CampoDaColuna(coluna);
  db::Query& q = Query();
  if (campo < 0 || campo >= q.FieldCount()) return;
  pesquisa::CursorEspera espera;
  linhas_.TrocaOrdem("ORDER BY " + db::QuoteIdentifier(q.Fields()[static_cast<size_t>(campo)].name));
  ReabreLinhas();
}

// Items are added in field order, so item 0 is field 0. The texts double as the column names
// AplicaPesquisa puts into the condition.
void TF_PesquisaColunas::PreencheColunas() {
  ComboBox1->clear();
  for (const auto& f : Query().Fields()) ComboBox1->addItem(QString::fromStdString(f.name));
}

// With no rows the dialog simply stays open for another search.
void TF_PesquisaColunas::AceitaUnico() {
  if (Model->rowCount() == 1)
    accept();
  else if (Model->rowCount() > 1)
    SelecionaLinha(0);
}

QPushButton* TF_PesquisaColunas::NovoBotaoLocaliza(std::function<void()> acao) {
  auto* b = NovoBotaoToolBar(ToolBar1, "&Localizar", "Localiza um registro", 2);
  b->setObjectName("B_Localiza");
  b->setAutoDefault(false);
  b->setEnabled(false);
  // The base constructor has already arranged the bar for its two buttons, so it is arranged again
  // with this one.
  OrganizaToolBar(ToolBar1);
  connect(Word_Search, &QLineEdit::textChanged, b, [b](const QString& t) { b->setEnabled(!t.isEmpty()); });
  connect(b, &QPushButton::clicked, this, ui::Guarded([acao = std::move(acao)](bool) { acao(); }));
  return b;
}

// Both numbers start at 1, so field 2 selects item 1, and 0 leaves nothing selected. The column
// list must be filled beforehand by PreencheColunas, which would otherwise clear the choice.
void TF_PesquisaColunas::SelecionaPadroes(int defaultField, int defaultOperator) {
  ComboBox1->setCurrentIndex(defaultField - 1);
  ComboBox2->setCurrentIndex(defaultOperator - 1);
}
