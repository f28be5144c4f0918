#pragma once
// The report lookup dialog: configured through parametrosPesquisa; optional multiple selection with
// check boxes, an active/inactive filter, and a list of values as result.
#include <memory>
#include <string>
#include <vector>

#include "dialogs/C_PesquisaGlobal5.h"

class QCheckBox;

using TStringList = std::vector<std::string>;

struct TParametrosPesquisa {
  std::string Sql;
  int ResultField = 1;
  int DefaultField = 2;                                                  // counted without the SEL and active-flag entries
  int DefaultOperator = 3;                                               // "Contendo"
  std::string nomeCampoAtivo;                                            // upper-case name of the 1/0 active-flag column
  TF_PesquisaGlobal5::pgStyle Style = TF_PesquisaGlobal5::pgWordSearch;  // kept; the search is always offered
  bool utilizaMultiplasSelecao = false;
  bool EscondeCheckAtivoInativo = false;

  void Reset() { *this = TParametrosPesquisa(); }
};

class TF_PesquisaGlobal5Report : public TF_PesquisaColunas {
 public:
  explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

  TParametrosPesquisa parametrosPesquisa;

  // A new list owned by the caller, or null (cancelled, or the statement could not be listed).
  // The parameter record is back at its defaults afterwards in every case.
  std::unique_ptr<TStringList> Open();

  // Grid columns: the check box, nine data columns, the hidden active flag.
  static constexpr int grdColunSelecionado = 0;
  static constexpr int grdAtivo = 10;
  static constexpr int kColunasGrade = 11;

  QPushButton* B_Localiza;
  QFrame* pnlAtivo;
  QCheckBox* chkAtivos;
  QCheckBox* chkInativos;
  QFrame* pnlMultiplasSelecao;
  QPushButton* b_SelecionarTodos;
  QPushButton* b_DesmarcarTodos;
  QPushButton* b_InverterSelecao;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QAction* Localizar1;

  void B_LocalizaClick() { Localiza(true); }
  void b_SelecionarTodosClick();
  void b_DesmarcarTodosClick();
  void b_InverterSelecaoClick();

 protected:
  void GridDblClick(int linha) override;
  void showEvent(QShowEvent* e) override;

 private:
  void Localiza(bool aceitaUnico);
  void PreparaOpen();
  void LigaColunas();
  void MontaResultado(TStringList& lista);
  void MarcaTodos(const std::function<bool(bool)>& novo);
  QVariant EstiloLinha(int linha, int role) const;
  std::string FiltroAtivo();

  int campoAtivo_ = -1;
  int campoSel_ = -1;
};
