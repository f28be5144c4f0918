/*
 * A lookup dialog driven by parametrosPesquisa that returns a list of texts: the fields of one
 * accepted row, or one field of each marked row. PreparaOpen lists the statement, LigaColunas maps
 * its fields to grid columns, and Localiza then runs the first filtered search. Later searches and
 * the two status boxes go through Localiza again. The positions campoAtivo_ and campoSel_ link
 * these steps to the row colours, the filter and the result. Open resets the parameters when it
 * ends, so they must be set before each call.
 */
#include "dialogs/C_PesquisaGlobal5Report.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include "module/U_RotinasGlobais.h"
#include "module/U_Single_Form5.h"
#include "platform/Log.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"

namespace {

QString Maiusculas(const std::string& s) { return QString::fromStdString(s).toUpper(); }

// nome must come in upper case, because only the item's text is converted. Going backwards keeps
// the indexes still to be visited valid after a removal.
void RemoveItem(QComboBox* combo, const QString& nome) {
  for (int i = combo->count() - 1; i >= 0; --i)
    if (combo->itemText(i).toUpper() == nome) combo->removeItem(i);
}

QPushButton* BotaoSelecao(QWidget* pai, const char* nome, const char* hint, QStyle::StandardPixmap icone) {
  auto* b = new QPushButton(pai);
  b->setObjectName(nome);
  b->setToolTip(hint);
  b->setIcon(pai->style()->standardIcon(icone));
  b->setFlat(true);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : TF_PesquisaColunas({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}, parent) {
  setObjectName("F_PesquisaGlobal5Report");
  Grid->setObjectName("cxGrid1");
  B_Localiza = NovoBotaoLocaliza([this] { B_LocalizaClick(); });

  pnlAtivo = new QFrame(Panel1);
  pnlAtivo->setObjectName("pnlAtivo");
  auto* ativo = new QHBoxLayout(pnlAtivo);
  ativo->setContentsMargins(0, 0, 0, 0);
  chkAtivos = new QCheckBox("Ativos", pnlAtivo);
  chkAtivos->setObjectName("chkAtivos");
  chkAtivos->setChecked(true);
  chkInativos = new QCheckBox("Inativos", pnlAtivo);
  chkInativos->setObjectName("chkInativos");
  ativo->addWidget(chkAtivos);
  ativo->addWidget(chkInativos);
  PanelLayout->addWidget(pnlAtivo);
  // clicked, unlike toggled, is not emitted by setChecked, so PreparaOpen can reset the boxes
  // without starting a search for each.
  connect(chkAtivos, &QCheckBox::clicked, this, ui::Guarded([this](bool) { Localiza(true); }));
  connect(chkInativos, &QCheckBox::clicked, this, ui::Guarded([this](bool) { Localiza(true); }));

  pnlMultiplasSelecao = new QFrame(ClientArea);
  pnlMultiplasSelecao->setObjectName("pnlMultiplasSelecao");
  auto* selecao = new QHBoxLayout(pnlMultiplasSelecao);
  selecao->setContentsMargins(0, 0, 0, 0);
  b_SelecionarTodos = BotaoSelecao(pnlMultiplasSelecao, "b_SelecionarTodos", "Selecionar Todos", QStyle::SP_DialogApplyButton);
  b_DesmarcarTodos = BotaoSelecao(pnlMultiplasSelecao, "b_DesmarcarTodos", "Desmarcar Todos", QStyle::SP_DialogDiscardButton);
  b_InverterSelecao = BotaoSelecao(pnlMultiplasSelecao, "b_InverterSelecao", "Inverter Seleção", QStyle::SP_BrowserReload);
  for (QWidget* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) selecao->addWidget(b);
  selecao->addStretch(1);
  ClientLayout->addWidget(pnlMultiplasSelecao);
  connect(b_SelecionarTodos, &QPushButton::clicked, this, ui::Guarded([this](bool) { b_SelecionarTodosClick(); }));
  connect(b_DesmarcarTodos, &QPushButton::clicked, this, ui::Guarded([this](bool) { b_DesmarcarTodosClick(); }));
  connect(b_InverterSelecao, &QPushButton::clicked, this, ui::Guarded([this](bool) { b_InverterSelecaoClick(); }));

  // Selected row white on dark blue, in and out of focus.
  QPalette cores = Grid->palette();
  for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
    cores.setColor(grupo, QPalette::Highlight, QColor(10, 36, 106));
    cores.setColor(grupo, QPalette::HighlightedText, Qt::white);
  }
  Grid->setPalette(cores);
  Model->rowStyle = [this](int linha, int role) { return EstiloLinha(linha, role); };

  PopupMenu1 = MenuPrincipal(
      "&Localizar", [this] { B_LocalizaClick(); }, &Localizar1);
  CarregaMenu(this, PopupMenu1);
  PopupMenu2 = MenuLocalizar("Localizar", Word_Search, [this] { B_LocalizaClick(); });
}

QVariant TF_PesquisaGlobal5Report::EstiloLinha(int linha, int role) const {
  // Other roles keep the view's defaults. While the status panel is shown, a flag other than "1"
  // makes the row red, an empty one included; with the panel hidden rows are black.
  if (role != Qt::ForegroundRole) return {};
  const bool inativo = !pnlAtivo->isHidden() && Model->Valor(linha, campoAtivo_).AsString() != "1";
  return QBrush(inativo ? Qt::red : Qt::black);
}

std::string TF_PesquisaGlobal5Report::FiltroAtivo() {
  // Equal boxes mean no restriction; Localiza has already stopped the case of both empty. isHidden
  // is used because isVisible is still false during the first listing, before the dialog is shown.
  if (pnlAtivo->isHidden() || chkAtivos->isChecked() == chkInativos->isChecked()) return {};
  // The flag column as the result names it; the caller gives it in upper case.
  const db::Query& q = Query();
  const std::string nome = campoAtivo_ >= 0 && campoAtivo_ < q.FieldCount() ? q.Fields()[static_cast<size_t>(campoAtivo_)].name
                                                                            : parametrosPesquisa.nomeCampoAtivo;
  // Starts with AND, so the text can only follow another condition. With "Ativos" alone checked it
  // ends in " = 1 ", with "Inativos" alone in " = 0 ".
  return " AND " + db::QuoteIdentifier(nome) + (chkAtivos->isChecked() ? " = 1 " : " = 0 ");
}

void TF_PesquisaGlobal5Report::Localiza(bool aceitaUnico) {
  if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
    ui::Current().Message("Informe uma das situações, \"Ativo\" ou \"Inativo\" !", ui::Icon::Information, ui::Buttons::Ok);
    return;
  }
  // Taken before the statement is rebuilt, while the query still describes the previous listing
  // from which the flag column's name is read.
  const std::string filtro = FiltroAtivo();
  // Starts again from the caller's statement, so conditions of an earlier search are not carried
  // into this one.
  linhas_.Monta("SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ");
  AplicaPesquisa(filtro);
  if (aceitaUnico) AceitaUnico();
}

