#pragma once
// The first lookup dialog: the caller sets the statement (with the parameter WordSearch when the
// search panel is offered) and the result column, then calls Open.
#include <vector>

#include "dialogs/C_PesquisaGlobalComum.h"

class QLabel;

class TF_PesquisaGlobal : public TF_PesquisaBase {
 public:
  explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

  int ResultField = 1;             // 1-based column returned by Open
  bool WordSearch = false;         // offer the search panel
  std::vector<db::Value> Results;  // every column of the last accepted row

  // Shows the dialog: the value of column ResultField of the accepted row, or Null.
  db::Value Open();
  // Entry `index` (1-based) of Results; Null outside them.
  db::Value GetResults(int index) const;

  QLabel* Label1;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QLineEdit* Word_Search;
  QPushButton* B_Pesquisa;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QAction* Pesquisar1;

  void FormShow();
  void B_PesquisaClick();

 protected:
  void TituloClick(int coluna) override;
  void showEvent(QShowEvent* e) override;

 private:
  std::string ValorWordSearch() const;
};

// The statement re-sorted by `coluna` as a title click does: the filter kept, the direction
// toggled when the same column was sorted ascending before.
std::string TextoOrdenado(const std::string& sql, const std::string& coluna);
