#include "station/Recorder.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/config/Settings.h"
#include "platform/text/Text.h"
#include "station/CarcassRows.h"
#include "station/NumberFormat.h"
#include "station/WeighingCore.h"

namespace station {

namespace {

constexpr size_t kTextsPerScaleLog = 50;
constexpr size_t kTextsKept = 1000;
// Weights the station's journal keeps while the database is away before reading stops (a restart
// or a fail-over takes seconds; the line passes a half every five).
constexpr size_t kJournalLimit = 200;
// Recordings checked after a reconnect: those of the last minutes, at most this many.
constexpr std::chrono::minutes kRecentWindow{10};
constexpr size_t kMostRecentChecked = 1000;

bool Holds(const BoundWeight& weight, const QueuedHalf& half) {
  return weight.half.slaughterRecord == half.slaughterRecord && weight.half.banda == half.banda;
}

}  // namespace

Recorder::Recorder(StationStore& store) : store_(store) {
  const config::Settings& settings = config::Settings::Instance();
  journalLimit_ = static_cast<size_t>(settings.Number("station/journal_limit", kJournalLimit, 1, 100000));
  recentWindow_ = settings.Milliseconds("station/recent_check_ms", kRecentWindow, std::chrono::hours(24));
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
  const auto half = std::ranges::find_if(queue.halves, [this](const QueuedHalf& h) {
    return std::ranges::none_of(Kept(), [&h](const BoundWeight& w) { return Holds(w, h); });
  });
  return half == queue.halves.end() ? nullptr : &*half;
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
          store_.RecordHalf(row, isNew, half.carcaca, half.banda, half.slaughterRecord, {weight.token, weight.weight, station_.terminal},
                            report, log, station_.day)};
}

CommittedHalf Recorder::CommitAfterLoss(BoundWeight& weight, const std::optional<OpenLot>& lot) {
  // Whether our commit happened is told by our token alone: the half may since have been weighed
  // by another station, or reversed, and neither makes it ours.
  const QueuedHalf& half = weight.half;
  const HalfState state = store_.LoadHalfState(weight.token, half.slaughterRecord, half.banda);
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
  // Its scale log went with the commit only when the answer arrived: written here, and the link
  // is known.
  if (!weight.scaleLog.empty()) store_.InsertScaleLog(weight.scaleLog, carcaca, 1);
  CommittedHalf done{carcaca, false, {}};
  done.store.linkedOnDay = true;
  return done;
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

void Recorder::OpenJournal() {
  journal_.reset();
  journal_ = std::make_unique<WeightJournal>(WeightJournal::FileFor(station_.company, station_.terminal));
}

const std::vector<BoundWeight>& Recorder::Kept() const {
  static const std::vector<BoundWeight> kNone;
  return journal_ ? journal_->Kept() : kNone;
}

void Recorder::Keep(const BoundWeight& weight) {
  if (!journal_) throw std::runtime_error("no journal");
  journal_->Keep(weight);
  scaleTexts_.clear();
}

void Recorder::Remember(const BoundWeight& weight) {
  const auto now = std::chrono::steady_clock::now();
  while (!recent_.empty() && (now - recent_.front().at > recentWindow_ || recent_.size() >= kMostRecentChecked)) recent_.pop_front();
  recent_.push_back({weight, now});
}

std::vector<BoundWeight> Recorder::LostSinceReconnect() {
  const uint64_t reconnects = store_.Connection().Reconnects();
  if (reconnects == reconnectsSeen_) return {};
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(recent_, [&](const RecentRecording& r) { return now - r.at > recentWindow_; });
  std::vector<std::string> tokens;
  for (const RecentRecording& r : recent_) tokens.push_back(r.weight.token);
  const std::vector<std::string> missing = store_.MissingTokens(tokens);
  reconnectsSeen_ = reconnects;
  std::vector<BoundWeight> lost;
  const auto isMissing = [&missing](const RecentRecording& r) { return std::ranges::find(missing, r.weight.token) != missing.end(); };
  for (const RecentRecording& r : recent_)
    if (isMissing(r)) lost.push_back(r.weight);
  std::erase_if(recent_, isMissing);
  return lost;
}

Reversal Recorder::ReverseLast() {
  const std::optional<LastWeighing> last = store_.LoadLastWeighing(station_.day, station_.company);
  if (!last) {
    return {text::Translate(
        "StationController",
        "Atenção! Não foi possível localizar pesagens realizadas por esta Estação de Trabalho ou não foi realizada nenhuma pesagem.")};
  }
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

std::string Recorder::Describe(const BoundWeight& weight) {
  return text::FillArgs(text::Translate("StationController", "sequência %1 banda %2 (%3 kg)"),
                        {std::to_string(weight.half.slaughterSequence), weight.half.banda, FormatNumber(weight.weight, "0.0")});
}

}  // namespace station
