#include "station/Recorder.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/config/Settings.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Text.h"
#include "station/CarcassRows.h"
#include "station/WeighingCore.h"

namespace station {

namespace {

constexpr size_t kTextsPerScaleLog = 50;
constexpr size_t kTextsKept = 1000;
// Weights the station's journal keeps while the database is away before reading stops (a restart
// or a fail-over takes seconds; the line passes a half every five).
constexpr size_t kJournalLimit = 200;
HalfKey KeyOf(const QueuedHalf& half) { return {half.slaughterRecord, half.banda}; }

}  // namespace

Recorder::Recorder(StationStore& store) : store_(store) {
  const config::Settings& settings = config::Settings::Instance();
  journalLimit_ = static_cast<size_t>(settings.Number("station/journal_limit", kJournalLimit, 1, 100000));
}

void Recorder::KeepScaleText(const std::string& text) {
  // A station reading all day without recording would grow the history without end; the scale
  // log keeps the newest texts only, so older ones can go.
  if (scaleTexts_.size() >= kTextsKept) scaleTexts_.erase(scaleTexts_.begin(), scaleTexts_.begin() + kTextsKept / 2);
  scaleTexts_.push_back(text);
}

std::optional<std::string> Recorder::ScaleLogText() const {
  std::string text;
  size_t count = 0;
  for (auto it = scaleTexts_.rbegin(); it != scaleTexts_.rend() && count < kTextsPerScaleLog; ++it, ++count)
    text += (count ? "\r\n" : "") + *it;
  if (count == 0) return std::nullopt;
  return text;
}

const QueuedHalf* Recorder::FirstFreeHalf(const Queue& queue) const {
  // The halves offered for naming list the ones set aside first; the first of the others is next.
  const std::vector<const QueuedHalf*> free = HalvesToName(queue, 1 + HalvesSetAside().size());
  const auto half = std::ranges::find_if(free, [this](const QueuedHalf* h) { return !IsSetAside(*h); });
  return half == free.end() ? nullptr : *half;
}

std::vector<const QueuedHalf*> Recorder::HalvesToName(const Queue& queue, size_t most) const {
  const auto taken = [&](const QueuedHalf& h) {
    const HalfKey key = KeyOf(h);
    return std::ranges::any_of(Kept(), [&key](const BoundWeight& w) { return KeyOf(w.half) == key; }) ||
           std::ranges::any_of(committedAfterRead_,
                               [&](const CommittedAfterRead& c) { return c.half == key && c.queueRead >= queue.read; });
  };
  std::vector<const QueuedHalf*> halves;
  for (const QueuedHalf& h : queue.halves)
    if (IsSetAside(h) && !taken(h) && halves.size() < most) halves.push_back(&h);
  for (const QueuedHalf& h : queue.halves)
    if (!IsSetAside(h) && !taken(h) && halves.size() < most) halves.push_back(&h);
  return halves;
}

bool Recorder::IsSetAside(const QueuedHalf& half) const {
  return std::ranges::any_of(HalvesSetAside(), [&half](const SetAsideHalf& s) { return s.half == KeyOf(half); });
}

BoundWeight Recorder::Bind(const QueuedHalf& half, double gross, double weight, double factor, double tara) const {
  return {NewWeighingToken(),
          half,
          gross,
          weight,
          factor,
          tara,
          ScaleLogText().value_or(""),
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count()};
}

CommittedHalf Recorder::Write(const BoundWeight& weight, const std::optional<OpenLot>& lot) {
  try {
    return WriteOnce(weight, lot);
  } catch (const HalfNotLinked&) {
    // Another station recorded the animal's other half since the queue was read, and made its
    // carcass row: this half goes into that row. Weighed there itself, it is refused.
    const HalfState state = store_.LoadHalfState(weight.token, weight.half.slaughterRecord, weight.half.banda);
    if (state.halfCarcass || state.animalCarcass == weight.half.carcaca) throw;
    BoundWeight intoItsRow = weight;
    intoItsRow.half.carcaca = state.animalCarcass;
    return WriteOnce(intoItsRow, lot);
  }
}

CommittedHalf Recorder::WriteOnce(const BoundWeight& weight, const std::optional<OpenLot>& lot) {
  const QueuedHalf& half = weight.half;
  const db::Value lotId = lot ? db::Value(lot->id) : db::Value();
  RecordingStart start = store_.LoadRecordingStart(half.carcaca, lotId, half.carcaca == 0);
  const bool isNew = !start.carcass;
  const NewCarcass fresh{.id = isNew ? (start.newCarcassId ? start.newCarcassId : store_.NextCarcassId()) : 0,
                         .lote = lotId,
                         .terminal = station_.terminal,
                         .tara = weight.tara};
  CarcassRow row = CarcassRowWithHalf(std::move(start.carcass), fresh, half, weight.weight, weight.factor, start.halvesWeighedInLot);

  const CompanyParameters& company = station_.parameters;
  const double classified = TotalForClass(row.total, company.priceDiscount, company.priceDiscountPercent.AsFloat());
  const std::optional<db::Value> weightClass = store_.WeightClass(classified, half.species, station_.company);
  if (!weightClass)
    throw RecordingAbandoned(text::Translate("StationController", "Classificação Pesagem não cadastrada para a empresa selecionada."));
  row.classification = *weightClass;
  row.discountPercent = company.priceDiscountPercent;

  if (weight.weight > 0 && weight.weight <= MinimumWeightOrDefault(half.minimumWeight))
    throw std::runtime_error(text::Translate("StationController", "Peso miníno inválido para está espécie!"));

  // The row, the animal's link, the token and the service's message together: nothing is
  // reported that was not recorded, and nothing recorded goes unreported.
  std::optional<TraceabilityReport> report;
  if (station_.reportsTraceability && company.finalClassificationMode == 0)
    report = TraceabilityReport{
        station_.company,
        station_.terminal,
        {lot ? lot->traceabilityLot : "-", half.banda == "A" ? 1 : 2, half.slaughterSequence, station_.day, weight.weight}};
  const std::optional<std::string> log = weight.scaleLog.empty() ? std::nullopt : std::optional(weight.scaleLog);
  return {row.id, isNew,
          store_.RecordHalf(row, isNew, half.carcaca, half.banda, half.slaughterRecord,
                            {weight.token, weight.weight, station_.terminal, station_.company}, report, log, station_.day)};
}

void Recorder::WriteAhead(const BoundWeight& weight) {
  if (!journal_) throw std::runtime_error("no journal");
  journal_->Keep(weight);
  scaleTexts_.clear();
}

CommittedHalf Recorder::CommitAfterLoss(BoundWeight& weight, const std::optional<OpenLot>& lot) {
  // Whether our commit happened is told by our token alone: the half may since have been weighed
  // by another station, or reversed, and neither makes it ours.
  const QueuedHalf& half = weight.half;
  const HalfState state = store_.LoadHalfState(weight.token, half.slaughterRecord, half.banda);
  // The animal is the one the weight was bound to, in its lot and its place in the day.
  if (!state.slaughterSequence || *state.slaughterSequence != half.slaughterSequence || (state.lote && *state.lote != half.lote))
    throw std::runtime_error(
        text::Translate("StationController", "O animal desta pesagem não está mais na sequência e no lote em que foi pesado."));
  if (state.recordedAs) {
    if (state.halfCarcass != state.recordedAs)  // reversed meanwhile by another station
      throw std::runtime_error(text::Translate("StationController", "Atenção! Problemas ao relacionar o peso com a sequencia do abate!"));
    return AlreadyRecorded(weight, *state.recordedAs);
  }
  if (state.halfCarcass) throw db::Error(HalfWeighedElsewhereText());
  weight.half.carcaca = state.animalCarcass;  // a kept weight of its other half may have made the row
  return Write(weight, lot);
}

CommittedHalf Recorder::AlreadyRecorded(const BoundWeight& weight, int64_t carcaca) {
  // Its scale log went with the commit unless the connection went first: written here once.
  if (!weight.scaleLog.empty()) store_.InsertScaleLogOnce(weight.scaleLog, carcaca, 1);
  CommittedHalf done{carcaca, false, {}};
  done.store.linkedOnDay = true;
  return done;
}

void Recorder::Committed(const BoundWeight& weight, const CommittedHalf& recorded, uint64_t queueRead) {
  std::erase_if(committedAfterRead_, [queueRead](const CommittedAfterRead& c) { return c.queueRead < queueRead; });
  committedAfterRead_.push_back({KeyOf(weight.half), queueRead});
  journal_->Committed(weight.token, recorded.carcaca);
}

void Recorder::Labelled(const std::string& token) { journal_->Labelled(token); }

std::vector<CommittedWeight> Recorder::LabelsOwed() const {
  std::vector<CommittedWeight> owed;
  if (journal_)
    for (const CommittedWeight& c : journal_->Committed())
      if (c.labelsOwed) owed.push_back(c);
  return owed;
}

void Recorder::WriteScaleLogFailure(const std::exception_ptr& failure, int64_t carcaca) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    store_.InsertScaleLog(e.what(), carcaca, 1);
  }
}

