#include "station/StationController.h"

#include <QString>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

#include "platform/Log.h"
#include "platform/config/Settings.h"
#include "platform/text/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"
#include "session/GlobalRoutines.h"
#include "station/NumberFormat.h"

namespace station {

namespace {

constexpr int kRefreshIntervalMs = 20000;
// After a recording a serial scale's first texts may still be the half just recorded.
constexpr int kTextsSkippedAfterRecording = 5;
constexpr size_t kTextsPerScaleLog = 50;
constexpr size_t kTextsKept = 1000;
constexpr std::chrono::milliseconds kSilenceLimit{2000};
// A lost scale is tried again after a short, growing wait.
constexpr std::chrono::milliseconds kFirstReconnectWait{250};
constexpr std::chrono::milliseconds kLongestReconnectWait{4000};
// The shortest time the scale stands empty between two halves at line pace.
constexpr std::chrono::milliseconds kUnseenEmptyAfter{1000};
// How often a reconnect under way is looked at.
constexpr std::chrono::milliseconds kReconnectLook{100};
// Weights the station's journal keeps while the database is away before reading stops (a restart
// or a fail-over takes seconds; the line passes a half every five).
constexpr size_t kJournalLimit = 200;
// Recordings checked after a reconnect: those of the last minutes, at most this many.
constexpr std::chrono::minutes kRecentWindow{10};
// The backlog is shown in red when its oldest message waits longer than this.
constexpr std::chrono::minutes kLateBacklog{3};

// What factors and tare were read for, comparable: the purchase agent and the species group.
std::pair<int64_t, std::string> KeyOf(const std::pair<int64_t, db::Value>& source) {
  return {source.first, source.second.IsNull() ? "-" : source.second.AsString()};
}

// The recording was abandoned after its own message (the platform's silent abort).
struct Abandoned : std::runtime_error {
  Abandoned() : std::runtime_error("Operation aborted") {}
};

// Restarts the refresh timer when the scope ends, whichever way it ends.
struct RestartTimer {
  QTimer& timer;
  ~RestartTimer() { timer.start(); }
};

}  // namespace

StationController::StationController(StationView& view, db::Connection& database, ScaleLinkFactory makeScaleLink, QObject* parent)
    : QObject(parent), view_(view), store_(database), makeScaleLink_(std::move(makeScaleLink)) {
  refreshTimer_.setInterval(kRefreshIntervalMs);
  connect(&refreshTimer_, &QTimer::timeout, this, ui::Guarded([this] { RefreshQueue(); }));
  silence_.setInterval(config::Settings::Instance().Milliseconds("scale/silence_ms", kSilenceLimit, std::chrono::minutes(1)));
  silence_.setSingleShot(true);
  connect(&silence_, &QTimer::timeout, this,
          ui::Guarded([this] { ScaleLost("no frame for " + std::to_string(silence_.interval()) + " ms"); }));
  reconnect_.setSingleShot(true);
  connect(&reconnect_, &QTimer::timeout, this, ui::Guarded([this] { Reconnect(); }));
  databaseRetry_.setSingleShot(true);
  connect(&databaseRetry_, &QTimer::timeout, this, ui::Guarded([this] { TryDatabase(); }));
  const config::Settings& settings = config::Settings::Instance();
  journalLimit_ = static_cast<size_t>(settings.Number("station/journal_limit", kJournalLimit, 1, 100000));
  sameHalfTolerance_ = settings.Number("scale/same_half_tolerance_kg", sameHalfTolerance_, 0, 1000);
  recentWindow_ = settings.Milliseconds("station/recent_check_ms", kRecentWindow, std::chrono::hours(24));
  unseenEmptyAfter_ = settings.Milliseconds("scale/unseen_empty_ms", kUnseenEmptyAfter, std::chrono::minutes(1));
}

StationController::~StationController() {
  refreshTimer_.stop();
  if (scale_) scale_->Close();
}

// ---------------------------------------------------------------------------------------------
// Opening

void StationController::Open() {
  paused_ = true;
  companyCode_ = store_.CurrentCompany();
  company_ = store_.LoadCompanyParameters(companyCode_);
  if (company_.finalClassificationMode != 0) {
    ui::Current().Message(
        text::Translate("StationController", "Operação não permitida! É necessário informar modo de classificação antes do abate!"),
        ui::Icon::Error, ui::Buttons::Ok);
    view_.Close();
  }
  scaleTexts_.clear();
  try {
    view_.ShowPanels(company_.Panels());
  } catch (const std::exception& e) {
    qCWarning(lcStation) << "summary panels:" << e.what();
  }
  links_ = std::make_unique<StationLinks>(store_.Connection(), companyCode_, [](const std::string& text, ui::Icon icon) {
    ui::Current().Message(text, icon, ui::Buttons::Ok);
  });
  traceabilityRegistered_ = store_.TraceabilityRegistered();
  links_->StartTraceability(traceabilityRegistered_);
  if (TraceabilitySender* sender = links_->Sender())
    connect(sender, &TraceabilitySender::BacklogChanged, this, [this](const OutboxBacklog& backlog) { ShowBacklog(backlog); });
  refreshTimer_.start();
}

void StationController::Show() {
  justRecorded_ = false;
  ShowStatus("");
  terminal_ = text::ToUpper(session::WorkstationName());
  day_ = store_.ServerDate();
  stationPort_ = store_.LoadStationPort(companyCode_, terminal_);
  if (!stationPort_)
    ShowStatus(
        text::FillArgs(text::Translate("StationController", "Parâmetros do Terminal não encontrado para esssa estação (%1) e Empresa (%2)"),
                       {terminal_, std::to_string(companyCode_)}),
        true);
  peripherals_ = peripherals::LoadStationParameters(store_.Connection(), companyCode_, terminal_);
  if (peripherals_.scaleRoutine != "G")
    ShowStatus(text::Translate("StationController", "É Necessário parametrizar a estação de trabalho como balança genérica"), true);
  else
    parser_.SetLayout(peripherals_.frame);
  scale_ = makeScaleLink_(peripherals_, stationPort_.value_or(serial::SerialSettings{}));
  connect(scale_.get(), &peripherals::ScaleLink::Lost, this,
          [this](const std::string& reason) { ui::Guarded([this, &reason] { ScaleLost(reason); })(); });
  connect(scale_.get(), &peripherals::ScaleLink::Received, this,
          [this](const std::string& characters) { ui::Guarded([this, &characters] { TakeCharacters(characters); })(); });
  ReloadQueue();
  factors_ = store_.LoadFactors(header_ ? header_->accessorEntity : 0);
  factorsOf_.reset();
  ReloadWeighed();
  links_->SetWorkstation({terminal_, peripherals_.labelPrinter1, peripherals_.labelPrinter2, day_});
  if (company_.SimultaneousLabels()) links_->ConfigurePrinters(company_);
  OpenJournal();
}

void StationController::OpenJournal() {
  try {
    journal_ = std::make_unique<WeightJournal>(WeightJournal::FileFor(companyCode_, terminal_));
  } catch (const std::exception& e) {
    // The station still records what the database takes at once; a weight it cannot commit stops
    // the line instead of being kept.
    qCCritical(lcStation) << "weighing journal not available:" << e.what();
    ShowStatus(text::Translate("StationController", "Atenção! O diário de pesagens da estação não pôde ser aberto."), true);
    return;
  }
  const size_t left = journal_->Count();
  if (left == 0) return;
  // A station closed, killed or crashed with weights kept: they go first, before any reading.
  qCWarning(lcStation) << left << "weighings kept by an earlier session; recording them";
  const size_t recorded = RecordKeptWeighings();
  if (recorded > 0 && journal_->Count() == 0)
    ShowStatus(text::Translate("StationController", "Pesagens guardadas de uma sessão anterior gravadas: %n", nullptr, recorded));
  ReloadQueue();
  ReloadWeighed();
}

void StationController::OpenScale(bool again) {
  if (!scale_) return;
  // Opened again (after a half) a scale that does not answer is shown as lost and retried, with no
  // message to answer: the operator was told at the start.
  if (again ? scale_->Reopen() : scale_->Open()) {
    silence_.start();
    return;
  }
  qCWarning(lcScale).noquote() << "scale not opened:" << scale_->Describe().c_str();
  ScaleLost("not opened");
}

// ---------------------------------------------------------------------------------------------
// Reading

void StationController::ToggleReading() {
  ShowStatus("");
  if (reading_)
    StopReading();
  else
    StartReading();
}

void StationController::StartReading() {
  if (WeighingsKept() > 0) {
    if (databaseAway_ && WeighingsKept() >= journalLimit_) return StopWithAlarm(JournalFullText());
    if (!databaseAway_) {
      RecordKeptWeighings();
      if (!databaseAway_ && WeighingsKept() > 0) return;  // stopped on a weight it could not record
    }
  }
  paused_ = false;
  reading_ = true;
  reconnectWait_ = kFirstReconnectWait;
  ReloadQueue();
  factorsOf_.reset();
  LoadFactorsAndTara();
  view_.ShowReading(true);
  OpenScale();
  lastFrameAt_ = std::chrono::steady_clock::now();  // a half hanging now waits for the empty scale
}

void StationController::StopReading() {
  silence_.stop();
  reconnect_.stop();
  scaleLost_ = false;
  if (scale_) scale_->Close();
  core_.Disarm();
  paused_ = true;
  reading_ = false;
  view_.ShowReading(false);
}

void StationController::ScaleLost(const std::string& reason) {
  if (!reading_) return;
  if (!scaleLost_) {
    scaleLost_ = true;
    core_.EmptyMayGoUnseen();
    qCWarning(lcScale).noquote() << "scale lost:" << QString::fromStdString(reason);
    ShowStatus(text::Translate("StationController", "Balança desconectada…"), true);
    // Never a stale weight as if it were live.
    view_.ShowWeight("----.-", "-" + FormatNumber(tara_, "0.0"));
    view_.ShowWeightColour(WeightColour::NotCurrent);
    view_.PaintNow();
  }
  ScheduleReconnect();
}

void StationController::ScheduleReconnect() {
  if (reconnect_.isActive()) return;
  reconnect_.start(reconnectWait_);
  reconnectWait_ = std::min(reconnectWait_ * 2, kLongestReconnectWait);
}

void StationController::Reconnect() {
  if (!reading_ || !scale_) return;
  // Connected is not yet back: the scale is back when its frames are.
  if (scale_->Reopen())
    silence_.start();
  else
    ScheduleReconnect();
}

void StationController::TakeCharacters(const std::string& characters) {
  if (reading_) silence_.start();
  if (scaleLost_) {
    scaleLost_ = false;
    reconnect_.stop();
    reconnectWait_ = kFirstReconnectWait;
    qCInfo(lcScale) << "scale back";
    ShowStatus("");
  }
  // Every complete frame is taken, not one per arrival: frames that arrive together are not left
  // waiting in the parser until the scale sends again.
  for (std::string text = parser_.NextFrame(characters); !text.empty(); text = parser_.NextFrame({})) {
    if (text::IsBlank(text) || paused_) continue;
    ++textsReceived_;
    if (textsToSkip_ > 0) {
      --textsToSkip_;
      continue;
    }
    TakeText(text);
  }
}

void StationController::TakeText(const std::string& text) {
  qCDebug(lcScale).noquote() << "scale text" << QString::fromStdString(text).toHtmlEscaped();
  KeepText(text);
  ProcessText(text);
  view_.PaintNow();
}

void StationController::KeepText(const std::string& text) {
  // A station reading all day without recording would grow the history without end; the scale
  // log keeps the newest texts only, so older ones can go.
  if (scaleTexts_.size() >= kTextsKept) scaleTexts_.erase(scaleTexts_.begin(), scaleTexts_.begin() + kTextsKept / 2);
  scaleTexts_.push_back(text);
}

void StationController::ProcessText(const std::string& text) {
  try {
    if (const int wait = peripherals::BoundedWaitMs(peripherals_.waitMs); wait > 0) QThread::msleep(static_cast<unsigned long>(wait));
    parser_.Parse(text);
    if (!parser_.Parsed()) return;
    const QueuedHalf* next = queue_.Next();
    const WeighingRules rules{tara_,
                              minimumWeight_,
                              factors_,
                              next ? next->sexo : std::string(),
                              peripherals_.frame.decimals,
                              peripherals_.weighingInterval,
                              sameHalfTolerance_};
    const ScaleReading reading{static_cast<double>(parser_.Weight()), parser_.IsStable()};
    // Frames not seen for longer than an empty scale lasts (a slow recording, the frames discarded
    // after it, a reconnection, a stalled screen): the empty scale may have gone by unseen.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFrameAt_ > unseenEmptyAfter_) core_.EmptyMayGoUnseen();
    lastFrameAt_ = now;
    WeighingStep step = core_.Take(reading, rules);
    view_.ShowWeight(step.netText, step.taraText);
    view_.ShowWeightColour(step.colour);
    if (step.status) ShowStatus(*step.status);
    view_.PaintNow();
    if (step.askNewHalf) {
      const bool newHalf = IsNewHalf(step.weight);
      lastFrameAt_ = std::chrono::steady_clock::now();  // the answer's time is no gap in the frames
      if (newHalf) {
        core_.Arm();
        step = core_.Take(reading, rules);
      }
    }
    if (step.record) RecordStableWeight(reading.gross, step.weight, step.factor);
  } catch (const std::exception& e) {
    ui::Current().Message(text::Translate("StationController", "Erro na Rotina de Pesagem Genérica. Erro:") + std::string(e.what()),
                          ui::Icon::Error, ui::Buttons::Ok);
  }
}

bool StationController::IsNewHalf(double weight) {
  // Never a silent choice: the scale came back near the weight just recorded, and only the
  // operator can see whether that half still hangs there.
  const QueuedHalf* next = queue_.Next();
  const std::string half = next ? text::FillArgs(text::Translate("StationController", "sequência %1 banda %2"),
                                                 {std::to_string(next->sequenciaAbate), next->banda})
                                : std::string("-");
  const bool wasPaused = paused_;
  paused_ = true;  // no scale text is handled while the operator answers
  const ui::Answer answer = ui::Current().Confirm(
      text::FillArgs(text::Translate("StationController",
                                     "A balança voltou sem passar vazia e mostra %1 kg, perto da última banda gravada. É a próxima "
                                     "banda da fila (%2)? Responda Não se ainda for a banda gravada."),
                     {FormatNumber(weight, "0.0"), half}));
  paused_ = wasPaused;
  return answer == ui::Answer::Yes;
}

void StationController::RecordStableWeight(double gross, double weight, double factor) {
  if (!databaseAway_) {
    try {
      if (ReadQueueBeforeRecording() && !CheckRecentAfterReconnect(weight)) return;
    } catch (const db::ConnectionLost& e) {
      DatabaseLost(e.what());
    }
  }
  std::optional<BoundWeight> bound = Bind(gross, weight, factor);
  if (!bound) return;
  // Kept weights go first: the new one joins them.
  if (databaseAway_ || WeighingsKept() > 0) {
    Keep(*bound);
    if (!databaseAway_) RecordKeptWeighings();
    return;
  }
  paused_ = true;
  Record(std::move(*bound));
  paused_ = !reading_;  // a failed recording stopped the reading and keeps it stopped
}

bool StationController::ReadQueueBeforeRecording() {
  try {
    // The lot's summaries are left to the refresh that follows the recording.
    RefreshScreen({.openLots = true, .summaries = false});
    LoadFactorsAndTara();
    return true;
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Queue, factors and tare

std::pair<int64_t, db::Value> StationController::FactorsSource() const {
  const WeighedHalf* weighed = SelectedWeighed();
  return {header_ ? header_->accessorEntity : 0, queue_.Next() ? queue_.Next()->grupoEspecie
                                                 : weighed     ? weighed->grupoEspecie
                                                               : db::Value()};
}

void StationController::LoadFactorsAndTara() {
  const auto source = FactorsSource();
  if (factorsOf_ == KeyOf(source)) return;
  try {
    factors_ = store_.LoadActiveFactors(source.first).value_or(WeighingFactors{});
  } catch (const db::ConnectionLost&) {
    throw;
  } catch (const std::exception&) {
    factors_ = WeighingFactors{};
  }
  tara_ = store_.SpeciesGroupTara(source.second, companyCode_).value_or(company_.tara);
  factorsOf_ = KeyOf(source);
}

const WeighedHalf* StationController::SelectedWeighed() const {
  if (weighed_.rows.empty()) return nullptr;
  return &weighed_.rows[std::min(static_cast<size_t>(selectedWeighed_), weighed_.rows.size() - 1)];
}

std::optional<std::pair<int64_t, bool>> StationController::LotOfQueue() const {
  if (queue_.Next()) return std::pair{queue_.Next()->lote, true};
  if (const WeighedHalf* weighed = SelectedWeighed()) return std::pair{weighed->lote.AsInteger(), false};
  return std::nullopt;
}

void StationController::RefreshScreen(const RefreshParts& parts) {
  RefreshRequest request{.queueRows = queueRows_, .weighedRows = weighedRows_, .parts = parts};
  if (shownLot_) std::tie(request.lote, request.weighingInProgress) = *shownLot_;
  if (parts.factors) request.factorsOf = FactorsSource();
  Refreshed r = store_.LoadRefresh(day_, companyCode_, request);
  queue_ = std::move(r.queue);
  view_.ShowQueue(queue_.table);
  if (const auto lot = LotOfQueue(); lot && request.lote && *lot == *shownLot_) {
    if (parts.summaries)
      ShowLot(std::move(r.lot), *lot);
    else
      ShowLotHeader(std::move(r.lot), *lot);
  } else if (lot) {
    ShowLot(lot->first, lot->second);  // the queue moved on to another lot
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
  if (KeyOf(FactorsSource()) == KeyOf(request.factorsOf) && !r.taraError) {
    factors_ = r.factorsError ? WeighingFactors{} : r.activeFactors.value_or(WeighingFactors{});
    tara_ = r.tara.value_or(company_.tara);
    factorsOf_ = KeyOf(request.factorsOf);
  }
  LoadFactorsAndTara();
}

void StationController::ReloadQueue() { RefreshScreen({.openLots = true}); }

void StationController::TakeOpenLots(std::vector<OpenLot> lots) {
  openLots_ = std::move(lots);
  const WeighedHalf* weighed = SelectedWeighed();
  if (queue_.Next()) {
    minimumWeight_ = queue_.Next()->minimumWeight;
  } else {
    ShowStatus(text::Translate("StationController", "Classificação não encontrada!"), true);
    if (weighed) minimumWeight_ = weighed->minimumWeight;
  }
  minimumWeight_ = MinimumWeightOrDefault(minimumWeight_);
}

void StationController::ReadMoreQueue() {
  if (!QueueMayContinue()) return;
  queueRows_ += kQueueRowsRead;
  queue_ = store_.LoadQueue(day_, companyCode_, queueRows_);
  view_.ShowQueue(queue_.table);
}

bool StationController::QueueMayContinue() const { return queue_.table.RecordCount() >= queueRows_; }

void StationController::ReadMoreWeighed() {
  if (!WeighedMayContinue()) return;
  weighedRows_ += kWeighedRowsRead;
  const int selected = selectedWeighed_;
  ReloadWeighed();
  selectedWeighed_ = selected;  // the operator's row is still where it was
}

bool StationController::WeighedMayContinue() const { return weighed_.table.RecordCount() >= weighedRows_; }

void StationController::ShowLot(int64_t lote, bool weighingInProgress) {
  ShowLot(store_.LoadLot(lote, weighingInProgress, day_), {lote, weighingInProgress});
}

void StationController::ShowLot(LotShown shown, std::pair<int64_t, bool> lot) {
  view_.ShowSummary(shown.summary);
  ShowLotHeader(std::move(shown), lot);
}

void StationController::ShowLotHeader(LotShown shown, std::pair<int64_t, bool> lot) {
  if (shown.headerError) std::rethrow_exception(shown.headerError);
  header_ = std::move(shown.header);
  shownLot_ = lot;
  view_.ShowLotHeader(header_->table);
}

void StationController::ReloadWeighed() { TakeWeighed(store_.LoadWeighed(day_, companyCode_, weighedRows_)); }

void StationController::TakeWeighed(WeighedHalves weighed) {
  weighed_ = std::move(weighed);
  selectedWeighed_ = 0;
  view_.ShowWeighed(weighed_.table);
}

void StationController::ReloadQueueAndWeighed() {
  RefreshScreen({.weighed = true});
  view_.ShowHighlight(justRecorded_);
}

void StationController::SelectWeighedRow(int row) {
  selectedWeighed_ = row;
  const WeighedHalf* weighed = SelectedWeighed();
  if (!weighed || weighed->lote.IsNull() || queue_.Next()) return;
  ShowLot(weighed->lote.AsInteger(), false);
}

std::optional<OpenLot> StationController::OpenLotOf(int64_t lote) const {
  const auto open = std::ranges::find(openLots_, lote, &OpenLot::id);
  if (open == openLots_.end()) return std::nullopt;
  return *open;
}

// ---------------------------------------------------------------------------------------------
// Recording

void StationController::RecordHalf(double weight, double factor) {
  refreshTimer_.stop();
  if (std::optional<BoundWeight> bound = Bind(weight, weight, factor)) return Record(std::move(*bound));
  refreshTimer_.start();
}

std::optional<BoundWeight> StationController::Bind(double gross, double weight, double factor) {
  if (!queue_.Next()) {
    ShowStatus(text::Translate("StationController", "Classificação não encontrada!"), true);
    return std::nullopt;
  }
  if (peripherals_.difTerminal) {
    ShowStatus(text::Translate("StationController", "Terminal Utilizado para pesagem DIF!"), true);
    return std::nullopt;
  }
  // The first half of the queue that no kept weight holds already: the queue read last does not
  // know of the weights kept since.
  const auto kept = [this](const QueuedHalf& h) {
    return journal_ && std::ranges::any_of(journal_->Kept(), [&h](const BoundWeight& w) {
             return w.half.registroAbate == h.registroAbate && w.half.banda == h.banda;
           });
  };
  const auto half = std::ranges::find_if(queue_.halves, [&kept](const QueuedHalf& h) { return !kept(h); });
  if (half == queue_.halves.end()) {
    StopWithAlarm(text::FillArgs(text::Translate("StationController",
                                                 "Atenção! Nenhuma banda conhecida da fila para o peso de %1 kg: o peso não foi gravado e "
                                                 "a leitura foi parada."),
                                 {FormatNumber(weight, "0.0")}));
    return std::nullopt;
  }
  BoundWeight bound{NewWeighingToken(),
                    *half,
                    gross,
                    weight,
                    factor,
                    tara_,
                    ScaleLogText().value_or(""),
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count()};
  return bound;
}

void StationController::Record(BoundWeight weight) {
  refreshTimer_.stop();
  paused_ = true;
  view_.SuspendWeighedGrid(true);
  try {
    std::optional<RecordedHalf> recorded;
    try {
      recorded = WriteHalf(weight);
    } catch (const db::ConnectionLost& e) {
      qCWarning(lcStation).noquote() << "connection lost while recording:" << QString::fromStdString(e.what());
      try {
        recorded = CommitAfterLoss(weight);  // on the new connection
      } catch (const db::ConnectionLost& again) {
        Keep(weight);
        DatabaseLost(again.what());
        view_.SuspendWeighedGrid(false);
        refreshTimer_.start();
        return;
      }
    }
    if (FinishRecording(weight, *recorded)) ResumeAfterRecording();
  } catch (const std::exception& e) {
    RecordingFailed(e.what());
  }
}

StationController::RecordedHalf StationController::CommitAfterLoss(BoundWeight& weight) {
  // Whether our commit happened is told by our token alone: the half may since have been weighed
  // by another station, or reversed, and neither makes it ours.
  const QueuedHalf& half = weight.half;
  const HalfState state = store_.LoadHalfState(weight.token, half.registroAbate, half.banda);
  if (state.recordedAs) {
    if (state.halfCarcass != state.recordedAs)  // reversed meanwhile by another station
      throw std::runtime_error(text::Translate("StationController", "Atenção! Problemas ao relacionar o peso com a sequencia do abate!"));
    return AlreadyRecorded(weight, *state.recordedAs);
  }
  if (state.halfCarcass) throw db::Error(HalfWeighedElsewhereText());
  weight.half.carcaca = state.animalCarcass;  // a kept weight of its other half may have made the row
  return WriteHalf(weight);
}

StationController::RecordedHalf StationController::WriteHalf(const BoundWeight& weight) {
  const QueuedHalf& half = weight.half;
  const std::optional<OpenLot> open = OpenLotOf(half.lote);
  const db::Value lot = open ? db::Value(open->id) : db::Value();
  RecordingStart start = store_.LoadRecordingStart(half.carcaca, lot, half.carcaca == 0);
  const bool isNew = !start.carcass;
  CarcassRow row;
  if (start.carcass) {
    row = std::move(*start.carcass);
  } else {
    row.id = start.newCarcassId ? start.newCarcassId : store_.NextCarcassId();
    row.lote = lot;
    row.impresso = 0;
    row.especie = half.especie;
    row.idade = half.idade;
    row.tipificacaoCarcaca = half.tipificacaoCarcaca;
    row.nomeTerminal = terminal_;
    row.tara = weight.tara;
    row.carcaca1 = row.carcaca2 = row.peso1 = row.peso2 = row.sequencia1 = row.sequencia2 = 0;
    row.localPesagemDif = "B";
  }

  const bool halfA = half.banda == "A";
  (halfA ? row.peso1 : row.peso2) = weight.weight;
  (halfA ? row.sequencia1 : row.sequencia2) = weight.factor;
  (halfA ? row.enderecoAlmoxarifado : row.enderecoAlmoxarifadoB) = half.enderecoAlmoxarifado;
  (halfA ? row.qualidade : row.qualidadeB) = half.qualidade;
  (halfA ? row.tipificacaoGado : row.tipificacaoGadoB) = half.tipificacaoGado;
  (halfA ? row.carcaca1 : row.carcaca2) = start.halvesWeighedInLot + 1;
  row.total += weight.weight;

  const double classified = TotalForClass(row.total, company_.priceDiscount, company_.priceDiscountPercent.AsFloat());
  const std::optional<db::Value> weightClass = store_.WeightClass(classified, half.especie, companyCode_);
  if (!weightClass) {
    ui::Current().Message(text::Translate("StationController", "Classificação Pesagem não cadastrada para a empresa selecionada."),
                          ui::Icon::Error, ui::Buttons::Ok);
    throw Abandoned();
  }
  row.classificacao = *weightClass;
  row.percentualDesconto = company_.priceDiscountPercent;

  if (weight.weight > 0 && weight.weight <= MinimumWeightOrDefault(half.minimumWeight)) {
    Beep(true);
    throw std::runtime_error(text::Translate("StationController", "Peso miníno inválido para está espécie!"));
  }

  // The row, the animal's link, the token and the service's message together: nothing is
  // reported that was not recorded, and nothing recorded goes unreported.
  std::optional<TraceabilityReport> report;
  if (traceabilityRegistered_ && company_.finalClassificationMode == 0)
    report = TraceabilityReport{
        companyCode_, terminal_, {open ? open->loteEcotrace : "-", halfA ? 1 : 2, half.sequenciaAbate, day_, weight.weight}};
  const std::optional<std::string> log = weight.scaleLog.empty() ? std::nullopt : std::optional(weight.scaleLog);
  return {row.id, isNew,
          store_.RecordHalf(row, isNew, half.carcaca, half.banda, half.registroAbate, {weight.token, weight.weight, terminal_}, report, log,
                            day_)};
}

StationController::RecordedHalf StationController::AlreadyRecorded(const BoundWeight& weight, int64_t carcaca) {
  // Its scale log went with the commit only when the answer arrived: written here, and the link
  // is known.
  if (!weight.scaleLog.empty()) store_.InsertScaleLog(weight.scaleLog, carcaca, 1);
  RecordedHalf done{carcaca, false, {}};
  done.store.linkedOnDay = true;
  return done;
}

bool StationController::FinishRecording(const BoundWeight& weight, const RecordedHalf& recorded) {
  const QueuedHalf& half = weight.half;
  RememberRecorded(weight);
  OutboxWritten();
  bool labelled = false;
  try {
    LoadFactorsAndTara();
    ShowStatus(text::Translate("StationController", "Peso Confirmado!"));
    if (recorded.store.scaleLogError) WriteScaleLogFailure(recorded.store.scaleLogError, recorded.carcaca);
    links_->PrintLabels(company_, recorded.carcaca, half.banda, half.cracha);
    labelled = true;
    if (recorded.store.linkCheckError) std::rethrow_exception(recorded.store.linkCheckError);
    if (!recorded.store.linkedOnDay) {
      ui::Current().Message(text::Translate("StationController", "Atenção! Problemas ao relacionar o peso com a sequencia do abate!"),
                            ui::Icon::Error, ui::Buttons::Ok);
      // Only a row this recording created goes; an existing row still holds the other half.
      if (recorded.isNew) store_.DeleteCarcass(recorded.carcaca);
      view_.SuspendWeighedGrid(false);
      refreshTimer_.start();
      return false;
    }
  } catch (const db::ConnectionLost& e) {
    // The half is recorded; the rest of its follow-up waits for the database to come back.
    if (!labelled) labelsOwed_.push_back({recorded.carcaca, half.banda, half.cracha});
    DatabaseLost(e.what());
  }
  return true;
}

void StationController::ResumeAfterRecording() {
  scaleTexts_.clear();
  paused_ = false;
  textsToSkip_ = peripherals_.communication == "S" ? kTextsSkippedAfterRecording : 0;
  Beep(false);
  justRecorded_ = true;
  if (!databaseAway_) {
    try {
      ReloadQueueAndWeighed();
    } catch (const db::ConnectionLost& e) {
      DatabaseLost(e.what());
    }
  }
  view_.SuspendWeighedGrid(false);
  refreshTimer_.start();
  if (scale_) scale_->Discard();
  // A converter that serves one connection at a time is reconnected after every half.
  if (peripherals_.communication == "I") OpenScale(true);
}

void StationController::RecordingFailed(const std::string& reason) {
  qCWarning(lcStation).noquote() << "recording failed:" << QString::fromStdString(reason);
  ui::Current().Message(text::Translate("StationController", "Atenção! Problemas ao registrar peso desta carcaça!\r") + reason,
                        ui::Icon::Error, ui::Buttons::Ok);
  Beep(true);
  view_.SuspendWeighedGrid(false);
  if (reading_) StopReading();
  refreshTimer_.start();
}

std::optional<std::string> StationController::ScaleLogText() const {
  std::string text;
  size_t count = 0;
  for (auto it = scaleTexts_.rbegin(); it != scaleTexts_.rend() && count < kTextsPerScaleLog; ++it, ++count)
    text += (count ? "\r\n" : "") + *it;
  if (count == 0) return std::nullopt;
  return text;
}

void StationController::WriteScaleLogFailure(const std::exception_ptr& failure, int64_t carcaca) {
  // The log keeps why its texts are missing.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    store_.InsertScaleLog(e.what(), carcaca, 1);
  }
}

std::string StationController::Describe(const BoundWeight& weight) {
  return text::FillArgs(text::Translate("StationController", "sequência %1 banda %2 (%3 kg)"),
                        {std::to_string(weight.half.sequenciaAbate), weight.half.banda, FormatNumber(weight.weight, "0.0")});
}

void StationController::StopWithAlarm(const std::string& message) {
  qCCritical(lcStation).noquote() << "station stopped:" << QString::fromStdString(message);
  Beep(true);
  if (reading_) StopReading();
  ShowStatus(message, true);
  ui::Current().Message(message, ui::Icon::Error, ui::Buttons::Ok);
}

void StationController::RememberRecorded(const BoundWeight& weight) {
  const auto now = std::chrono::steady_clock::now();
  while (!recent_.empty() && (now - recent_.front().at > recentWindow_ || recent_.size() >= kMostRecentChecked)) recent_.pop_front();
  recent_.push_back({weight, now});
}

bool StationController::CheckRecentAfterReconnect(std::optional<double> weightOnScale) {
  // A standby promoted without our latest commits (asynchronous replication) puts those halves
  // back in the queue: the weights that follow would land on them.
  const uint64_t reconnects = store_.Connection().Reconnects();
  if (reconnects == reconnectsSeen_) return true;
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(recent_, [&](const RecentRecording& r) { return now - r.at > recentWindow_; });
  std::vector<std::string> tokens;
  for (const RecentRecording& r : recent_) tokens.push_back(r.weight.token);
  const std::vector<std::string> missing = store_.MissingTokens(tokens);
  reconnectsSeen_ = reconnects;
  if (missing.empty()) return true;
  std::string names;
  for (const RecentRecording& r : recent_)
    if (std::ranges::find(missing, r.weight.token) != missing.end()) names += (names.empty() ? "" : "; ") + Describe(r.weight);
  std::erase_if(recent_, [&](const RecentRecording& r) { return std::ranges::find(missing, r.weight.token) != missing.end(); });
  std::string message = text::FillArgs(text::Translate("StationController",
                                                       "Atenção! Pesagens gravadas não estão mais no banco de dados depois da reconexão: "
                                                       "%1. Pese essas bandas novamente."),
                                       {names});
  // The queue has those halves back at its head: the weight on the scale is no one's for sure.
  if (weightOnScale)
    message += " " + text::FillArgs(text::Translate("StationController", "O peso na balança (%1 kg) não foi gravado."),
                                    {FormatNumber(*weightOnScale, "0.0")});
  StopWithAlarm(message);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Refresh, reversal, closing

void StationController::RefreshQueue() {
  refreshTimer_.stop();
  RestartTimer restart{refreshTimer_};
  if (!reading_ || databaseAway_) return;
  try {
    // After a recording the weighed grid comes along with the same round trip.
    const bool afterRecording = justRecorded_;
    justRecorded_ = false;
    // The factors and the tare too, here rather than in a recording: an edit of them is seen
    // within a period.
    RefreshScreen({.openLots = true, .weighed = afterRecording, .factors = true});
    if (afterRecording) view_.ShowHighlight(false);
    CheckRecentAfterReconnect();
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
  }
}

// ---------------------------------------------------------------------------------------------
// The database away and back

void StationController::DatabaseLost(const std::string& reason) {
  if (!databaseAway_) {
    databaseAway_ = true;
    databaseWait_ = kFirstReconnectWait;
    qCWarning(lcStation).noquote() << "database unreachable:" << QString::fromStdString(reason);
    ShowStatus(text::Translate("StationController", "Sem conexão com o banco de dados…"), true);
    ShowKept();
  }
  if (!databaseRetry_.isActive()) {
    databaseRetry_.start(databaseWait_);
    databaseWait_ = std::min(databaseWait_ * 2, kLongestReconnectWait);
  }
}

void StationController::TryDatabase() {
  try {
    // Made on a thread of its own: a server that accepts and never answers does not hold the
    // screen; the timer looks again shortly.
    if (!store_.Connection().ReconnectInBackground()) return databaseRetry_.start(kReconnectLook);
    (void)store_.ServerDate();
  } catch (const db::ConnectionLost& e) {
    return DatabaseLost(e.what());
  }
  databaseAway_ = false;
  qCInfo(lcStation) << "database back;" << WeighingsKept() << "weighings kept to record";
  ShowStatus("");
  ShowKept();
  try {
    if (!CheckRecentAfterReconnect()) return;
    RecordKeptWeighings();
    if (databaseAway_) return;
    PrintOwedLabels();
    ReloadQueue();
    ReloadWeighed();
    view_.ShowHighlight(justRecorded_);
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
  }
}

void StationController::Keep(const BoundWeight& weight) {
  // On the station's disk before anything is shown: a weight the database could not take is
  // never only in memory.
  try {
    if (!journal_) throw std::runtime_error("no journal");
    journal_->Keep(weight);
  } catch (const std::exception& e) {
    qCCritical(lcStation).noquote() << "weighing" << QString::fromStdString(weight.token) << "not kept:" << e.what();
    StopWithAlarm(
        text::FillArgs(text::Translate("StationController", "Atenção! O peso de %1 não pôde ser guardado na estação e não foi gravado: %2"),
                       {Describe(weight), e.what()}));
    return;
  }
  qCWarning(lcStation).noquote() << "weighing kept to record later:" << QString::fromStdString(weight.token)
                                 << QString::fromStdString(Describe(weight));
  scaleTexts_.clear();
  paused_ = !reading_;
  ShowKept();
  if (journal_->Count() >= journalLimit_) StopWithAlarm(JournalFullText());
}

std::string StationController::JournalFullText() const {
  return text::FillArgs(text::Translate("StationController",
                                        "Atenção! Limite de pesagens guardadas na estação atingido (%1): a leitura fica parada até o "
                                        "banco de dados voltar."),
                        {std::to_string(journalLimit_)});
}

size_t StationController::RecordKeptWeighings() {
  size_t recorded = 0;
  while (journal_ && journal_->Count() > 0 && !databaseAway_) {
    BoundWeight weight = journal_->Kept().front();
    std::optional<RecordedHalf> done;
    view_.SuspendWeighedGrid(true);
    try {
      done = CommitAfterLoss(weight);  // its commit may have happened before it was kept
    } catch (const db::ConnectionLost& e) {
      DatabaseLost(e.what());  // it stays the first to record
      break;
    } catch (const std::exception& e) {
      // Never on another half: it is set aside, and the line stops until the operator has seen it.
      journal_->SetAside(weight.token, e.what());
      view_.SuspendWeighedGrid(false);
      ShowKept();
      StopWithAlarm(text::FillArgs(text::Translate("StationController", "Atenção! Pesagem guardada não gravada: %1. %2"),
                                   {Describe(weight), e.what()}));
      return recorded;
    }
    journal_->Recorded(weight.token);
    ++recorded;
    try {
      FinishRecording(weight, *done);
    } catch (const std::exception& e) {
      RecordingFailed(e.what());
      break;
    }
    view_.SuspendWeighedGrid(false);
    justRecorded_ = true;
  }
  ShowKept();
  return recorded;
}

void StationController::PrintOwedLabels() {
  while (!labelsOwed_.empty()) {
    const OwedLabel& owed = labelsOwed_.front();
    links_->PrintLabels(company_, owed.carcaca, owed.banda, owed.cracha);
    labelsOwed_.erase(labelsOwed_.begin());
  }
}

void StationController::ShowKept() {
  std::vector<HalfKey> halves;
  if (journal_)
    for (const BoundWeight& w : journal_->Kept()) halves.push_back({w.half.registroAbate, w.half.banda});
  std::string line;
  if (databaseAway_)
    line =
        text::Translate("StationController", "Sem conexão com o banco de dados. Pesagens guardadas na estação: %n", nullptr, halves.size());
  else if (!halves.empty())
    line = text::Translate("StationController", "Pesagens guardadas na estação aguardando gravação: %n", nullptr, halves.size());
  view_.ShowKept(line, halves);
}

void StationController::ReverseLastWeighing() {
  // The last weighing the server knows is not the last one taken: undoing it would undo the
  // wrong half, and a kept weight would then land on the half undone.
  if (const size_t kept = WeighingsKept(); kept > 0) {
    ui::Current().Message(
        text::Translate("StationController",
                        "Não é possível estornar: há pesagens guardadas na estação aguardando gravação (%n). Estorne depois que "
                        "forem gravadas.",
                        nullptr, kept),
        ui::Icon::Warning, ui::Buttons::Ok);
    return;
  }
  struct Refresh {  // always, also after No, an abandonment or an error
    StationController& station;
    ~Refresh() {
      if (station.databaseAway_) return;
      try {
        station.ReloadQueue();
        station.ReloadWeighed();
        station.view_.ShowHighlight(station.justRecorded_);
      } catch (const std::exception& e) {
        qCWarning(lcStation) << "refresh after reversal failed:" << e.what();
      }
    }
  } refresh{*this};

  if (ui::Current().Confirm(text::Translate("StationController", "Deseja estornar a ultima pesagem?")) != ui::Answer::Yes) return;
  justRecorded_ = false;
  paused_ = true;
  if (reading_) StopReading();
  try {
    ReverseLast();
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
  }
}

void StationController::ReverseLast() {
  const std::optional<LastWeighing> last = store_.LoadLastWeighing(day_, companyCode_);
  if (!last) {
    ui::Current().Message(
        text::Translate(
            "StationController",
            "Atenção! Não foi possível localizar pesagens realizadas por esta Estação de Trabalho ou não foi realizada nenhuma pesagem."),
        ui::Icon::Error, ui::Buttons::Ok);
    return;
  }
  const int half = last->banda == "A" ? 1 : 2;
  const int64_t currentAccount = store_.CurrentAccountOfCarcass(last->carcaca);

  // The remaining half's class is known before anything irreversible (the cancel at the service).
  db::Value remainingClass;
  if (last->bothHalves) {
    const std::optional<db::Value> weightClass =
        store_.WeightClass(RemainingAfterReversal(last->pesoTotal, last->peso), last->especie, companyCode_);
    if (!weightClass) {
      ui::Current().Message(text::Translate("StationController", "Atenção! Não foi Localizado a Classificação de Pesagem!"),
                            ui::Icon::Error, ui::Buttons::Ok);
      return;
    }
    remainingClass = *weightClass;
  }

  std::optional<TraceabilityReport> cancel;
  if (traceabilityRegistered_)
    cancel = TraceabilityReport{companyCode_, terminal_, {last->loteEcotrace, half, last->sequenciaAbate, day_, 0}};
  try {
    store_.ReverseHalf(last->carcaca, half, last->bothHalves, remainingClass, currentAccount, cancel);
  } catch (const db::ConnectionLost& e) {
    // Once more on the new connection, unless the lost commit did happen.
    qCWarning(lcStation).noquote() << "connection lost while reversing:" << QString::fromStdString(e.what());
    if (store_.HalfStillWeighed(last->carcaca, half))
      store_.ReverseHalf(last->carcaca, half, last->bothHalves, remainingClass, currentAccount, cancel);
  }
  if (cancel) OutboxWritten();
}

void StationController::Exit() {
  paused_ = true;
  view_.Close();
}

void StationController::Close() {
  // A modeless window closed is only hidden: nothing may go on recording behind it.
  refreshTimer_.stop();
  silence_.stop();
  reconnect_.stop();
  databaseRetry_.stop();
  // Kept weights stay in the station's journal and are recorded when it opens again.
  if (const size_t kept = WeighingsKept(); kept > 0) {
    qCWarning(lcStation) << "station closed with" << kept << "weighings kept in its journal";
    ui::Current().Message(text::Translate("StationController",
                                          "Pesagens guardadas na estação: %n. Elas serão gravadas quando a estação for aberta "
                                          "novamente neste computador.",
                                          nullptr, kept),
                          ui::Icon::Warning, ui::Buttons::Ok);
  }
  if (reading_) StopReading();
  if (scale_) scale_->Close();
}

void StationController::OutboxWritten() {
  if (!traceabilityRegistered_) return;
  links_->OutboxWritten();
  // Counted at once: the sender's own figure may wait behind a delivery that hangs.
  OutboxBacklog backlog = backlog_;
  ++backlog.pending;
  ShowBacklog(backlog);
}

void StationController::ShowBacklog(const OutboxBacklog& backlog) {
  backlog_ = backlog;
  // Each count in a numerus text of its own: a translation words one and several as it must.
  const std::string pending = text::Translate("StationController", "%n pendentes", nullptr, backlog.pending);
  const std::string refused = text::Translate("StationController", "%n recusadas", nullptr, backlog.refused);
  const auto line = [](const std::string& counts) {
    return text::FillArgs(text::Translate("StationController", "Rastreabilidade: %1"), {counts});
  };
  if (backlog.refused > 0)  // refused messages need a person: red until they are resolved
    return view_.ShowBacklog(line(backlog.pending == 0 ? refused : pending + ", " + refused), true);
  if (backlog.pending == 0) return view_.ShowBacklog("", false);
  view_.ShowBacklog(line(pending), backlog.oldest > kLateBacklog);
}

void StationController::ShowStatus(const std::string& text, bool error) {
  if (!text.empty()) qCDebug(lcStation).noquote() << (error ? "status (red):" : "status:") << QString::fromStdString(text);
  view_.ShowStatus(text, error);
  view_.PaintNow();
}

void StationController::Beep(bool error) {
  try {
    if (error)
      ui::Current().ErrorBeep();
    else
      ui::Current().Beep();
  } catch (...) {
  }
}

}  // namespace station
