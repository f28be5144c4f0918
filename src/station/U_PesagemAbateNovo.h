#pragma once
// The weighing station window ("Pesagem Abate").
#include <QFrame>
#include <QPushButton>

#include "module/U_Single_Form5.h"

class TF_PesagemAbateNovo : public TF_Single_Form5 {
 public:
  explicit TF_PesagemAbateNovo(QWidget* parent = nullptr);

  QPushButton* btnEstornar;
  QFrame* pnlIniciar;
  QPushButton* btnIniciarPesagem;
  QFrame* Panel_Separator_1;
};
