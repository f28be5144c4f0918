/*
 * Loads the queue, weighed halves, lot, factors and tare through the store, keeps the latest of
 * each and hands the tables to the view. Refresh is the main path: it replaces the queue first,
 * because the lot, the minimum weight and the factors are all chosen from its next half, or from
 * the selected weighed half when the queue is empty. An error met on the way is thrown after the
 * earlier parts have been replaced and shown, so a failed refresh can leave new and old parts side
 * by side.
 */
#include "station/ScreenState.h"

#include <algorithm>
#include <tuple>

#include "platform/text/Text.h"

namespace station {

namespace {

// What factors and tare were read for, comparable: the purchase agent and the species group.
std::pair<int64_t, std::string> KeyOf(const std::pair<int64_t, db::Value>& source) {
  return {source.first, source.second.IsNull() ? "-" : source.second.AsString()};
}

}  // namespace

void ScreenState::SetStation(int company, const db::Date& day, double companyTara) {
  company_ = company;
  day_ = day;
  companyTara_ = companyTara;
}

// Clearing the key makes the next LoadFactorsAndTara read the active factors, whatever half is
// next.
void ScreenState::LoadAllFactors() {
  factors_ = store_.LoadFactors(header_ ? header_->accessorEntity : 0);
  factorsOf_.reset();
}

std::pair<int64_t, db::Value> ScreenState::FactorsSource() const {
  const WeighedHalf* weighed = SelectedWeighed();
  return {header_ ? header_->accessorEntity : 0, queue_.Next() ? queue_.Next()->speciesGroup
                                                 : weighed     ? weighed->speciesGroup
                                                               : db::Value()};
}

// An empty factorsOf_ equals no key, so ForgetFactors forces a read here.
void ScreenState::LoadFactorsAndTara() {
  const auto source = FactorsSource();
  if (factorsOf_ == KeyOf(source)) return;
  try {
    factors_ = store_.LoadActiveFactors(source.first).value_or(WeighingFactors{});
  } catch (const db::ConnectionLost&) {
    // Only a lost connection leaves this step, since the controller must start its reconnection;
    // other failures give empty factors.
    throw;
  } catch (const std::exception&) {
    factors_ = WeighingFactors{};
  }
  tara_ = store_.SpeciesGroupTara(source.second, company_).value_or(companyTara_);
  // Set last: if the tare read throws, the next call for the same source reads both again.
  factorsOf_ = KeyOf(source);
}

const WeighedHalf* ScreenState::SelectedWeighed() const {
  if (weighed_.rows.empty()) return nullptr;
  // The selection is clamped because the list may have shrunk: row 5 of 3 rows gives index 2.
  return &weighed_.rows[std::min(static_cast<size_t>(selectedWeighed_), weighed_.rows.size() - 1)];
}

std::optional<int64_t> ScreenState::LotOfQueue() const {
  if (const QueuedHalf* next = queue_.Next()) return next->lote;
  if (const WeighedHalf* weighed = SelectedWeighed()) return weighed->lote.AsInteger();
  return std::nullopt;
}

void ScreenState::Refresh(const RefreshParts& parts) {
  RefreshRequest request{.queueRows = queueRows_, .weighedRows = weighedRows_, .parts = parts};
  request.lote = shownLot_;
  if (parts.factors) request.factorsOf = FactorsSource();
  Refreshed r = store_.LoadRefresh(day_, company_, request);
  queue_ = std::move(r.queue);
  // Each queue load gets a higher number; the controller hands it to the recorder to tell which
  // read a weight was bound from.
  queue_.read = ++queueReads_;
  view_.ShowQueue(queue_.table);
  // The lot read along was chosen before the new queue was known, so it is used only when the
  // queue is still on it.
  if (const auto lot = LotOfQueue(); lot && request.lote && *lot == *shownLot_) {
    if (parts.summaries)
      ShowLot(std::move(r.lot), *lot);
    else
      ShowLotHeader(std::move(r.lot), *lot);
  } else if (lot) {
    ShowLot(*lot);  // the queue moved on to another lot
  }
  if (parts.openLots) {
    if (r.openLotsError) std::rethrow_exception(r.openLotsError);
    TakeOpenLots(std::move(r.openLots));
  }
  if (parts.weighed) {
    if (r.weighedError) std::rethrow_exception(r.weighedError);
    TakeWeighed(std::move(r.weighed));
  }
  if (!parts.factors) return;
  // Read again, as for a new lot; those read along apply unless the queue moved on meanwhile.
  factorsOf_.reset();
  // The source is worked out again from the new queue and header. When it matches and the tare was
  // read, the key is set and the call below returns at once; otherwise that call reads both.
  if (KeyOf(FactorsSource()) == KeyOf(request.factorsOf) && !r.taraError) {
    factors_ = r.factorsError ? WeighingFactors{} : r.activeFactors.value_or(WeighingFactors{});
    tara_ = r.tara.value_or(companyTara_);
    factorsOf_ = KeyOf(request.factorsOf);
  }
  LoadFactorsAndTara();
}

void ScreenState::TakeOpenLots(std::vector<OpenLot> lots) {
  openLots_ = std::move(lots);
  const WeighedHalf* weighed = SelectedWeighed();
  if (queue_.Next()) {
    minimumWeight_ = queue_.Next()->minimumWeight;
  } else {
    view_.ShowStatus(text::Translate("StationController", "Classificação não encontrada!"), true);
    view_.PaintNow();
    if (weighed) minimumWeight_ = weighed->minimumWeight;
  }
  // With neither a next half nor a weighed one, the previous minimum goes through the default
  // rule.
  minimumWeight_ = MinimumWeightOrDefault(minimumWeight_);
}

void ScreenState::ReadMoreQueue() {
  if (!QueueMayContinue()) return;
  queueRows_ += kQueueRowsRead;
  queue_ = store_.LoadQueue(day_, company_, queueRows_);
  queue_.read = ++queueReads_;
  view_.ShowQueue(queue_.table);
}

// A full read may have more behind it: 100 rows for 100 asked continues, 99 ends.
bool ScreenState::QueueMayContinue() const { return queue_.table.RecordCount() >= queueRows_; }

void ScreenState::ReadMoreWeighed() {
  if (!WeighedMayContinue()) return;
  weighedRows_ += kWeighedRowsRead;
  // ReloadWeighed puts the selection back on the first row, so it is saved across the call.
  const int selected = selectedWeighed_;
  ReloadWeighed();
  selectedWeighed_ = selected;  // the operator's row is still where it was
}

bool ScreenState::WeighedMayContinue() const { return weighed_.table.RecordCount() >= weighedRows_; }

void ScreenState::ShowLot(int64_t lote) { ShowLot(store_.LoadLot(lote, day_), lote); }

void ScreenState::ShowLot(LotShown shown, int64_t lote) {
  view_.ShowSummary(shown.summary);
  ShowLotHeader(std::move(shown), lote);
}

void ScreenState::ShowLotHeader(LotShown shown, int64_t lote) {
  // Thrown before header_ and shownLot_ change, so both still describe the previous lot.
  if (shown.headerError) std::rethrow_exception(shown.headerError);
  header_ = std::move(shown.header);
  shownLot_ = lote;
  // The half about to be weighed counts its animal as begun, unless its other half already did.
  const QueuedHalf* next = queue_.Next();
  // With 4 of 20 animals begun, a next half without a carcass shows "5 / 20"; one whose carcass
  // exists shows "4 / 20".
  const bool onTheScale = next && next->lote == lote && next->carcaca == 0;
  view_.ShowLotHeader(header_->table,
                      std::to_string(header_->animalsBegun + (onTheScale ? 1 : 0)) + " / " + std::to_string(header_->animals));
}

void ScreenState::ReloadWeighed() { TakeWeighed(store_.LoadWeighed(day_, company_, weighedRows_)); }

void ScreenState::TakeWeighed(WeighedHalves weighed) {
  weighed_ = std::move(weighed);
  selectedWeighed_ = 0;
  view_.ShowWeighed(weighed_.table);
}

void ScreenState::ReloadQueueAndWeighed() {
  Refresh({.weighed = true});
  ShowHighlight();
}

void ScreenState::SelectWeighedRow(int row) {
  // Kept even while the queue has halves: the row supplies the lot and species group once the
  // queue runs empty.
  selectedWeighed_ = row;
  const WeighedHalf* weighed = SelectedWeighed();
  if (!weighed || weighed->lote.IsNull() || queue_.Next()) return;
  ShowLot(weighed->lote.AsInteger());
}

// Searches the open lots last taken by a refresh and returns a copy, which stays valid when the
// next one replaces the list.
std::optional<OpenLot> ScreenState::OpenLotOf(int64_t lote) const {
  const auto open = std::ranges::find(openLots_, lote, &OpenLot::id);
  if (open == openLots_.end()) return std::nullopt;
  return *open;
}

}  // namespace station
