#include "dialogs/C_PesquisaGlobal2.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "platform/ui/ExceptionHandler.h"

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TF_PesquisaColunas({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}, parent) {
  setObjectName("F_PesquisaGlobal2");
  B_Pesquisa = new QPushButton("&Pesquisar", Panel1);
  B_Pesquisa->setObjectName("B_Pesquisa");
  B_Pesquisa->setAutoDefault(false);
  PanelLayout->addWidget(B_Pesquisa);
  connect(B_Pesquisa, &QPushButton::clicked, this, ui::Guarded([this](bool) { B_PesquisaClick(); }));

  PopupMenu1 = new QMenu(this);
  Pesquisar1 = ItemMenu(PopupMenu1, "&Pesquisar", {QKeySequence(Qt::Key_F3)}, [this] { B_PesquisaClick(); });
  ItemMenu(PopupMenu1, "OK", Enter(), [this] { B_OKClick(); });
  ItemMenu(PopupMenu1, "Cancela", {QKeySequence(Qt::Key_Escape)}, [this] { B_CancelaClick(); });
  CarregaMenu(this, PopupMenu1);
  CarregaMenu(Grid, PopupMenu1);
  PopupMenu2 = new QMenu(this);
  ItemMenu(PopupMenu2, "&Localizar", Enter(), [this] { Localizar1Click(); });
  CarregaMenu(Panel1, PopupMenu2);
}

void TF_PesquisaGlobal2::B_PesquisaClick() { AplicaPesquisa(); }

void TF_PesquisaGlobal2::Localizar1Click() {
  B_PesquisaClick();
  Grid->setFocus();
}

db::Value TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style) {
  FechaQuery();
  valor_.reset();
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
