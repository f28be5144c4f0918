#include "station/CarcassRows.h"

namespace station {

CarcassRow CarcassRowWithHalf(std::optional<CarcassRow> existing, const NewCarcass& fresh, const QueuedHalf& half, double weight,
                              double factor, int64_t halvesWeighedInLot) {
  CarcassRow row;
  if (existing) {
    row = std::move(*existing);
  } else {
    row.id = fresh.id;
    row.lote = fresh.lote;
    row.printed = 0;
    row.species = half.species;
    row.age = half.age;
    row.carcassTyping = half.carcassTyping;
    row.terminalName = fresh.terminal;
    row.tara = fresh.tara;
    row.lotPlaceA = row.lotPlaceB = row.weightA = row.weightB = row.factorA = row.factorB = 0;
    row.difWeighingPlace = "B";
  }
  // Half A fills the first of each pair of columns, half B the second; the "sequencia" pair holds
  // the deduction factor the weight was taken with, the "carcaca" pair the half's place in its lot.
  const bool halfA = half.banda == "A";
  (halfA ? row.weightA : row.weightB) = weight;
  (halfA ? row.factorA : row.factorB) = factor;
  (halfA ? row.storeAddress : row.storeAddressB) = half.storeAddress;
  (halfA ? row.quality : row.qualityB) = half.quality;
  (halfA ? row.cattleTyping : row.cattleTypingB) = half.cattleTyping;
  (halfA ? row.lotPlaceA : row.lotPlaceB) = halvesWeighedInLot + 1;
  row.total += weight;
  return row;
}

}  // namespace station
