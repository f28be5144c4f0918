/*
 * A lookup dialog that runs the caller's statement, lets the user narrow it by a word or sort it
 * by a title click, and returns one column of the accepted row. Open makes the first listing
 * through FormShow and then runs the dialog modally. The button and both menus lead to
 * B_PesquisaClick, which binds the word again and reopens the query. A title click rewrites the
 * SQL through TextoOrdenado, which keeps the current sort direction in the statement text and not
 * in a member.
 */
#include "dialogs/C_PesquisaGlobal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "platform/Log.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"

namespace {

constexpr const char* kParametroWordSearch = "WordSearch";

// Changes ASCII letters in place and leaves the length alone, so positions found in the lowered
// copy are valid in the original statement. TextoOrdenado depends on this.
std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string Trim(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

using Parametros = std::vector<std::pair<std::string, db::Value>>;

Parametros CopiaParametros(const db::Query& q) {
  Parametros p;
  for (const auto& n : q.ParamNames()) p.emplace_back(n, q.ParamValue(n));
  return p;
}

// Parameters that the current statement text does not have are skipped instead of bound.
void DevolveParametros(db::Query& q, const Parametros& p) {
  for (const auto& [n, v] : p)
    if (q.HasParam(n)) q.Bind(n, v);
}

}  // namespace

// Splits the statement into head, filter and old order, then joins them with a new order. "select
// A from T where A > 1" is cut at 16, the filter "A > 1" is put back, and an ascending order by
// the quoted column is added. A second click on that column finds the ASC marker and writes DESC;
// a third finds none and returns to ASC.
std::string TextoOrdenado(const std::string& sql, const std::string& coluna) {
  const std::string texto = Minusculas(sql);
  const size_t onde = texto.find("where"), ordem = texto.find("order by");
  size_t fim = sql.size();
  while (fim > 0 && (sql[fim - 1] == '\n' || sql[fim - 1] == '\r')) --fim;  // without the final line break
  // The head ends at the filter if there is one, otherwise at the old order, otherwise at the end
  // of the text.
  const size_t corte = onde != std::string::npos ? onde : ordem;
  std::string novo = sql.substr(0, corte == std::string::npos ? sql.size() : corte);
  if (onde != std::string::npos) {
    // The 6 skips "where" and the character after it, and std::min keeps the start inside the text
    // when nothing follows. An "order by" ends the filter when it stands after the "where".
    const size_t de = std::min(onde + 6, fim), ate = (ordem != std::string::npos && ordem > onde) ? ordem : fim;
    const std::string filtro = de < ate ? Trim(sql.substr(de, ate - de)) : std::string();
    if (!filtro.empty()) novo += " where " + filtro;
  }
  const std::string ordemAnterior = ordem != std::string::npos && ordem + 9 < fim ? sql.substr(ordem + 9, fim - ordem - 9) : std::string();
  const std::string nome = db::QuoteIdentifier(coluna);
  const bool ascendente = sql.find(" order by " + nome + " ASC /* ORDER ASC */") != std::string::npos;
  if (ordemAnterior != nome) novo += " order by " + nome + (ascendente ? " DESC /* ORDER DESC */" : " ASC /* ORDER ASC */");
  return novo;
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaBase(parent) {
  setObjectName("F_PesquisaGlobal");
  auto* layout = new QHBoxLayout(Panel1);
  layout->setContentsMargins(2, 2, 2, 2);
  Label1 = new QLabel("Modo de Pesquisa:", Panel1);
  RadioButton1 = new QRadioButton("Conteúdo", Panel1);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton1->setToolTip("Considera o conteúdo do campo para executar a pesquisa");
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton("Iniciado por", Panel1);
  RadioButton2->setObjectName("RadioButton2");
  RadioButton2->setToolTip("Considera o início do campo para executar a pesquisa");
  RadioButton3 = new QRadioButton("Finalizado por", Panel1);
  RadioButton3->setObjectName("RadioButton3");
  RadioButton3->setToolTip("Considera o final do campo para executar a pesquisa");
  Word_Search = new QLineEdit(Panel1);
  Word_Search->setObjectName("Word_Search");
  B_Pesquisa = new QPushButton("&Pesquisar", Panel1);
  B_Pesquisa->setObjectName("B_Pesquisa");
  B_Pesquisa->setAutoDefault(false);
  // The list type is spelled out because the widgets have different pointer types and none could
  // be deduced. The stretch of 1 gives the spare width to the search box.
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, RadioButton1, RadioButton2, RadioButton3, Word_Search, B_Pesquisa})
    layout->addWidget(w, w == Word_Search ? 1 : 0);
  connect(B_Pesquisa, &QPushButton::clicked, this, ui::Guarded([this](bool) { B_PesquisaClick(); }));

