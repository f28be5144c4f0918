/*
 * Holds the state and the handlers of a carcass weighing terminal in one object. The window
 * forwards form events and button clicks to the public methods, while a timer, a serial port and a
 * client socket held as members supply further events. The handlers share the queries, with their
 * current rows, and the working fields, so what one leaves there is what the next one finds. The
 * window calls FormCreate at the end of its own construction and FormShow when it is first
 * displayed.
 */
#pragma once
// The weighing station's logic: start-up, the capture and recording cycle, the reversal and the
// summaries. It reaches the screen only through TPesagemAbateView; scale texts arrive from the
// serial port or the scale socket on the user-interface thread.
#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "labels/CarcassLabelPrinter.h"
#include "peripherals/Rotinas.h"
#include "peripherals/U_RotinaBalanca.h"
#include "peripherals/U_TruTest.h"
#include "platform/db/Query.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/SerialPort.h"
#include "station/PesagemAbateView.h"
#include "traceability/IntegrationCredentials.h"
#include "traceability/EcoTraceClient.h"

// Members are created in the order written and destroyed in reverse: the timer and the scale links
// are destroyed before the queries, and view_ is set after all the public members, so none of
// their initializers may use it.
class TF_PesagemAbateNovo : public QObject {
 public:
  // Takes no ownership of the view, which must outlive this object; the window ensures that by
  // resetting its pointer in its destructor.
  explicit TF_PesagemAbateNovo(station::TPesagemAbateView& view, QObject* parent = nullptr);
  ~TF_PesagemAbateNovo() override;

  // Form events
  void FormCreate();
  void FormShow();
  void FormCloseQuery();
  void FormDestroy();

  // Operator actions and component events
  void btnIniciarPesagemClick();
  void btnEstornarClick();
  void B_SairClick();
  void TimerProximaSequenciaTimer();
  void ComPortRxChar();
  void ssClientBalancaRead();
  void ssClientBalancaError(int* codigo);
  void grdPrincipalDBTableView1CellClick(int linha);

  // Start-up and configuration
  void AbrirBalanca();
  void ConfiguraBalanca();
  db::Value ParametroPesagem(const std::string& coluna);
  db::DataSet ParametrosPesagem();  // the first row of the weighing parameters, every column
  void AjustaSeparadores();

  // Capture and recording cycle
  void TrataLeitura(const std::string& texto);
  void GuardaLeitura(const std::string& texto);
  void ProcessaLeitura(const std::string& texto);
  double ArredondaPeso(int decimais, int intervalo, double peso) const;
  void CarregaFatoresTara();
  void AtualizaProximaCarcaca();
  void GravaPesagem();
  void GravaLogBalanca(const std::vector<std::string>& lista, int banda, int64_t idCarcaca);
  void ExibeMensagem(bool erro, const std::string& texto);
  void TocaSomOK();
  void TocaSomErro();

  // Reversal
  int64_t ContaCorrenteCarcaca(int64_t idCarcaca);
  void ExcluiContaCorrente(int64_t sequencial);

  // Summaries
  void AtualizaResumoLote(int64_t idLote);
  void Q_ProxRegistroAbateAfterOpen();
  void ConfiguraPaineisResumo();

  // Where the label printer and the traceability service join the flow.
  virtual void MensagemPesoRastreabilidade(int carcaca, double peso, int64_t sequencia);
  virtual void EtiquetasPesagem(int64_t idCarcaca, const std::string& banda, const std::string& cracha);
  virtual void MensagemCancelamentoRastreabilidade(int carcaca, int64_t sequencia);

  // Links to the traceability service and the label printer
  void IniciaRastreabilidade();
  void PreparaSessaoRastreabilidade(db::Connection& conexao, int empresa);
  void DBEcotraceAfterConnect(db::Connection& conexao);
  void ConfiguraImpressaoEtiquetas();
  bool RastreabilidadeAtiva();
  bool IntegracaoCadastrada();
  bool ModoEtiquetaUnica() const;
  bool ModoEtiquetasSimultaneas() const;
  void PreparaEnvioPeso(int carcaca, double peso, int64_t sequencia);
  void EnviaPesoRastreabilidade(db::DataSet& registro);
  void ImprimeEtiquetasCracha(const std::string& cracha, const std::string& banda);
  void PreparaCancelamentoPeso(int carcaca, int64_t sequencia);
  void EnviaCancelamentoRastreabilidade();