// Needs an open query, since it reads the field names. In campos the index is the grid column and
// the value the field, with -1 for none. With multiple selection field 0 goes to column 0;
// otherwise fields move one to the right, so three fields fill columns 1 to 3 and column 0 stays
// empty.
void TF_PesquisaGlobal5Report::LigaColunas() {
  const db::Query& q = Query();
  const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
  const QString ativo = Maiusculas(parametrosPesquisa.nomeCampoAtivo);
  std::vector<int> campos(kColunasGrade, -1);
  campoAtivo_ = campoSel_ = -1;
  for (int i = 0; i < q.FieldCount(); ++i) {
    const QString nome = Maiusculas(q.Fields()[static_cast<size_t>(i)].name);
    if (!ativo.isEmpty() && nome == ativo) campoAtivo_ = i;
    if (multipla && nome == "SEL") campoSel_ = i;
    const int coluna = multipla ? i : i + 1;
    // Because of that shift, the single-row mode has room for one field fewer than the multiple
    // one.
    if (coluna >= kColunasGrade) throw std::runtime_error("the statement has more fields than the lookup grid has columns");
    campos[static_cast<size_t>(coluna)] = i;
  }
  // Gives the flag a column of its own, which PreparaOpen hides, unless an ordinary field already
  // occupies it.
  if (campos[grdAtivo] < 0) campos[grdAtivo] = campoAtivo_;
  Model->SetColunaCheck(multipla ? grdColunSelecionado : -1);
  Model->SetCampos(std::move(campos));
}

