#pragma once
// The weight message of one half as the traceability service receives it: a weight update, or
// its cancel when the weighing is reversed. The request bodies are written from the typed
// message member by member, in the service's order.
#include <cstdint>
#include <string>

#include "platform/db/Value.h"

namespace traceability {

struct WeightMessage {
  std::string lot;  // as the service knows it: purchase order "-" lot sequence
  int banda = 1;    // 1 half A, 2 half B
  int64_t slaughterSequence = 0;
  db::Date slaughterDate;
  double weight = 0;  // not sent with a cancel
};

// {"in_dt_abate":"yyyy-mm-dd","in_nr_sequencial":n,"in_nr_banda":n,"in_peso":"0.00"}
std::string WeightUpdateJson(const WeightMessage& m);
// {"in_dt_abate":"yyyy-mm-dd","in_nr_sequencial":n,"in_nr_banda":n,"in_nr_lote_abate":"..."}
std::string WeightCancelJson(const WeightMessage& m);

}  // namespace traceability
