#pragma once
// The fifth lookup dialog: as the second, plus an initial sort column, hidden ROWID columns, and a
// search with exactly one hit accepting at once.
#include "dialogs/C_PesquisaGlobalComum.h"

class TF_PesquisaGlobal5 : public TF_PesquisaColunas {
 public:
  enum pgStyle { pgSingle, pgWordSearch };

  explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

  // As TF_PesquisaGlobal2::Open; OrderField (may be empty) sorts the first listing.
  db::Value Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                 const std::string& OrderField);

  QPushButton* B_Localiza;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QAction* Localizar1;

  void B_LocalizaClick();

 protected:
  void TituloClick(int coluna) override { OrdenaPor(coluna); }
  void AposReabrir() override;
  void showEvent(QShowEvent* e) override;

 private:
  bool abreNoValor_ = false;
};
