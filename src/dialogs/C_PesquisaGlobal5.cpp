/*
 * A lookup dialog whose search accepts at once when a single row is left. Open wraps the
 * statement, adds the optional first sort, lists it and then prepares the choosers before running
 * modally. ROWID columns are kept away from the user in two places: Open removes them from the
 * column chooser and AposReabrir hides them in the grid.
 */
#include "dialogs/C_PesquisaGlobal5.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "module/U_RotinasGlobais.h"
#include "module/U_Single_Form5.h"
#include "platform/ui/ExceptionHandler.h"

namespace {
bool ERowid(const std::string& nome) { return QString::fromStdString(nome).toUpper() == "ROWID"; }
}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : TF_PesquisaColunas({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}, parent) {
  setObjectName("F_PesquisaGlobal5");
  B_Localiza = NovoBotaoLocaliza([this] { B_LocalizaClick(); });

  PopupMenu1 = MenuPrincipal(
      "&Localizar", [this] { B_LocalizaClick(); }, &Localizar1);
  CarregaMenu(this, PopupMenu1);
  CarregaMenu(Grid, PopupMenu1);
  PopupMenu2 = MenuLocalizar("Localizar", Word_Search, [this] { B_LocalizaClick(); });
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
  AplicaPesquisa();
  // Has to follow AplicaPesquisa, since it judges the rows that the search left.
  AceitaUnico();
}

db::Value TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                   const std::string& OrderField) {
  FechaQuery();
  valor_.reset();
  linhas_.Monta("SELECT * FROM (", SQL, ") T");
  const QString ordem = QString::fromStdString(OrderField).trimmed();
  if (!ordem.isEmpty()) linhas_.Add("ORDER BY " + db::QuoteIdentifier(ordem.toStdString()));
  ReabreLinhas();
  const bool busca = Style == pgWordSearch;
  B_Localiza->setVisible(busca);
  Panel1->setVisible(busca);
  Localizar1->setEnabled(busca);
  OrganizaToolBar(ToolBar1);
  abreNoValor_ = busca;
  if (busca) {
    PreencheColunas();
    SelecionaPadroes(DefaultField, DefaultOperator);
    // Runs after SelecionaPadroes, so DefaultField still counts a ROWID entry. It goes backwards
    // because removeItem shifts the entries behind it.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
      if (ERowid(ComboBox1->itemText(i).toStdString())) ComboBox1->removeItem(i);
  }
  return ValorAceito(exec() == Accepted, ResultField);
}

void TF_PesquisaGlobal5::AposReabrir() {
  const db::Query& q = Query();
  for (int c = 0; c < Model->columnCount(); ++c) {
    const int campo = Model->CampoDaColuna(c);
    // Sets the state of each column both ways, so one hidden earlier shows again when it now holds
    // another field.
    Grid->setColumnHidden(c, campo >= 0 && campo < q.FieldCount() && ERowid(q.Fields()[static_cast<size_t>(campo)].name));
  }
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);  // this one opens where it was, not centred
  if (abreNoValor_) {
    Word_Search->setFocus();
    Word_Search->selectAll();
  } else {
    Grid->setFocus();
  }
}