  PopupMenu1 = MenuPrincipal(
      "&Pesquisar", [this] { B_PesquisaClick(); }, &Pesquisar1);
  CarregaMenu(Grid, PopupMenu1);
  PopupMenu2 = MenuLocalizar("&Localizar", Panel1, [this] { B_PesquisaClick(); });
}

// With "boi" typed, the modes give "%BOI%", "BOI%" and "%BOI". An empty box gives "%%" or "%",
// which in a LIKE matches whatever text is not null.
std::string TF_PesquisaGlobal::ValorWordSearch() const {
  const std::string v = Word_Search->text().trimmed().toUpper().toStdString();
  if (RadioButton2->isChecked()) return v + "%";
  if (RadioButton3->isChecked()) return "%" + v;
  return "%" + v + "%";
}

void TF_PesquisaGlobal::FormShow() {
  Pesquisar1->setEnabled(WordSearch);
  // Cleared before Reabre because the bound value is read from this box; otherwise the first
  // listing would be filtered by the word of an earlier use.
  Word_Search->clear();
  Panel1->setVisible(WordSearch);
  // The parameter is bound when the search panel is offered; otherwise the statement need not
  // contain it.
  Reabre([this](db::Query& q) {
    if (WordSearch) q.Bind(kParametroWordSearch, ValorWordSearch());
  });
}

void TF_PesquisaGlobal::showEvent(QShowEvent* e) {
  TF_PesquisaBase::showEvent(e);
  // With the panel hidden the search box cannot take the focus, so the grid gets it.
  if (WordSearch)
    Word_Search->setFocus();
  else
    Grid->setFocus();
}

void TF_PesquisaGlobal::B_PesquisaClick() {
  Reabre([this](db::Query& q) { q.Bind(kParametroWordSearch, ValorWordSearch()); });
}

db::Value TF_PesquisaGlobal::Open() {
  FormShow();  // a statement that does not open goes to the caller
  const bool ok = exec() == Accepted;
  if (ok) {
    // Comes before the copy, because Field reads from the query's current record. After a cancel
    // this block is skipped and Results keeps the row accepted before.
    PosicionaQuery();
    const db::Query& q = Query();
    Results.clear();
    for (int i = 0; i < q.FieldCount(); ++i) Results.push_back(q.Field(i));
  }
  return ValorAceito(ok, ResultField);
}

db::Value TF_PesquisaGlobal::GetResults(int index) const {
  if (index < 1 || index > static_cast<int>(Results.size())) return {};
  return Results[static_cast<size_t>(index - 1)];
}

void TF_PesquisaGlobal::TituloClick(int coluna) {
  db::Query& q = Query();
  const int campo = Model->CampoDaColuna(coluna);
  if (campo < 0 || campo >= q.FieldCount()) return;
  pesquisa::CursorEspera espera;
  const std::string anterior = q.SQL();
  // Text and bound values are saved before anything changes, since both the sorted statement and
  // the fallback need them.
  const Parametros parametros = CopiaParametros(q);
  const std::string novo = TextoOrdenado(anterior, q.Fields()[static_cast<size_t>(campo)].name);
  try {
    Reabre([&](db::Query& x) {
      x.SetSQL(novo);
      DevolveParametros(x, parametros);
    });
  } catch (const std::exception& e) {
    qCWarning(lcDb) << "lookup sort failed:" << e.what();
    ui::Current().Message("Erro no filtro!", ui::Icon::Error, ui::Buttons::Ok);
    // Puts the previous statement and its values back, so the user keeps a working list when the
    // sorted one does not open. A failure of this second opening goes to the caller.
    Reabre([&](db::Query& x) {
      x.SetSQL(anterior);
      DevolveParametros(x, parametros);
    });
  }
}