void TF_PesquisaGlobal5Report::PreparaOpen() {
  TParametrosPesquisa& p = parametrosPesquisa;
  const bool multipla = p.utilizaMultiplasSelecao;
  pnlMultiplasSelecao->setVisible(multipla);
  // A name set by the caller wins; otherwise ATIVO is assumed when the statement's text contains
  // it in either letter case. The name also decides whether the status panel is shown.
  if (p.nomeCampoAtivo.empty() && Maiusculas(p.Sql).contains("ATIVO")) p.nomeCampoAtivo = "ATIVO";
  pnlAtivo->setVisible(!p.nomeCampoAtivo.empty());
  chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
  chkInativos->setVisible(!p.EscondeCheckAtivoInativo);

  FechaQuery();
  valor_.reset();
  linhas_.Monta("SELECT T.*  FROM (", p.Sql, ") T ");
  // The listing must be open before the chooser is filled and the columns are mapped, as both
  // depend on its fields.
  ReabreLinhas();
  PreencheColunas();
  LigaColunas();

  RemoveItem(ComboBox1, Maiusculas(p.nomeCampoAtivo));
  // The first column without a field to show, counted after the flag has left the chooser. With 4
  // entries left, single mode gives 5, so columns 1 to 4 show. Multiple mode gives 4, because SEL
  // is still among the entries and sits in column 0.
  const int primeiraOculta = ComboBox1->count() + (multipla ? 0 : 1);
  Grid->setColumnHidden(grdColunSelecionado, !multipla);
  for (int c = 1; c < grdAtivo; ++c) Grid->setColumnHidden(c, c >= primeiraOculta);
  Grid->setColumnHidden(grdAtivo, true);
  QHeaderView* titulos = Grid->horizontalHeader();
  if (ComboBox1->count() > 3) {
    titulos->setSectionResizeMode(QHeaderView::Interactive);
    Grid->resizeColumnsToContents();
  } else {
    titulos->setSectionResizeMode(QHeaderView::Stretch);
  }
  // Must follow the calls above, which set the mode of the whole header and would undo the fixed
  // width of the check column.
  titulos->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
  titulos->resizeSection(grdColunSelecionado, 41);
  if (titulos->sectionSize(1) < 50) titulos->resizeSection(1, 50);

  // Left until now because the column count above includes SEL; it goes before the defaults, so
  // DefaultField does not count it.
  RemoveItem(ComboBox1, "SEL");
  SelecionaPadroes(p.DefaultField, p.DefaultOperator);

  // The first listing: only active rows, and a single hit does not accept yet.
  chkInativos->setChecked(false);
  chkAtivos->setChecked(true);
  Localiza(false);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* e) {
  TF_PesquisaColunas::showEvent(e);
  Word_Search->setFocus();
  Word_Search->selectAll();
}

// In multiple mode a lone row is returned whole, marked or not, and with no rows the list stays
// empty. Otherwise single mode gives the fields of the chosen row, and multiple mode gives one
// text per marked row.
void TF_PesquisaGlobal5Report::MontaResultado(TStringList& lista) {
  db::Query& q = Query();
  const int linhas = Model->rowCount();
  if (!parametrosPesquisa.utilizaMultiplasSelecao || linhas == 1) {
    if (parametrosPesquisa.utilizaMultiplasSelecao)
      q.SetRecNo(0);
    else
      PosicionaQuery();
    for (int i = 0; i < q.FieldCount(); ++i) lista.push_back(q.Field(i).AsString());
    return;
  }
  if (campoSel_ < 0) throw db::FieldNotFound("SEL");
  // Marks are read as "1" in the SEL field. ResultField indexes the row from 0 here, so with SEL
  // as field 0 the value 1 means the field after it; at() throws when it is past the end.
  for (int r = 0; r < linhas; ++r)
    if (q.Rows()[static_cast<size_t>(r)][static_cast<size_t>(campoSel_)].AsString() == "1")
      lista.push_back(q.Rows()[static_cast<size_t>(r)].at(static_cast<size_t>(parametrosPesquisa.ResultField)).AsString());
}

// Null means that the dialog was cancelled or failed before a row was accepted. Exceptions are
// logged and not passed on, so the reset and the closing below run on those paths too.
std::unique_ptr<TStringList> TF_PesquisaGlobal5Report::Open() {
  std::unique_ptr<TStringList> lista;
  try {
    PreparaOpen();
    if (exec() == Accepted) {
      lista = std::make_unique<TStringList>();
      MontaResultado(*lista);  // a failure here returns what was read so far
    }
  } catch (...) {
    qCWarning(lcDb) << "lookup list failed:" << ui::ExceptionText(std::current_exception()).c_str();
  }
  parametrosPesquisa.Reset();
  FechaQuery();
  return lista;
}

// novo gets the present mark of a row and returns the new one, so one loop serves the three
// buttons. The current row is remembered and selected again afterwards, and an empty grid is left
// alone.
void TF_PesquisaGlobal5Report::MarcaTodos(const std::function<bool(bool)>& novo) {
  if (Model->rowCount() == 0) return;
  const int atual = LinhaAtual();
  for (int r = 0; r < Model->rowCount(); ++r) Model->Marca(r, novo(Model->Marcado(r)));
  SelecionaLinha(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() {
  MarcaTodos([](bool) { return true; });
}
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() {
  MarcaTodos([](bool) { return false; });
}
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() {
  MarcaTodos([](bool marcado) { return !marcado; });
}

void TF_PesquisaGlobal5Report::GridDblClick(int linha) {
  // Marks the row before accepting, because MontaResultado collects marked rows and would
  // otherwise miss the one clicked. Rows marked earlier stay in the result.
  if (parametrosPesquisa.utilizaMultiplasSelecao) Model->Marca(linha, true);
  accept();
}
