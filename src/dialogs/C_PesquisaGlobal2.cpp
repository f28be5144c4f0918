/*
 * A lookup dialog over a statement passed to Open. Open closes the previous query, forgets the
 * last result, lists the wrapped statement, sets up the search panel and runs modally. The button
 * and the menus reach the inherited AplicaPesquisa through B_PesquisaClick.
 */
#include "dialogs/C_PesquisaGlobal2.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "platform/ui/ExceptionHandler.h"

// The order matters: DefaultOperator counts positions in this list, so 1 selects "Contendo" and 4
// selects "=".
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TF_PesquisaColunas({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}, parent) {
  setObjectName("F_PesquisaGlobal2");
  B_Pesquisa = new QPushButton("&Pesquisar", Panel1);
  B_Pesquisa->setObjectName("B_Pesquisa");
  B_Pesquisa->setAutoDefault(false);
  PanelLayout->addWidget(B_Pesquisa);
  connect(B_Pesquisa, &QPushButton::clicked, this, ui::Guarded([this](bool) { B_PesquisaClick(); }));

  PopupMenu1 = MenuPrincipal(
      "&Pesquisar", [this] { B_PesquisaClick(); }, &Pesquisar1);
  CarregaMenu(this, PopupMenu1);
  CarregaMenu(Grid, PopupMenu1);
  PopupMenu2 = MenuLocalizar("&Localizar", Panel1, [this] { B_PesquisaClick(); });
}

void TF_PesquisaGlobal2::B_PesquisaClick() { AplicaPesquisa(); }

db::Value TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style) {
  FechaQuery();
  valor_.reset();
  // As a derived table the caller's statement can be filtered and sorted from outside, whatever
  // clauses it has itself.
  linhas_.Monta("SELECT * FROM (", SQL, ") T");
  ReabreLinhas();
  const bool busca = Style == pgWordSearch;
  B_Pesquisa->setVisible(busca);
  Panel1->setVisible(busca);
  Pesquisar1->setEnabled(busca);
  if (busca) {
    PreencheColunas();
    SelecionaPadroes(DefaultField, DefaultOperator);
  }
  return ValorAceito(exec() == Accepted, ResultField);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* e) {
  TF_PesquisaColunas::showEvent(e);
  if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) Word_Search->setFocus();
}
