#include "traceability/WeightMessage.h"

#include "platform/json/Json.h"

namespace traceability {
namespace {

// The members both bodies begin with: which half of which animal on which day.
json::Writer& HalfMembers(json::Writer& w, const WeightMessage& m) {
  return w.BeginObject()
      .Key("in_dt_abate")
      .String(db::FormatDate(m.slaughterDate))
      .Key("in_nr_sequencial")
      .Integer(m.slaughterSequence)
      .Key("in_nr_banda")
      .Integer(m.banda);
}

}  // namespace

std::string WeightUpdateJson(const WeightMessage& m) {
  json::Writer w;
  HalfMembers(w, m).Key("in_peso").Real(m.weight).EndObject();
  return w.Text();
}

std::string WeightCancelJson(const WeightMessage& m) {
  json::Writer w;
  HalfMembers(w, m).Key("in_nr_lote_abate").String(m.lot).EndObject();
  return w.Text();
}

}  // namespace traceability
