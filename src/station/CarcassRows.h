#pragma once
// How a recording fills the animal's carcass row: plain rules over the rows read, so they are
// tested without a database.
#include <cstdint>
#include <optional>
#include <string>

#include "station/StationRecords.h"

namespace station {

// What a carcass row starts with when the animal's first half is recorded.
struct NewCarcass {
  int64_t id = 0;
  db::Value lote;  // the open lot, null when the half's lot is not open
  std::string terminal;
  double tara = 0;
};

// The half's weight put into the animal's carcass row: the row as it stands (the other half's
// columns untouched) or, for its first half, a new row made of the half's classification.
// `halvesWeighedInLot`: the lot's halves weighed before this one.
CarcassRow CarcassRowWithHalf(std::optional<CarcassRow> existing, const NewCarcass& fresh, const QueuedHalf& half, double weight,
                              double factor, int64_t halvesWeighedInLot);

}  // namespace station