void Recorder::Unlink(const CommittedHalf& half) {
  // Only a row this recording created goes; an existing row still holds the other half.
  if (half.isNew) store_.DeleteCarcass(half.carcaca);
}

void Recorder::OpenJournal(const std::string& database) {
  journal_.reset();
  auto journal = std::make_unique<WeightJournal>(WeightJournal::FileFor(station_.company, station_.terminal));
  const size_t takenOver = journal->TakeOver(WeightJournal::EarlierFileFor(station_.company, station_.terminal));
  if (takenOver > 0) qCWarning(lcStation) << takenOver << "kept weighings taken over from this user's earlier journal";
  journal->CheckDatabase(database);
  journal->ForgetHalvesOfOtherDays(db::FormatDate(station_.day));
  journal_ = std::move(journal);
  reconnectsSeen_.reset();
}

const std::vector<BoundWeight>& Recorder::Kept() const {
  static const std::vector<BoundWeight> kNone;
  return journal_ ? journal_->Kept() : kNone;
}

const std::vector<SetAsideHalf>& Recorder::HalvesSetAside() const {
  static const std::vector<SetAsideHalf> kNone;
  return journal_ ? journal_->HalvesSetAside() : kNone;
}

void Recorder::SetAsideBefore(const Queue& queue, const QueuedHalf& named, const std::string& reason) {
  std::vector<SetAsideHalf> before;
  for (const QueuedHalf* h : HalvesToName(queue, queue.halves.size())) {
    if (h == &named) break;
    if (!IsSetAside(*h)) before.push_back({KeyOf(*h), h->slaughterSequence});
  }
  if (!before.empty()) journal_->SetAsideHalves(before, db::FormatDate(station_.day), reason);
  journal_->TakeBackHalf(KeyOf(named));
}

