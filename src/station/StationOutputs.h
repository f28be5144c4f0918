#pragma once
// Where a recorded half leaves the station: its labels to the printers, and the traceability
// outbox's sender, which delivers the weights (and reversals' cancels) the recordings wrote.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "labels/CarcassLabelPrinter.h"
#include "platform/db/Connection.h"
#include "platform/ui/Notice.h"
#include "station/StationStore.h"
#include "traceability/TraceabilitySender.h"

namespace station {

class StationOutputs {
 public:
  // `database` is the station's connection: labels are printed on it and the sender's connection
  // copies its parameters. What the operator must be told (printer settings, label failures) goes
  // to `notify`.
  StationOutputs(db::Connection& database, int company, ui::Notify notify);
  ~StationOutputs();
  StationOutputs(const StationOutputs&) = delete;
  StationOutputs& operator=(const StationOutputs&) = delete;

  // Starts the outbox's sender when the integration is registered; throws when its address has
  // no numeric port.
  void StartTraceability(bool registered);
  bool TraceabilityEnabled() const { return sender_ != nullptr; }
  // The sender, when traceability is enabled.
  traceability::TraceabilitySender* Sender() { return sender_.get(); }
  // A recording or a reversal wrote to the outbox.
  void OutboxWritten() {
    if (sender_) sender_->Wake();
  }

  // The workstation whose printers label the halves, and its slaughter day.
  struct Workstation {
    std::string terminal, printer1, printer2;
    db::Date day;
  };
  void SetWorkstation(Workstation w) { workstation_ = std::move(w); }

  // Label printing of a recorded half, in the mode the company parameters choose.
  void ConfigurePrinters(const CompanyParameters& company);
  void PrintLabels(const CompanyParameters& company, int64_t carcaca, const std::string& banda, const std::string& badge);
  void PrintBadgeLabels(const std::string& badge, const std::string& banda);
  labels::CarcassLabelPrinter& LabelPrinter() { return labelPrinter_; }

 private:
  void Warn(const std::string& text) const;

  db::Connection& database_;
  int company_;
  ui::Notify notify_;
  std::unique_ptr<traceability::TraceabilitySender> sender_;
  labels::CarcassLabelPrinter labelPrinter_;
  Workstation workstation_;
};

}  // namespace station
