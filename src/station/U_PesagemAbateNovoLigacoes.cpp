// The station's links: every recorded half is reported to the traceability service and labelled,
// every reversal cancels its weight at the service.
#include <QString>

#include "session/SharedSession.h"
#include "platform/Log.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "station/U_PesagemAbateNovo.h"

namespace {

constexpr const char* kDataBase = "Data_Base";
constexpr const char* kDBEcotrace = "DBEcotrace";

// Builds the empty record for the service. A weight and a cancellation share the same four
// identifying fields, and comPeso adds PESO in front of them. A field set by PreparaEnvioPeso or
// PreparaCancelamentoPeso has to be defined here first.
db::DataSet RegistroPeso(bool comPeso) {
  std::vector<db::FieldDef> campos;
  if (comPeso) campos.push_back({"PESO", db::FieldKind::Float});
  campos.push_back({"CARCACA", db::FieldKind::Integer});
  campos.push_back({"DATA_ABATE", db::FieldKind::Date});
  campos.push_back({"SEQUENCIA", db::FieldKind::Integer});
  campos.push_back({"ID_LOTE_ECOTRACE", db::FieldKind::String, 40});
  return db::DataSet(campos);
}

std::string Aspas(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Does nothing when no integration is registered, which leaves oLEcoTrace null; the two Mensagem
// methods test that pointer before sending. Otherwise it opens a second connection with the
// parameters of the main one, reads host and port from the authentication object and builds the
// service client from them.
void TF_PesagemAbateNovo::IniciaRastreabilidade() {
  if (!IntegracaoCadastrada()) return;
  db::Connection& principal = db::Session::Default().Get(kDataBase);
  DBEcotrace.SetParams(principal.Params());
  // The handler has to be in place before Open, because the session for the station's company is
  // prepared when the connection is made.
  DBEcotrace.SetAfterConnect([this](db::Connection& c) { DBEcotraceAfterConnect(c); });
  DBEcotrace.Open();
  db::Session::Default().Register(DBEcotrace);
  oFMXAutenticacao = std::make_unique<TFMXAutenticacao>(kDBEcotrace, vCodigoEmpresa, "ECOTRACE", 0);
  // The port arrives as text and may carry blanks, so it is trimmed and then converted with a
  // success flag: " 443 " gives 443, while an empty or non-numeric text throws before the client
  // is created.
  const QString porta = QString::fromStdString(oFMXAutenticacao->PORTA()).trimmed();
  bool numerica = false;
  const int numero = porta.toInt(&numerica);
  if (!numerica)
    throw std::runtime_error("A URL da integração ECOTRACE não informa uma porta numérica ('" + porta.toStdString() +
                             "'). Corrija o cadastro da integração (ex.: https://servidor:443).");
  oLEcoTrace = std::make_unique<TFMXEcoTrace>(oFMXAutenticacao->HOST(), numero);
  oLEcoTrace->SetCodigoEmpresaAutenticacao(vCodigoEmpresa);
  oLEcoTrace->SetDataBaseNameLog(kDBEcotrace);
  // Gives the weight record its fields once; PreparaEnvioPeso later only empties and refills it.
  CDS_AtualizaPesoResgate = RegistroPeso(true);
}

void TF_PesagemAbateNovo::DBEcotraceAfterConnect(db::Connection& conexao) { PreparaSessaoRastreabilidade(conexao, vCodigoEmpresa); }

// The station's company, not the connection's DEFAULT COMPANY.
void TF_PesagemAbateNovo::PreparaSessaoRastreabilidade(db::Connection& conexao, int empresa) { session::PrepareSession(conexao, empresa); }

// The query is opened on the first call and left open, so later calls answer from the same result.
// A change in the registration is not seen until the query is closed and opened again.
bool TF_PesagemAbateNovo::IntegracaoCadastrada() {
  if (!Q_TestaMetodo.Active()) Q_TestaMetodo.Open();
  return !Q_TestaMetodo.IsEmpty();
}

// Weights are reported only when an integration is registered and modo_classificacao_final is 0.
bool TF_PesagemAbateNovo::RastreabilidadeAtiva() {
  return IntegracaoCadastrada() && Q_Parametro.FieldByName("modo_classificacao_final").AsInteger() == 0;
}

// True when either label parameter asks for labels and simultaneous labels are off. The mode
// matters only to LOCAL_IMP_ETQ_RASTREABILIDADE: with modo_classificacao_final at 1, that
// parameter alone gives false, while etq_abate_sem_rastreabilidade still gives true.
bool TF_PesagemAbateNovo::ModoEtiquetaUnica() const {
  const bool modo0 = Q_Parametro.FieldByName("modo_classificacao_final").AsInteger() == 0;
  return (ParametroUm("etq_abate_sem_rastreabilidade") || (ParametroUm("LOCAL_IMP_ETQ_RASTREABILIDADE") && modo0)) &&
         Q_Parametro.FieldByName("UTILIZA_ETIQUETAS_SIMULTANEAS").AsInteger() == 0;
}

// Here all three conditions must hold; etq_abate_sem_rastreabilidade plays no part in this mode.
bool TF_PesagemAbateNovo::ModoEtiquetasSimultaneas() const {
  return ParametroUm("LOCAL_IMP_ETQ_RASTREABILIDADE") && Q_Parametro.FieldByName("modo_classificacao_final").AsInteger() == 0 &&
         ParametroUm("UTILIZA_ETIQUETAS_SIMULTANEAS");
}

// Joins purchase order and lot sequence of the current lot: order 512 with sequence 3 gives
// "512-3". Weight and cancellation both use it, so that they name the same lot.
std::string TF_PesagemAbateNovo::IdLoteEcotrace() const {
  return CampoLoteAtual("ID_ORDEM_COMPRA_GADO").AsString() + "-" + CampoLoteAtual("SEQUENCIA").AsString();
}

// Has to run before each send: the log line for a refused request reads this identifier back, and
// an old one would name the wrong half.
void TF_PesagemAbateNovo::IdentificaRegistro(const db::DataSet& registro) {
  oLEcoTrace->SetIdentificador("Lote " + registro.FieldByName("ID_LOTE_ECOTRACE").AsString() + " - Banda " +
                               registro.FieldByName("CARCACA").AsString() + " - Sequência " + registro.FieldByName("SEQUENCIA").AsString());
}

// Empties the record before appending, so it holds exactly one row, the half being sent. The lot
// comes from the current lot, so this must run while that lot is still the one of the half.
void TF_PesagemAbateNovo::PreparaEnvioPeso(int carcaca, double peso, int64_t sequencia) {
  CDS_AtualizaPesoResgate.Empty();
  CDS_AtualizaPesoResgate.Append();
  CDS_AtualizaPesoResgate.SetField("SEQUENCIA", sequencia);
  CDS_AtualizaPesoResgate.SetField("ID_LOTE_ECOTRACE", IdLoteEcotrace());
  CDS_AtualizaPesoResgate.SetField("CARCACA", carcaca);
  CDS_AtualizaPesoResgate.SetField("DATA_ABATE", vDataAbate);
  CDS_AtualizaPesoResgate.SetField("PESO", peso);
  CDS_AtualizaPesoResgate.Post();
}

void TF_PesagemAbateNovo::EnviaPesoRastreabilidade(db::DataSet& registro) {
  IdentificaRegistro(registro);
  // A weight the service refuses is visible in the integration log only.
  if (!oLEcoTrace->AtualizaPesoEcotraceMETODO(&registro))
    qCInfo(lcTrace).noquote() << "weight not accepted by the service:" << oLEcoTrace->Identificador().c_str();
}

// Returns silently when reporting is off or the client was not created. Otherwise it fills the
// record and sends it; a refusal by the service is logged and not returned to the caller.
void TF_PesagemAbateNovo::MensagemPesoRastreabilidade(int carcaca, double peso, int64_t sequencia) {
  if (!RastreabilidadeAtiva() || !oLEcoTrace) return;
  PreparaEnvioPeso(carcaca, peso, sequencia);
  EnviaPesoRastreabilidade(CDS_AtualizaPesoResgate);
}

// Builds the record anew instead of emptying it, so it needs no setup in IniciaRastreabilidade. It
// carries no weight: lot, sequence, half and slaughter date identify what is cancelled.
void TF_PesagemAbateNovo::PreparaCancelamentoPeso(int carcaca, int64_t sequencia) {
  CDS_CancelaPeso = RegistroPeso(false);
  CDS_CancelaPeso.Append();
  CDS_CancelaPeso.SetField("ID_LOTE_ECOTRACE", IdLoteEcotrace());
  CDS_CancelaPeso.SetField("SEQUENCIA", sequencia);
  CDS_CancelaPeso.SetField("CARCACA", carcaca);
  CDS_CancelaPeso.SetField("DATA_ABATE", vDataAbate);
  CDS_CancelaPeso.Post();
}

void TF_PesagemAbateNovo::EnviaCancelamentoRastreabilidade() {
  IdentificaRegistro(CDS_CancelaPeso);
  if (!oLEcoTrace->CancelaPesoEcotraceMETODO(&CDS_CancelaPeso))
    qCInfo(lcTrace).noquote() << "cancel not accepted by the service:" << oLEcoTrace->Identificador().c_str();
}

// Unlike the weight message, this one does not look at modo_classificacao_final, so a cancellation
// is sent in any mode as long as the integration is registered and the client exists.
void TF_PesagemAbateNovo::MensagemCancelamentoRastreabilidade(int carcaca, int64_t sequencia) {
  if (!IntegracaoCadastrada() || !oLEcoTrace) return;
  PreparaCancelamentoPeso(carcaca, sequencia);
  EnviaCancelamentoRastreabilidade();
}

void TF_PesagemAbateNovo::ConfiguraImpressaoEtiquetas() {
  vImpressaoEtq->SetExecLayoutImpressaoDataUtilizacao(true);
  vImpressaoEtq->SetExecRegistraImpressao(true);
  vImpressaoEtq->SetIDLayout(static_cast<int>(Q_Parametro.FieldByName("LAYOUT_ETIQUETA_CLASSIFICACAO").AsInteger()));
  vImpressaoEtq->SetDataAbate(vDataAbate);
  vImpressaoEtq->SetQtdeEtiqueta(1);
  auto& config = vImpressaoEtq->Config();
  // Both printer entries are indexed below, so the list must have at least two; a longer list is
  // left as it is.
  if (config.size() < 2) config.resize(2);
  config[0].Porta = parametroPeriferico.portaImpressora1;
  config[1].Porta = parametroPeriferico.portaImpressora2;

  auto aviso = [](const std::string& texto) { ui::Current().Message(texto, ui::Icon::Warning, ui::Buttons::Ok); };
  const std::string aba = Aspas("Classificação Final"), programa = Aspas("Parâmetros Compra de Gado");
  if (parametroPeriferico.portaImpressora1.empty())
    return aviso("Atenção! Porta Impressora#1 não informada nos parâmetros da Estação de Trabalho " + vNomeTerminal);
  if (parametroPeriferico.portaImpressora2.empty())
    return aviso("Atenção! Porta Impressora#2 não informada nos parâmetros da Estação de Trabalho " + vNomeTerminal);
  const db::Value layout = Q_Parametro.FieldByName("LAYOUT_ETIQUETA_CLASSIFICACAO");
  if (layout.IsNull()) return aviso("É necessário informar o layout de etiqueta na aba " + aba + " no programa " + programa + " !");
  if (Q_Parametro.FieldByName("layout_ativo").AsInteger() == 0)
    return aviso("O Layout (" + layout.AsString() + ") parametrizado na aba " + aba + " no programa " + programa + ", está " +
                 Aspas("Inativo") + " ");

  const bool simultanea = ParametroUm("UTILIZA_ETIQUETAS_SIMULTANEAS");
  vImpressaoEtq->SetImpressaoSimultanea(simultanea);
  // The piece lists persist in the print object between calls, so both are cleared; otherwise the
  // second printer would keep its pieces after simultaneous printing is switched off.
  config[0].Pecas.clear();
  config[1].Pecas.clear();
  if (!simultanea) {
    // Without simultaneous printing the first printer takes all three pieces and the second keeps
    // an empty list.
    config[0].Pecas = "1,2,3";
    return;
  }
  // Turns three parameters into a piece list: 1 for traseiro, 2 for ponta de agulha, 3 for
  // dianteiro. With the first and last above 0 the text grows to "1,3," and the final comma is
  // dropped, giving "1,3"; with none it stays empty.
  auto pecas = [this](const char* traseiro, const char* pontaAgulha, const char* dianteiro) {
    std::string p;
    if (Q_Parametro.FieldByName(traseiro).AsInteger() > 0) p += "1,";
    if (Q_Parametro.FieldByName(pontaAgulha).AsInteger() > 0) p += "2,";
    if (Q_Parametro.FieldByName(dianteiro).AsInteger() > 0) p += "3,";
    if (!p.empty()) p.pop_back();
    return p;
  };
  config[0].Pecas = pecas("IMPRIMIR_P1_TRASEIRO", "IMPRIMIR_P1_PONTA_AGULHA", "IMPRIMIR_P1_DIANTEIRO");
  config[1].Pecas = pecas("IMPRIMIR_P2_TRASEIRO", "IMPRIMIR_P2_PONTA_AGULHA", "IMPRIMIR_P2_DIANTEIRO");
}

// A half without a badge prints nothing. The settings are read again before each print, and banda
// "A" is passed as 1, any other as 2.
void TF_PesagemAbateNovo::ImprimeEtiquetasCracha(const std::string& cracha, const std::string& banda) {
  if (cracha.empty()) return;
  ConfiguraImpressaoEtiquetas();
  vImpressaoEtq->imprimirEtiquetas(cracha, false, 0, "", banda == "A" ? 1 : 2);
}

// Chooses one of two ways to label a half, testing the single label first. That label is found by
// the carcass id, the simultaneous ones by the badge; when neither mode applies, nothing is
// printed.
void TF_PesagemAbateNovo::EtiquetasPesagem(int64_t idCarcaca, const std::string& banda, const std::string& cracha) {
  if (ModoEtiquetaUnica()) {
    TEtiqueta e;
    e.idCarcacaPesagem = idCarcaca;
    e.dataAbate = vDataAbate;
    e.idLayoutImpressao = Q_Parametro.FieldByName("ID_LAYOUT_ETQ_ABATE").AsFloat();
    e.portaImpressora = Q_Parametro.FieldByName("PORTA_IMPRESSAO_ETQ_ABATE").AsString();
    e.banda = banda == "A" ? 1 : 2;
    e.qtdEtiquetas = 1;
    e.numeroCaixa = "ISENTO";
    e.imprimeTesteira = true;
    vImpressaoEtq->imprimirEtiqueta(e);
  } else if (ModoEtiquetasSimultaneas()) {
    ImprimeEtiquetasCracha(cracha, banda);
  }
}