  std::unique_ptr<traceability::IntegrationCredentials> oFMXAutenticacao;
  std::unique_ptr<traceability::EcoTraceClient> oLEcoTrace;
  std::unique_ptr<labels::CarcassLabelPrinter> vImpressaoEtq;
  db::Connection DBEcotrace{"DBEcotrace"};
  db::DataSet CDS_AtualizaPesoResgate, CDS_CancelaPeso;

  bool Lendo() const { return lendo_; }
  std::string CaptionIniciar() const { return lendo_ ? "&Parar Pesagem" : "&Iniciar Pesagem"; }

  // Queries (all on "Data_Base")
  db::Query Q_ProxRegistroAbate, Q_LoteAbate, Q_GravaPesagem, Q_TotalCarcaca, Q_ClassifPeso, Q_UltimoPeso, Q_GridPrincipal, Q_Cabecalho,
      Q_Parametro, Q_Parametro_Balanca, qryTaraGrupoEspecie, Q_TestaMetodo, Q_TotalLote, Q_TotalDia, Q_Tipificacao, Q_Classificacao,
      Q_Media, Q_MediaSexo, Q_Nomenclatura;

  // Components
  serial::SerialPort ComPort;
  serial::ClientSocket ssClientBalanca;
  QTimer TimerProximaSequencia;

  // Working fields
  bool pausa_leitura = false;
  bool Nova_Pesagem = false;
  bool vConfirmouPesagem = false;
  int vIgnorarInteracoesBufferBalanca = 0;
  db::Date vDataAbate;
  int vCodigoEmpresa = 0;
  std::string vNomeTerminal;
  TParametrizacaoPeriferico parametroPeriferico;
  std::unique_ptr<TBalanca> objBalanca;
  // A plain pointer, unlike objBalanca: destroying this object does not by itself delete what it
  // points to.
  TTruTest* oTruTest = nullptr;
  std::string tipo_fator;
  int fator = 0;
  double k = 0, fator_macho = 0, fator_femea = 0, fator_gravar = 0;
  double vTara = 0;
  double PesoMinimo = 0;
  double Peso_Gravar = 0;
  std::vector<std::string> stringbalanca, stringbalancaLog;
  std::string lblPesoLiquido, lblTara;
  // Rows count from zero, like the index the window passes on a click, so the start value already
  // names the first row even when the grid is empty.
  int linhaGridPrincipal = 0;  // current row of the weighed grid
  // The start value -1 names no row, so test for it before indexing; cast to an unsigned size it
  // would become a huge index.
  int linhaLoteAbate = -1;     // current row of Q_LoteAbate

 private:
  double Deducao(double peso);
  void PararLeitura();
  void FalhaGravacao(const std::string& texto);
  void RetomaTimerEGrid();
  void ReabreFilaEGrid();
  void ReabreGridPrincipal();
  void AbreCabecalho(int64_t idLote, int pesagemAtual);
  bool GravaCarcacaEVinculo(bool nova, int64_t idAntigo, const std::string& banda, int64_t idRegistroAbate);
  void ConfiguraPortaSerial(const db::DataSet& linha);
  // Returns the queue query itself, not a copy, so values needed after the query is reopened must
  // be copied first.
  const db::DataSet& LinhaFila() const { return Q_ProxRegistroAbate; }
  db::Value CampoGridPrincipal(const std::string& campo) const;
  db::Value CampoLoteAtual(const std::string& campo) const;
  std::string IdLoteEcotrace() const;
  void IdentificaRegistro(const db::DataSet& registro);
  // Only the value 1 counts as on; 0, 2 or -1 give false. The answer comes from the row
  // Q_Parametro holds at the time of the call.
  bool ParametroUm(const char* coluna) const { return Q_Parametro.FieldByName(coluna).AsInteger() == 1; }

  station::TPesagemAbateView& view_;
  bool lendo_ = false;
};
