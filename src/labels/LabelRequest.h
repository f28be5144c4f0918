#pragma once
// A label request: what a caller asks the carcass label printer to print. Only the values the
// printing reads are here; the layout query's parameter names they fill are in RequestParameters.
#include <string>

#include "platform/db/Value.h"

namespace db {
class DataSet;
}

namespace labels {

struct LabelRequest {
  double layoutId = 0;
  std::string printerPort;
  std::string fixedQuery;  // replaces the layout's query when not blank
  std::string boxNumber;   // also part of the print file's name
  std::string badge;
  db::Value slaughterDate;
  db::Value companyCode;
  int banda = 0;  // 1 (A) or 2 (B)
  db::Value carcassWeighingId;
  db::Value inputLotId;
  db::Value languageId;
  db::DateTime printedDate;
  db::DateTime productionDate;
  db::DateTime expiryDate;
  double netWeight = 0;
  double grossWeight = 0;
  double boxTare = 0;
  double packagingTare = 0;
  double lotNumber = 0;
  int pieceCount = 0;
  std::string productCode;
  double productSequence = 0;
  double productionLineId = 0;  // when not 0 the company is the line's
  db::Value customerCode;
  std::string factoryBarcode;
  db::Value similarProductCode;
  db::Value similarProductSequence;
  db::Value palletId;
  db::Value hookRackId;
  std::string traceabilityCode;
  db::Value pcpTableId;
  db::Value pcpTableItemId;
  bool internalLabel = false;
  std::string internalLabelBarcode;
  db::DataSet* extraParameters = nullptr;  // open, columns "parametro" and "valor" (template layouts)
  bool registerPrint = false;              // flag the badge's slaughter records as printed
  bool secondCopy = false;                 // the registration marks a second copy
};

}  // namespace labels
