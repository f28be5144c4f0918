#pragma once
// The mapping lists of the traceability operations, built when the module is loaded and
// read-only afterwards. A dataset column " " matches no field: its member is always the default.
#include "traceability/DataSetJson.h"

namespace traceability {

extern const JsonMap kWeightUpdateMap;
extern const JsonMap kResgateWeightUpdateMap;
extern const JsonMap kWeightCancelMap;
extern const JsonMap kBarcodeRequestMap;
extern const JsonMap kSlaughterCorrelationMap;
extern const JsonMap kSlaughterClassificationMap;
extern const JsonMap kScheduleInvoiceMap;
extern const JsonMap kSlaughterScheduleMap;

}  // namespace traceability
