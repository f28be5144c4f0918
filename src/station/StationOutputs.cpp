/*
 * Prints a recorded half's labels and runs the background sender that delivers what recordings
 * wrote to the traceability outbox. The two share the station's database settings but not their
 * work: printing happens in the calls made here, while the sender is started once and then woken
 * through OutboxWritten. SetWorkstation has to come before printing, since ports and slaughter day
 * are taken from it. Printer settings that are missing become notices to the operator through the
 * callback given at construction.
 */
#include "station/StationOutputs.h"

#include "platform/text/Text.h"

namespace station {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// The label printer must be given notify_, not the parameter, which has been moved from by then.
// This relies on notify_ being declared before labelPrinter_, as members are initialised in
// declaration order.
StationOutputs::StationOutputs(db::Connection& database, int company, ui::Notify notify)
    : database_(database), company_(company), notify_(std::move(notify)), labelPrinter_(database, notify_) {}

// With an empty callback the message is dropped, since calling an empty std::function would throw.
void StationOutputs::Warn(const std::string& text) const {
  if (notify_) notify_(text, ui::Icon::Warning);
}

StationOutputs::~StationOutputs() = default;

// Without registration sender_ stays null, which makes OutboxWritten do nothing.
void StationOutputs::StartTraceability(bool registered) {
  if (!registered) return;
  sender_ = std::make_unique<traceability::TraceabilitySender>(database_.Params(), company_);
  sender_->Start();
}

void StationOutputs::ConfigurePrinters(const CompanyParameters& company) {
  const auto& [terminal, printer1, printer2, day] = workstation_;
  auto& printer = labelPrinter_;
  printer.SetLayoutId(static_cast<int>(company.classificationLayout.AsInteger()));
  printer.SetSlaughterDate(day);
  auto& printers = printer.Printers();
  if (printers.size() < 2) printers.resize(2);
  printers[0].port = printer1;
  printers[1].port = printer2;

  // The tab and program named are those of the plant's enterprise system, in its own words.
  const std::string tab = Quoted("Classificação Final"), program = Quoted("Parâmetros Compra de Gado");
  // One translated template serves both printers: %1 takes the printer's number and %2 the
  // terminal's name.
  const std::string missingPort =
      text::Translate("StationOutputs", "Atenção! Porta Impressora#%1 não informada nos parâmetros da Estação de Trabalho %2");
  if (printer1.empty()) return Warn(text::FillArgs(missingPort, {"1", terminal}));
  if (printer2.empty()) return Warn(text::FillArgs(missingPort, {"2", terminal}));
  if (company.classificationLayout.IsNull())
    return Warn(text::FillArgs(text::Translate("StationOutputs", "É necessário informar o layout de etiqueta na aba %1 no programa %2 !"),
                               {tab, program}));
  if (!company.classificationLayoutActive)
    return Warn(
        text::FillArgs(text::Translate("StationOutputs", "O Layout (%1) parametrizado na aba %2 no programa %3, está %4 "),
                       {company.classificationLayout.AsString(), tab, program, Quoted(text::Translate("StationOutputs", "Inativo"))}));

  const bool simultaneous = company.simultaneousLabels == 1;
  printers[0].pieces.clear();
  printers[1].pieces.clear();
  // Any simultaneousLabels value other than 1 lands here: printer 1 gets all pieces and printer 2
  // none.
  if (!simultaneous) {
    printers[0].pieces = "1,2,3";
    return;
  }
  // Array positions 0 to 2 become pieces 1 to 3, so {false, true, true} yields "2,3".
  auto pieces = [](const std::array<bool, 3>& chosen) {
    std::string list;
    for (size_t i = 0; i < chosen.size(); ++i)
      if (chosen[i]) list += (list.empty() ? "" : ",") + std::to_string(i + 1);
    return list;
  };
  printers[0].pieces = pieces(company.printer1Pieces);
  printers[1].pieces = pieces(company.printer2Pieces);
}

// A half without a badge is skipped silently. Any banda other than "A" counts as the second half.
void StationOutputs::PrintBadgeLabels(const std::string& badge, const std::string& banda) {
  if (badge.empty()) return;
  labelPrinter_.PrintBadge(badge, "", banda == "A" ? 1 : 2);
}

void StationOutputs::PrintLabels(const CompanyParameters& company, int64_t carcaca, const std::string& banda, const std::string& badge) {
  if (company.SingleLabel()) {
    labels::LabelRequest label;
    label.carcassWeighingId = carcaca;
    label.slaughterDate = workstation_.day;
    label.layoutId = company.singleLabelLayout;
    label.printerPort = company.singleLabelPort;
    label.banda = banda == "A" ? 1 : 2;
    label.boxNumber = "ISENTO";
    // The request carries its own port and layout, so this path does not need ConfigurePrinters.
    labelPrinter_.Print(label);
  } else if (company.SimultaneousLabels() && !badge.empty()) {
    ConfigurePrinters(company);
    PrintBadgeLabels(badge, banda);
  }
}

}  // namespace station
