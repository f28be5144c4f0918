#pragma once
// What the four lookup dialogs share: the statement lines with their two marker comments, the
// search condition (the typed value always travels as a bound parameter), the grid model over the
// dialog's query, and the dialog frame with its tool bar, grid and menu shortcuts.
#include <QAbstractTableModel>
#include <QKeySequence>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "module/U_Global_Form5.h"
#include "platform/db/Query.h"

class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace pesquisa {

inline constexpr const char* kMarcadorWhere = "/* Clausula WHERE */";
inline constexpr const char* kMarcadorOrderBy = "/* Clausula ORDER BY */";
inline constexpr const char* kParametro = "PESQUISA_VALOR";  // the bound search value

enum class ModoCaixa { Maiusculas, Minusculas, Identico };

// The comparison that follows the column expression and the value bound to its parameter.
struct Comparacao {
  std::string texto;     // e.g. "LIKE :PESQUISA_VALOR"
  std::string valor;     // e.g. "%ANA%"
  bool textual = false;  // LIKE: the column is compared as text
};

// `operador` is one of the operator list's items; anything else is refused.
Comparacao Predicado(const std::string& operador, const std::string& valor);
// "WHERE <column expression> <comparison>" with the value in the case the mode asks for.
Comparacao CondicaoPesquisa(const std::string& coluna, ModoCaixa modo, const std::string& operador, const std::string& valor);

// The statement as a list of entries (one entry may span several lines).
class LinhasSql {
 public:
  // abertura / caller's statement / fechamento / WHERE marker / ORDER BY marker.
  void Monta(std::string abertura, std::string sql, std::string fechamento);
  void Add(std::string linha) { linhas.push_back(std::move(linha)); }
  // Replaces what lies between the two markers.
  void TrocaCondicao(const std::string& condicao);
  // Replaces what follows the ORDER BY marker.
  void TrocaOrdem(const std::string& ordem);
  std::string Texto() const;

  std::vector<std::string> linhas;

 private:
  int UltimaCom(std::string_view marcador) const;
};

// The dialog's grid over its query, read-only. Grid columns are bound to fields by position; one
// column may be a check box over a 0/1 field (its edits change only the dialog's copy).
class PesquisaModel : public QAbstractTableModel {
 public:
  explicit PesquisaModel(QObject* parent = nullptr);

  // Runs `abre` (which replaces the data set's rows) inside a model reset.
  void Recarrega(db::DataSet* dados, const std::function<void()>& abre);
  // Grid column -> field index (-1: unbound). Empty: one column per field.
  void SetCampos(std::vector<int> campos);
  void SetColunaCheck(int coluna) { colunaCheck_ = coluna; }
  // Forgets the data set without telling the views: the dialog is going away, perhaps after the
  // application object, when no view may lay itself out again.
  void Solta() { dados_ = nullptr; }
  int CampoDaColuna(int coluna) const;
  int ColunaDoCampo(int campo) const;
  const db::Value& Valor(int linha, int campo) const;
  // The check box column's field of `linha` set to 0 or 1.
  void Marca(int linha, bool marcado);
  bool Marcado(int linha) const;
  std::function<QVariant(int row, int role)> rowStyle;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  db::DataSet* dados_ = nullptr;
  std::vector<int> campos_;
  int colunaCheck_ = -1;
};

// The hourglass while a statement runs; restored in every case.
class CursorEspera {
 public:
  CursorEspera();
  ~CursorEspera();
  CursorEspera(const CursorEspera&) = delete;
  CursorEspera& operator=(const CursorEspera&) = delete;
};

}  // namespace pesquisa

// Frame of the lookup dialogs: tool bar with "&OK" and "&Cancela", the search panel, the grid over
// the query "Data_Base", context menus whose shortcuts work while the focus is on the control that
// carries the menu or inside it (the innermost carrier wins, so one key can mean two things).
class TF_PesquisaBase : public TF_Global_Form5 {
 public:
  explicit TF_PesquisaBase(QWidget* parent = nullptr);
  ~TF_PesquisaBase() override;

  // The dialog's query on "Data_Base". Made when first needed, and again when the module's
  // connection was replaced, so a dialog outlives a data module.
  db::Query& Query();

  QPushButton* B_OK;
  QPushButton* B_Cancela;
  QFrame* Panel1;
  QTableView* Grid;
  pesquisa::PesquisaModel* Model;

  void B_OKClick() { accept(); }
  void B_CancelaClick() { reject(); }
  int LinhaAtual() const;
  void SelecionaLinha(int linha);

 protected:
  // Closes the query, lets `prepara` set its text and parameters, and opens it again inside a model
  // reset; the first row becomes current.
  void Reabre(const std::function<void(db::Query&)>& prepara = {});
  void FechaQuery();
  // The value of column `resultField` (1-based) of the accepted row, or Null; the query is closed.
  db::Value ValorAceito(bool ok, int resultField);
  // A menu item showing its keys; the keys are dispatched by eventFilter, not by Qt's shortcut
  // map, where one key on two nested carriers would be ambiguous.
  QAction* ItemMenu(QMenu* menu, const QString& caption, std::vector<QKeySequence> teclas, std::function<void()> acao);
  void CarregaMenu(QWidget* dono, QMenu* menu);
  static std::vector<QKeySequence> Enter();
  // PopupMenu1: the search item (F3), "OK" (Enter), "Cancela" (Esc); `pesquisa` receives the search item.
  QMenu* MenuPrincipal(const QString& caption, std::function<void()> acao, QAction** pesquisa);
  // PopupMenu2: Enter searches, then the grid gets the focus.
  QMenu* MenuLocalizar(const QString& caption, QWidget* dono, std::function<void()> acao);
  // Row number to return to the caller; the query's cursor follows it.
  void PosicionaQuery();
  virtual void TituloClick(int coluna) { (void)coluna; }
  virtual void GridDblClick(int linha) {
    (void)linha;
    accept();
  }
  virtual void AposReabrir() {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<db::Query> query_;
  std::multimap<QWidget*, QPointer<QMenu>> menus_;
  std::map<QAction*, std::vector<QKeySequence>> teclas_;
};

// The search panel of the three later dialogs: column and operator choosers, value box, case mode;
// the statement kept as lines with the markers.
class TF_PesquisaColunas : public TF_PesquisaBase {
 public:
  TF_PesquisaColunas(const QStringList& operadores, QWidget* parent = nullptr);

  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QLineEdit* Word_Search;
  QRadioButton* RadioMaiuscula;
  QRadioButton* RadioMinuscula;
  QRadioButton* RadioIdentico;

  // The comparison written after the column expression; the value itself is bound.
  std::string Predicado(const std::string& operador, const std::string& valor) const;
  const pesquisa::LinhasSql& LinhasSql() const { return linhas_; }

 protected:
  pesquisa::ModoCaixa Modo() const;
  // Builds the search condition into the lines; `extra` is appended at the end of the statement.
  void AplicaPesquisa(const std::string& extra = {});
  void OrdenaPor(int coluna);
  void PreencheColunas();
  void ReabreLinhas();
  // Version 5 and 5Report: one row accepts, more put the cursor on the first.
  void AceitaUnico();
  // "&Localizar" in the tool bar, enabled while the value box holds text.
  QPushButton* NovoBotaoLocaliza(std::function<void()> acao);
  void SelecionaPadroes(int defaultField, int defaultOperator);

  QHBoxLayout* PanelLayout;
  pesquisa::LinhasSql linhas_;
  std::optional<std::string> valor_;  // bound search value of the current condition
};
