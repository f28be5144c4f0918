/*
 * Carries a recorded half out of the station by two separate routes: a weight or cancel message to
 * the traceability service, and labels to the workstation's printers. StartTraceability builds the
 * service client on a second connection; until it has succeeded, SendWeight and SendCancel return
 * without doing anything. Both of them turn a WeightMessage into a one-row data set, name it for
 * the log and hand it to the client. Printing depends on SetWorkstation having been called first,
 * because the ports and the slaughter day come from there, while the company parameters passed to
 * each call choose the label mode.
 */
#include "station/StationLinks.h"

#include <QString>

#include "module/U_Datamodule_Library.h"
#include "platform/Log.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "traceability/UFMXAutenticacao.h"
#include "traceability/UMetodosECOTRACE.h"

namespace station {

namespace {

// The PESO column exists in the row only for a weight message, so the same flag guards both the
// field's definition and its assignment; a cancel carries just the half's identity.
db::DataSet MessageRecord(const WeightMessage& m, bool withWeight) {
  std::vector<db::FieldDef> fields;
  if (withWeight) fields.push_back({"PESO", db::FieldKind::Float});
  fields.push_back({"CARCACA", db::FieldKind::Integer});
  fields.push_back({"DATA_ABATE", db::FieldKind::Date});
  fields.push_back({"SEQUENCIA", db::FieldKind::Integer});
  fields.push_back({"ID_LOTE_ECOTRACE", db::FieldKind::String, 40});
  db::DataSet record(fields);
  record.Append();
  record.SetField("SEQUENCIA", m.sequenciaAbate);
  record.SetField("ID_LOTE_ECOTRACE", m.loteEcotrace);
  record.SetField("CARCACA", m.banda);
  record.SetField("DATA_ABATE", m.dataAbate);
  if (withWeight) record.SetField("PESO", m.peso);
  record.Post();
  return record;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

void Warn(const std::string& text) { ui::Current().Message(text, ui::Icon::Warning, ui::Buttons::Ok); }

}  // namespace

StationLinks::StationLinks(db::Connection& database, int company)
    : database_(database), company_(company), labelPrinter_(database.Name()) {}

// The client and the credentials were set up with the traceability connection's name, so they go
// before that connection leaves the session. Left to the members' own destruction, they would
// outlive the registration.
StationLinks::~StationLinks() {
  client_.reset();
  credentials_.reset();
  db::Session::Default().Unregister(traceabilityDb_);
}

// Steps build on each other: parameters and the after-connect hook are in place before Open, and
// the connection is registered before its name is given to the credentials and the client. A throw
// on the port leaves client_ null, so TraceabilityEnabled stays false although the connection is
// already open.
void StationLinks::StartTraceability(bool registered) {
  if (!registered) return;
  traceabilityDb_.SetParams(database_.Params());
  // The station's company, not the connection's DEFAULT COMPANY.
  traceabilityDb_.SetAfterConnect([this](db::Connection& c) { PreparaSessao(c, company_); });
  traceabilityDb_.Open();
  db::Session::Default().Register(traceabilityDb_);
  credentials_ = std::make_unique<TFMXAutenticacao>(traceabilityDb_.Name(), company_, "ECOTRACE", 0);
  const QString port = QString::fromStdString(credentials_->PORTA()).trimmed();
  // The whole trimmed text must be a number: "443" gives 443, while an empty text or "443/api"
  // clears the flag and ends in the exception.
  bool numeric = false;
  const int portNumber = port.toInt(&numeric);
  if (!numeric)
    throw std::runtime_error("A URL da integração ECOTRACE não informa uma porta numérica ('" + port.toStdString() +
                             "'). Corrija o cadastro da integração (ex.: https://servidor:443).");
  client_ = std::make_unique<TFMXEcoTrace>(credentials_->HOST(), portNumber);
  client_->SetCodigoEmpresaAutenticacao(company_);
  client_->SetDataBaseNameLog(traceabilityDb_.Name());
}

// Builds a text such as "Lote 812-3 - Banda 2 - Sequência 57". It is set before the service call
// because the log line for a refused message reads it back from the client. Callers check client_
// first.
void StationLinks::Identify(const WeightMessage& m) {
  client_->SetIdentificador("Lote " + m.loteEcotrace + " - Banda " + std::to_string(m.banda) + " - Sequência " +
                            std::to_string(m.sequenciaAbate));
}

void StationLinks::SendWeight(const WeightMessage& m) {
  if (!client_) return;
  db::DataSet record = MessageRecord(m, true);
  Identify(m);
  if (!client_->AtualizaPesoEcotraceMETODO(&record))
    qCInfo(lcTrace).noquote() << "weight not accepted by the service:" << client_->Identificador().c_str();
}

void StationLinks::SendCancel(const WeightMessage& m) {
  if (!client_) return;
  db::DataSet record = MessageRecord(m, false);
  Identify(m);
  if (!client_->CancelaPesoEcotraceMETODO(&record))
    qCInfo(lcTrace).noquote() << "cancel not accepted by the service:" << client_->Identificador().c_str();
}

// Stops at the first missing setting, so the operator gets one warning per call. By then the
// ports, layout and day are already written to the printer, but the piece lists still hold what an
// earlier call left.
void StationLinks::ConfigurePrinters(const CompanyParameters& company) {
  const auto& [terminal, printer1, printer2, day] = workstation_;
  auto& printer = labelPrinter_;
  printer.SetExecLayoutImpressaoDataUtilizacao(true);
  printer.SetExecRegistraImpressao(true);
  printer.SetIDLayout(static_cast<int>(company.classificationLayout.AsInteger()));
  printer.SetDataAbate(day);
  printer.SetQtdeEtiqueta(1);
  auto& config = printer.Config();
  // Grows the list to the two printers indexed below and never shrinks a longer one.
  if (config.size() < 2) config.resize(2);
  config[0].Porta = printer1;
  config[1].Porta = printer2;

  const std::string tab = Quoted("Classificação Final"), program = Quoted("Parâmetros Compra de Gado");
  if (printer1.empty()) return Warn("Atenção! Porta Impressora#1 não informada nos parâmetros da Estação de Trabalho " + terminal);
  if (printer2.empty()) return Warn("Atenção! Porta Impressora#2 não informada nos parâmetros da Estação de Trabalho " + terminal);
  if (company.classificationLayout.IsNull())
    return Warn("É necessário informar o layout de etiqueta na aba " + tab + " no programa " + program + " !");
  if (!company.classificationLayoutActive)
    return Warn("O Layout (" + company.classificationLayout.AsString() + ") parametrizado na aba " + tab + " no programa " + program +
                ", está " + Quoted("Inativo") + " ");

  const bool simultaneous = company.simultaneousLabels == 1;
  printer.SetImpressaoSimultanea(simultaneous);
  config[0].Pecas.clear();
  config[1].Pecas.clear();
  // With one printer working, the first takes all three pieces and the second's list stays empty,
  // though its port was still required above.
  if (!simultaneous) {
    config[0].Pecas = "1,2,3";
    return;
  }
  // Turns the flags into 1-based piece numbers: {true, false, true} gives "1,3", and no flag set
  // gives an empty list.
  auto pieces = [](const std::array<bool, 3>& chosen) {
    std::string list;
    for (size_t i = 0; i < chosen.size(); ++i)
      if (chosen[i]) list += (list.empty() ? "" : ",") + std::to_string(i + 1);
    return list;
  };
  config[0].Pecas = pieces(company.printer1Pieces);
  config[1].Pecas = pieces(company.printer2Pieces);
}

void StationLinks::PrintBadgeLabels(const std::string& cracha, const std::string& banda) {
  if (cracha.empty()) return;
  labelPrinter_.imprimirEtiquetas(cracha, false, 0, "", banda == "A" ? 1 : 2);
}

// The single label wins when both modes apply, and it uses the company's own port and layout
// instead of the workstation's printers. The simultaneous mode sets the printers up again for each
// half, so current parameters apply, and needs a badge. In neither mode nothing is printed.
void StationLinks::PrintLabels(const CompanyParameters& company, int64_t carcaca, const std::string& banda, const std::string& cracha) {
  if (company.SingleLabel()) {
    TEtiqueta label;
    label.idCarcacaPesagem = carcaca;
    label.dataAbate = workstation_.day;
    label.idLayoutImpressao = company.singleLabelLayout;
    label.portaImpressora = company.singleLabelPort;
    label.banda = banda == "A" ? 1 : 2;
    label.qtdEtiquetas = 1;
    label.numeroCaixa = "ISENTO";
    label.imprimeTesteira = true;
    labelPrinter_.imprimirEtiqueta(label);
  } else if (company.SimultaneousLabels() && !cracha.empty()) {
    ConfigurePrinters(company);
    PrintBadgeLabels(cracha, banda);
  }
}

}  // namespace station
