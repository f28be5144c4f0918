/*
 * Declares the window that stands between the operator and the weighing logic. It owns the station
 * object and implements the view interface, whose Exibe methods receive weights, colours, the
 * queue and the summaries as plain values or data sets. The widgets and grid models are public raw
 * pointers, while the station and two flags stay private. Show and close events are overridden, so
 * opening and closing the window pass through this class.
 */
#pragma once
// The weighing station window ("Pesagem Abate"): reads from across the slaughter hall, big weight
// digits and a high-contrast status line; everything it shows comes from the station's logic.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <memory>

#include "ui/SingleWindowForm.h"
#include "station/PesagemAbateView.h"
#include "station/U_PesagemAbateNovo.h"

namespace ui {
class DataSetModel;
}

class TF_PesagemAbateNovoJanela : public ui::SingleWindowForm, public station::TPesagemAbateView {
 public:
  explicit TF_PesagemAbateNovoJanela(QWidget* parent = nullptr);
  ~TF_PesagemAbateNovoJanela() override;

  // The reference comes from estacao_ without a null check and is valid only while this window
  // owns the station.
  TF_PesagemAbateNovo& Estacao() { return *estacao_; }

  // Tool bar
  QFrame* pnlIniciar;
  // The widget and model pointers have no initial value here, so the constructor has to set each
  // one before anything reads it.
  QPushButton* btnIniciarPesagem;
  QPushButton* btnEstornar;
  QFrame* Panel_Separator_1;
  // Header
  QLabel *lblPecuarista, *lblOrdemCompra, *lblDataAbate, *lblLote, *lblPesagem;
  // Scale
  QLabel *lblMensagem, *lblPesoLiquido, *lblTara;
  // Grids
  QTableView *grdProxima, *grdPrincipal;
  ui::DataSetModel *DS_ProxRegistroAbate, *DS_GridPrincipal;
  // Summaries
  QLabel* lblResumo;
  QWidget *pnlClassificacao, *pnlEspecie, *pnlNomenclatura, *pnlResumo, *pnlTipificacao, *pnlSexo;
  ui::DataSetModel *DS_Classificacao, *DS_Media, *DS_Nomenclatura, *DS_TotalLote, *DS_Tipificacao, *DS_MediaSexo;
  QLabel *lblDiaTotais, *lblDiaPesadas, *lblDiaGraxaria, *lblDiaRestantes;

  // The view
  void ExibeMensagem(const std::string& texto, bool erro) override;
  void ExibePeso(const std::string& pesoLiquido, const std::string& tara) override;
  void ExibeCorPeso(station::CorPeso cor) override;
  void ExibeLeitura(bool lendo) override;
  void ExibeFila(const db::DataSet& fila) override;
  void ExibePesadas(const db::DataSet& pesadas) override;
  void ExibeCabecalho(const db::DataSet& cabecalho) override;
  void ExibeResumo(const station::ResumoLote& resumo) override;
  void ExibePaineis(const station::PaineisResumo& paineis) override;
  void ExibeDestaque(bool confirmouPesagem) override;
  void SuspendeGridPesadas(bool suspenso) override;
  void Repinta() override;
  void Fechar() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QWidget* CriaCabecalho();
  QWidget* CriaBalanca();
  QWidget* CriaResumo();
  QWidget* PainelResumo(const QString& nome, ui::DataSetModel* modelo);
  QTableView* Grade(ui::DataSetModel* modelo);

  // As a member it is destroyed before the base classes, so the station goes while the base window
  // still exists.
  std::unique_ptr<TF_PesagemAbateNovo> estacao_;
  bool mostrada_ = false;
  bool destaque_ = false;
};
