#include "station/U_PesagemAbateNovo.h"

#include <QHBoxLayout>

#include "module/U_RotinasGlobais.h"

TF_PesagemAbateNovo::TF_PesagemAbateNovo(QWidget* parent) : TF_Single_Form5(parent) {
  setObjectName("F_PesagemAbateNovo");
  setWindowTitle("Pesagem Abate");
  resize(1089, 532);

  pnlIniciar = new QFrame(ToolBar1);
  pnlIniciar->setObjectName("pnlIniciar");
  pnlIniciar->resize(150, 28);
  pnlIniciar->setStyleSheet("#pnlIniciar { background: #2e8b3a; border-radius: 3px; }");
  SetTag(pnlIniciar, 1);
  btnIniciarPesagem = new QPushButton("&Iniciar Pesagem", pnlIniciar);
  btnIniciarPesagem->setToolTip("Iniciar Pesagem");
  btnIniciarPesagem->setFlat(true);
  btnIniciarPesagem->setStyleSheet("QPushButton { color: white; font-weight: bold; }");
  auto* l = new QHBoxLayout(pnlIniciar);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(btnIniciarPesagem);

  btnEstornar = NovoBotaoToolBar(ToolBar1, "&Estornar", "Estornar Ultima Pesagem", 2);
  Panel_Separator_1 = new QFrame(ToolBar1);
  Panel_Separator_1->setFrameShape(QFrame::VLine);
  Panel_Separator_1->resize(1, 28);
  SetTag(Panel_Separator_1, 3);
  OrganizaToolBar(ToolBar1);
}
