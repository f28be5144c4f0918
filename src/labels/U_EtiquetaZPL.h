#pragma once
// Template labels: ZPL programs stored per layout and printer resolution, with <<COLUMN>>
// placeholders filled from the rows of the layout's own query, and the hand-over of one label's
// text to a printer port or the spooler. Also the label request record shared by the label
// programs of the plant.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Value.h"

class QWidget;
class QTimer;

// Data types given to layout query parameters; the numbers appear in an operator message.
enum class TFieldType : int { ftUnknown = 0, ftString = 1, ftInteger = 3, ftFloat = 6, ftDate = 9, ftDateTime = 11 };

struct TParametrosEtiqueta {
  std::string nome;  // as written in the layout query; matched without regard to case
  db::Value valor;
  TFieldType tipoDados = TFieldType::ftUnknown;
};
using PParametrosEtiqueta = TParametrosEtiqueta*;

// A printer port that could not be opened or written. The text is the operator's message.
class EErroImpressora : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Named, typed values for the parameters of a layout query. Owns its entries.
class TParametrosEtiquetaList {
 public:
  int Add(std::unique_ptr<TParametrosEtiqueta> Value);
  int Add(TParametrosEtiqueta Value) { return Add(std::make_unique<TParametrosEtiqueta>(std::move(Value))); }
  PParametrosEtiqueta Get(int Index) const { return items_.at(static_cast<size_t>(Index)).get(); }
  // First entry whose name equals ParamName, both upper-cased; nullptr when none.
  PParametrosEtiqueta GetParam(const std::string& ParamName) const;
  int Count() const { return static_cast<int>(items_.size()); }

  // Prints every row of template layout IdLayout on Porta. SqlFixa, when not empty, replaces the
  // layout's query; Resolucao, when not empty, the station's printer resolution code. True when
  // all rows were sent; every failure raises.
  bool ImprimirLayoutZPL(const std::string& Porta, const std::string& SqlFixa, const std::string& Resolucao, double IdLayout);

 private:
  std::vector<std::unique_ptr<TParametrosEtiqueta>> items_;
};

// One label's text to a port: "GENERIC" (any case) goes to the spooler, "TSPRN" to the default
// printer as text, any other name is opened as a file, device or printer socket. Nothing for a
// blank text. Raises EErroImpressora.
void EnviarEtiquetaImpressora(const std::string& Texto, const std::string& Porta);
// One raw spooler job on the first printer whose name contains NomeImpressora; reports nothing.
void EnviarEtiquetaSpooler(const std::string& NomeImpressora, const std::string& Texto);
// Rewrites the port with Texto and one line break, raising the printer errors operators know
// ("Problemas ao abrir conexão com a porta ... da impressora !"). DispositivoTexto sends it to the
// default printer as text instead of opening the port by name.
void GravarPortaImpressora(const std::string& Texto, const std::string& Porta, bool DispositivoTexto);

// Value converted to the parameter's data type, as it is bound; raises the operator's
// "Atenção Problemas no parâmetro ..." message when the value does not fit the type.
db::Value ValorParametro(const std::string& nome, const db::Value& valor, TFieldType tipo);