std::vector<BoundWeight> Recorder::LostSinceReconnect() {
  if (!journal_) return {};
  const uint64_t reconnects = store_.Connection().Reconnects();
  if (reconnectsSeen_ == reconnects) return {};
  std::vector<std::string> tokens;
  for (const CommittedWeight& c : journal_->Committed()) tokens.push_back(c.weight.token);
  const std::vector<std::string> missing = store_.MissingTokens(tokens);
  reconnectsSeen_ = reconnects;
  std::vector<BoundWeight> lost;
  std::vector<std::string> found;
  for (const CommittedWeight& c : journal_->Committed()) {
    if (std::ranges::find(missing, c.weight.token) == missing.end())
      found.push_back(c.weight.token);
    else
      lost.push_back(c.weight);
  }
  journal_->Confirmed(found);
  for (const BoundWeight& w : lost) {
    journal_->SetAside(w.token, "not in the database after a reconnection");
    std::erase_if(committedAfterRead_, [&w](const CommittedAfterRead& c) { return c.half == KeyOf(w.half); });
  }
  return lost;
}

std::optional<LastWeighing> Recorder::LastWeighed() { return store_.LoadLastWeighing(station_.day, station_.company); }

Reversal Recorder::ReverseLast(const LastWeighing& asked) {
  const std::optional<LastWeighing> last = store_.LoadLastWeighing(station_.day, station_.company);
  if (!last) {
    return {text::Translate(
        "StationController",
        "Atenção! Não foi possível localizar pesagens realizadas por esta Estação de Trabalho ou não foi realizada nenhuma pesagem.")};
  }
  // Another half was weighed while the operator read the question: the one asked about is no
  // longer the last, and undoing the last would undo a half nobody asked about.
  if (last->carcaca != asked.carcaca || last->banda != asked.banda)
    return {text::FillArgs(text::Translate("StationController", "Nada foi estornado: %1 já não é a última pesagem."), {Describe(asked)})};
  const int half = last->banda == "A" ? 1 : 2;
  const int64_t currentAccount = store_.CurrentAccountOfCarcass(last->carcaca);

  // The remaining half's class is known before anything irreversible (the cancel at the service).
  db::Value remainingClass;
  if (last->bothHalves) {
    const std::optional<db::Value> weightClass =
        store_.WeightClass(RemainingAfterReversal(last->totalWeight, last->weight), last->species, station_.company);
    if (!weightClass) return {text::Translate("StationController", "Atenção! Não foi Localizado a Classificação de Pesagem!")};
    remainingClass = *weightClass;
  }

  std::optional<TraceabilityReport> cancel;
  if (station_.reportsTraceability)
    cancel =
        TraceabilityReport{station_.company, station_.terminal, {last->traceabilityLot, half, last->slaughterSequence, station_.day, 0}};
  try {
    store_.ReverseHalf(last->carcaca, half, last->bothHalves, remainingClass, currentAccount, cancel);
  } catch (const db::ConnectionLost& e) {
    // Once more on the new connection, unless the lost commit did happen.
    qCWarning(lcStation).noquote() << "connection lost while reversing:" << QString::fromStdString(e.what());
    if (store_.HalfStillWeighed(last->carcaca, half))
      store_.ReverseHalf(last->carcaca, half, last->bothHalves, remainingClass, currentAccount, cancel);
  }
  return {std::nullopt, cancel.has_value()};
}

std::string Recorder::Describe(const BoundWeight& weight) { return Describe(weight.half, weight.weight); }

std::string Recorder::Name(const QueuedHalf& half) {
  return text::FillArgs(text::Translate("StationController", "sequência %1 banda %2"),
                        {std::to_string(half.slaughterSequence), half.banda});
}

std::string Recorder::Describe(const LastWeighing& weighing) {
  return text::FillArgs(text::Translate("StationController", "sequência %1 banda %2 (%3 kg)"),
                        {std::to_string(weighing.slaughterSequence), weighing.banda, text::FormatNumber(weighing.weight, "0.0")});
}

std::string Recorder::Describe(const QueuedHalf& half, double weight) {
  return text::FillArgs(text::Translate("StationController", "sequência %1 banda %2 (%3 kg)"),
                        {std::to_string(half.slaughterSequence), half.banda, text::FormatNumber(weight, "0.0")});
}

}  // namespace station
