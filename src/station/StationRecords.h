#pragma once
// The station's records: what the store reads and the screen, the recorder and the rules work on.
// Plain data, no connection and no view; a table the grids show travels as the data set it was
// read into.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Value.h"

namespace station {

// Which lot summary panels are shown; `filling` names the panel that takes the remaining width.
struct SummaryPanels {
  bool classification = false, species = false, nomenclature = false, typing = false, sex = false;
  std::string filling;
  bool sexFixedWidth = false;  // the sex panel keeps 370 pixels when another panel fills
};

// The tables of one lot's summary and of the day, as the grids show them.
struct LotSummary {
  std::string title;
  db::DataSet totals, byTyping, byClass, averages, averagesBySex, byNomenclature, dayTotals;
};

// One half of an animal: the slaughter record and "A" or "B".
struct HalfKey {
  int64_t slaughterRecord = 0;
  std::string banda;
  bool operator==(const HalfKey&) const = default;
};

// The company's weighing parameters (orvex_pec.parametros).
struct CompanyParameters {
  int finalClassificationMode = 0;        // modo_classificacao_final: 0 classified before the slaughter
  double tara = 0;                        // tara_pesagem_carcaca, when the species group has none
  bool priceDiscount = false;             // utiliza_desconto_default_preco
  db::Value priceDiscountPercent;         // perc_desconto_acerto_preco, recorded with the carcass as it is
  bool labelWithoutTraceability = false;  // etq_abate_sem_rastreabilidade
  bool traceabilityLabelHere = false;     // local_imp_etq_rastreabilidade
  int simultaneousLabels = 0;             // utiliza_etiquetas_simultaneas
  double singleLabelLayout = 0;           // id_layout_etq_abate
  std::string singleLabelPort;            // porta_impressao_etq_abate
  db::Value classificationLayout;         // layout_etiqueta_classificacao (null: none chosen)
  bool classificationLayoutActive = false;
  // Pieces each label printer prints: hind quarter, flank, fore quarter.
  std::array<bool, 3> printer1Pieces{}, printer2Pieces{};
  bool showByClass = false, showBySpecies = false, showByNomenclature = false, showByTyping = false, showBySex = false;

  // The two ways a recorded half is labelled: one label on the slaughter printer, or the
  // classification labels on the workstation's two printers at once.
  bool SingleLabel() const;
  bool SimultaneousLabels() const;
  SummaryPanels Panels() const;
};

// The next halves to weigh, oldest classification first.
struct QueuedHalf {
  int64_t slaughterRecord = 0;
  int64_t lote = 0;
  int64_t slaughterSequence = 0;
  std::string banda;    // "A" or "B"
  int64_t carcaca = 0;  // the animal's carcass row, 0 before its first half
  db::Value species, age, carcassTyping, storeAddress, quality, cattleTyping, speciesGroup;
  std::string sex, badge;
  std::string owner, typing;  // as the carcass's tag reads: the lot's owner, the cattle typing
  double minimumWeight = 0;
};

struct Queue {
  db::DataSet table;
  std::vector<QueuedHalf> halves;  // the rows read, in the queue's order
  uint64_t read = 0;               // which read of the queue it is, counted by the screen
  const QueuedHalf* Next() const { return halves.empty() ? nullptr : &halves.front(); }
};

struct WeighedHalf {
  db::Value lote, speciesGroup;
  double minimumWeight = 0;
};

// The day's weighed halves of the company, most recent first.
struct WeighedHalves {
  db::DataSet table;
  std::vector<WeighedHalf> rows;
};

struct OpenLot {
  int64_t id = 0;
  std::string traceabilityLot;  // the lot as the traceability service knows it
};

struct LotHeader {
  db::DataSet table;
  int64_t accessorEntity = 0;  // the purchase agent whose weighing factors apply
  int64_t animalsBegun = 0;    // the lot's carcass rows: animals with a half weighed
  int64_t animals = 0;
};

// A carcass row as the recording writes it (both halves' columns).
struct CarcassRow {
  int64_t id = 0;
  db::Value lotPlaceA, lotPlaceB, weightA, weightB, factorA, factorB;
  db::Value classification, quality, cattleTyping, carcassTyping, lote, species, printed, storeCode, storeAddress, tara, terminalName,
      discountPercent, breed, age, slaughterDestination, slaughterOccurrence, storeAddressB, qualityB, cattleTypingB, difWeighingPlace;
  double total = 0;  // both halves
};

// What makes a recording known later: a token made when the scale confirmed the weight.
struct WeighingToken {
  std::string token;
  double weight = 0;
  std::string terminal;
  int company = 0;  // the terminal's
};

// A half after a lost connection, as the server has it.
struct HalfState {
  std::optional<int64_t> recordedAs;               // the carcass row our token's recording wrote: it happened
  int64_t animalCarcass = 0;                       // the animal's carcass row now (0: none yet)
  std::optional<int64_t> halfCarcass;              // the carcass row holding the half, when it is weighed
  std::optional<int64_t> slaughterSequence, lote;  // the animal's now (none: it is gone)
};

// The most recent weighing of the company's day, for the reversal.
struct LastWeighing {
  std::string traceabilityLot;  // the half's own lot: purchase order "-" lot sequence
  std::string banda;
  int64_t carcaca = 0;
  bool bothHalves = false;
  double weight = 0, totalWeight = 0;
  db::Value species;
  int64_t slaughterSequence = 0;
  std::string time;  // of the weighing, "hh:mm:ss"
};

}  // namespace station
