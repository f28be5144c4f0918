#pragma once
// The second lookup dialog: Open takes the statement and the defaults; search by column,
// operator and value; a title click sorts by that column.
#include "dialogs/C_PesquisaGlobalComum.h"

class TF_PesquisaGlobal2 : public TF_PesquisaColunas {
 public:
  enum pgStyle { pgSingle, pgWordSearch };

  explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

  // The value of column ResultField of the accepted row, or Null. DefaultField and
  // DefaultOperator are 1-based positions in the choosers.
  db::Value Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

  QPushButton* B_Pesquisa;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QAction* Pesquisar1;

  void B_PesquisaClick();

 protected:
  void TituloClick(int coluna) override { OrdenaPor(coluna); }
  void showEvent(QShowEvent* e) override;
};
