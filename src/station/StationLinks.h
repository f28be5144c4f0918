#pragma once
// Where a recorded half leaves the station: its weight to the traceability service (and a
// reversal's cancel), its labels to the printers. The traceability service is reached on a
// connection of its own that carries the station's company.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "labels/CarcassLabelPrinter.h"
#include "platform/db/Connection.h"
#include "station/StationStore.h"

namespace traceability {
class IntegrationCredentials;
class EcoTraceClient;
}  // namespace traceability

namespace station {

// The weight message of one half (or its cancel when there is no weight).
struct WeightMessage {
  std::string loteEcotrace;  // purchase order "-" lot sequence
  int banda = 1;             // 1 half A, 2 half B
  int64_t sequenciaAbate = 0;
  db::Date dataAbate;
  double peso = 0;
};

class StationLinks {
 public:
  // `database` is the station's connection: the traceability connection copies its parameters.
  StationLinks(db::Connection& database, int company);
  ~StationLinks();
  StationLinks(const StationLinks&) = delete;
  StationLinks& operator=(const StationLinks&) = delete;

  // Opens the traceability connection and client when the integration is registered; throws
  // when its address has no numeric port.
  void StartTraceability(bool registered);
  bool TraceabilityEnabled() const { return client_ != nullptr; }
  db::Connection& TraceabilityConnection() { return traceabilityDb_; }

  // Failures reach the call log only; the weighing goes on.
  void SendWeight(const WeightMessage& m);
  void SendCancel(const WeightMessage& m);

  // The workstation whose printers label the halves, and its slaughter day.
  struct Workstation {
    std::string terminal, printer1, printer2;
    db::Date day;
  };
  void SetWorkstation(Workstation w) { workstation_ = std::move(w); }

  // Label printing of a recorded half, in the mode the company parameters choose.
  void ConfigurePrinters(const CompanyParameters& company);
  void PrintLabels(const CompanyParameters& company, int64_t carcaca, const std::string& banda, const std::string& cracha);
  void PrintBadgeLabels(const std::string& cracha, const std::string& banda);
  labels::CarcassLabelPrinter& LabelPrinter() { return labelPrinter_; }

 private:
  void Identify(const WeightMessage& m);
  void Send(const WeightMessage& m, bool weight);  // the weight, or its cancel

  db::Connection& database_;
  int company_;
  db::Connection traceabilityDb_{"DBEcotrace"};
  std::unique_ptr<traceability::IntegrationCredentials> credentials_;
  std::unique_ptr<traceability::EcoTraceClient> client_;
  labels::CarcassLabelPrinter labelPrinter_;
  Workstation workstation_;
};

}  // namespace station