// The label request of the plant's label programs, fields in their declaration order. Fields the
// weighing module neither reads nor sets are carried for the other label programs.
struct TEtiqueta {
  QWidget* BarraProgressao = nullptr;
  QWidget* BarraStatus = nullptr;
  db::DataSet* Q_Rastreabilidade = nullptr;
  db::DataSet* Q_Resumo = nullptr;
  db::DataSet* Q_BuscaPallet = nullptr;
  db::DataSet* Q_SaldoProducao = nullptr;
  int iteracaoEtiquetas = 0;
  bool geraLoteEntrada = false;
  bool geraProducaoAutomatica = false;
  bool validaTesteira = false;
  bool seta2ViaImpressa = false;
  db::Value idMotivoSegundaVia;
  bool validaPcPrdRastreabilidade = false;
  bool atualizaPrateleira = false;
  bool usaSpoolImpressora = false;
  bool imprimeTesteira = false;
  bool utilizaRendimento = false;
  bool OrdemProducaoGenerica = false;
  bool retornoValidacaoTesteira = false;
  int qtdEtiquetas = 0;
  bool validaQtdMinima = false;
  int qtdPcMinima = 0;
  bool validaQtdMaxima = false;
  int qtdPcMaxima = 0;
  bool validaPesoMinimoMaximo = false;
  long double pesoMinimo = 0;
  long double pesoMaximo = 0;
  bool ImprimePallet = false;
  double PreEtiquetaID = 0;
  double PreEtiquetaQtdePecas = 0;
  std::string PreEtiquetasLeitura;
  db::Value idLoteEntradaGerado;
  std::string origemProcessoLinha;
  std::string operacaoProcessoTela;
  double sequencialProduto = 0;
  std::string codigoProduto;
  std::string unidadeMedidaProduto;
  std::string tipoPrateleira;
  std::string portaImpressora;
  int qtdPC = 0;
  bool validaTara = false;
  long double tara = 0;
  long double taraEmbalagem = 0;
  long double taraCaixa = 0;
  bool validaPeso = false;
  long double pesoLiquido = 0;
  long double pesoBruto = 0;
  db::DateTime dataProducao;
  db::DateTime dataImpressa;
  bool validarDataValidade = false;
  db::DateTime dataValidade;
  db::Value dataAbate;
  db::Value dataCongelamento;
  db::Value sexo;
  int producao = 0;
  int reimpressao = 0;
  int reprocessamento = 0;
  int reclassificacao = 0;
  double tipoMovimento = 0;
  std::string especieMovimento;
  std::string numeroCaixa;
  std::string codigoSif;
  double numeroLote = 0;
  double idParametroLote = 0;
  db::Value idLocalProducao;
  db::Value tipoEmbalagem;
  db::Value idOrdemVenda;
  db::Value sequencialPedido;
  db::Value idTabelaPcp;
  db::Value idItemTabelaPcp;
  db::Value idLoteAnteriorRep;
  std::string cracha;
  db::Value idCarcacaPesagem;
  db::Value idLoteEntrada;
  int banda = 0;
  long double idLinhaProducao = 0;
  db::Value codigoEmpresa;
  bool validaIdiomaProduto = false;
  db::Value idIdioma;
  double idLayoutImpressao = 0;
  double idLayoutImpressaoSecundaria = 0;
  bool imprimeCodigoFabricaCodBar = false;
  std::string codigoFabricaCodBar;
  std::string sqlFixaImpressao;
  db::Value codigoCliente;
  db::Value codigoProdutoSimilar;
  db::Value sequencialProdutoSimilar;
  db::Value idPallet;
  db::Value idGancheira;
  int16_t atualizaLoteAbate = 0;
  std::string nomeTerminal;
  std::vector<std::string> listaLoteAbate;
  double pesoPadraoReal = 0;
  bool utilizaProcessoProducao = false;
  double idProcesso = 0;
  std::string agruparProcesso;
  QWidget* pnlConfirmaPesagem = nullptr;
  QTimer* TimerConfirmaPesagem = nullptr;
  double qtdeVara = 0;
  double idRecipienteIndustrial = 0;
  double taraTotalVara = 0;
  double pesoRecipiente = 0;
  db::DataSet* Q_EtiquetaInterna = nullptr;
  std::string rastreabilidade;
  db::DataSet* Q_ParametrosAdicionais = nullptr;  // open, columns "parametro" and "valor"
  bool etiquetaInterna = false;
  bool atualizarQuantidadeEtiquetasInternasImpressas = false;
  std::string dataBaseName;
  bool setaImpressaoClassificacaoFinalRastreabilidade = false;
  std::string codigoBarrasEtiquetaInterna;
  db::Value idRecepcaoOrigem;
  db::Value idRastreioOrigem;
  bool etiquetaRetornoMateriaPrima = false;
  double pesoRetornoMateriaPrima = 0;
  double qtdeEtiquetaRetorno = 0;
};
