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
// Weighings taken while the database is away, kept to be recorded when it is back (a restart or
// a fail-over takes seconds; the line passes a half every five).
constexpr size_t kMostWeighingsKept = 20;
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
  links_ = std::make_unique<StationLinks>(store_.Connection(), companyCode_);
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
  paused_ = false;
  reading_ = true;
  reconnectWait_ = kFirstReconnectWait;
  ReloadQueue();
  factorsOf_.reset();
  LoadFactorsAndTara();
  view_.ShowReading(true);
  OpenScale();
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
    const WeighingRules rules{tara_,
                              minimumWeight_,
                              factors_,
                              queue_.next ? queue_.next->sexo : std::string(),
                              peripherals_.frame.decimals,
                              peripherals_.weighingInterval};
    const WeighingStep step = core_.Take({static_cast<double>(parser_.Weight()), parser_.IsStable()}, rules);
    view_.ShowWeight(step.netText, step.taraText);
    view_.ShowWeightColour(step.colour);
    if (step.status) ShowStatus(*step.status);
    view_.PaintNow();
    if (step.record) RecordStableWeight(step.weight, step.factor);
  } catch (const std::exception& e) {
    ui::Current().Message(text::Translate("StationController", "Erro na Rotina de Pesagem Genérica. Erro:") + std::string(e.what()),
                          ui::Icon::Error, ui::Buttons::Ok);
  }
}

void StationController::RecordStableWeight(double weight, double factor) {
  if (databaseAway_ || !ReadQueueBeforeRecording()) return KeepForLater({weight, factor, {}, scaleTexts_});
  paused_ = true;
  RecordHalf(weight, factor);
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
  return {header_ ? header_->accessorEntity : 0, queue_.next ? queue_.next->grupoEspecie : weighed ? weighed->grupoEspecie : db::Value()};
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
  if (queue_.next) return std::pair{queue_.next->lote, true};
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
  const db::Value lot = queue_.next ? db::Value(queue_.next->lote) : weighed ? weighed->lote : db::Value();
  currentLot_.reset();
  for (const OpenLot& open : openLots_)
    if (!lot.IsNull() && open.id == lot.AsInteger()) currentLot_ = open;

  if (queue_.next) {
    minimumWeight_ = queue_.next->minimumWeight;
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
  if (!weighed || weighed->lote.IsNull() || queue_.next) return;
  ShowLot(weighed->lote.AsInteger(), false);
}

std::string StationController::LoteEcotrace() const { return currentLot_ ? currentLot_->loteEcotrace : "-"; }

// ---------------------------------------------------------------------------------------------
// Recording

void StationController::RecordHalf(double weight, double factor) {
  refreshTimer_.stop();
  paused_ = true;
  if (databaseAway_) return KeepForLater({weight, factor, {}, scaleTexts_});
  try {
    if (!queue_.next) {
      ShowStatus(text::Translate("StationController", "Classificação não encontrada!"), true);
      refreshTimer_.start();
      return;
    }
    const QueuedHalf half = *queue_.next;
    if (peripherals_.difTerminal) {
      ShowStatus(text::Translate("StationController", "Terminal Utilizado para pesagem DIF!"), true);
      refreshTimer_.start();
      return;
    }
    view_.SuspendWeighedGrid(true);
    std::optional<RecordedHalf> recorded;
    try {
      recorded = WriteHalf(half, weight, factor);
    } catch (const db::ConnectionLost& e) {
      qCWarning(lcStation).noquote() << "connection lost while recording:" << QString::fromStdString(e.what());
      recorded = ResolveAfterLoss(half, weight, factor);
      if (!recorded) {
        KeepForLater({weight, factor, half, scaleTexts_});
        view_.SuspendWeighedGrid(false);
        return;
      }
    }
    FinishRecording(half, *recorded);
  } catch (const std::exception& e) {
    RecordingFailed(e.what());
  }
}

StationController::RecordedHalf StationController::WriteHalf(const QueuedHalf& half, double weight, double factor) {
  const db::Value lot = currentLot_ ? db::Value(currentLot_->id) : db::Value();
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
    row.tara = tara_;
    row.carcaca1 = row.carcaca2 = row.peso1 = row.peso2 = row.sequencia1 = row.sequencia2 = 0;
    row.localPesagemDif = "B";
  }

  const bool halfA = half.banda == "A";
  (halfA ? row.peso1 : row.peso2) = weight;
  (halfA ? row.sequencia1 : row.sequencia2) = factor;
  (halfA ? row.enderecoAlmoxarifado : row.enderecoAlmoxarifadoB) = half.enderecoAlmoxarifado;
  (halfA ? row.qualidade : row.qualidadeB) = half.qualidade;
  (halfA ? row.tipificacaoGado : row.tipificacaoGadoB) = half.tipificacaoGado;
  (halfA ? row.carcaca1 : row.carcaca2) = start.halvesWeighedInLot + 1;
  row.total += weight;

  const double classified = TotalForClass(row.total, company_.priceDiscount, company_.priceDiscountPercent.AsFloat());
  const std::optional<db::Value> weightClass = store_.WeightClass(classified, half.especie, companyCode_);
  if (!weightClass) {
    ui::Current().Message(text::Translate("StationController", "Classificação Pesagem não cadastrada para a empresa selecionada."),
                          ui::Icon::Error, ui::Buttons::Ok);
    throw Abandoned();
  }
  row.classificacao = *weightClass;
  row.percentualDesconto = company_.priceDiscountPercent;

  if (weight > 0 && weight <= minimumWeight_) {
    Beep(true);
    throw std::runtime_error(text::Translate("StationController", "Peso miníno inválido para está espécie!"));
  }

  // The row, the animal's link and the service's message together: nothing is reported that was
  // not recorded, and nothing recorded goes unreported.
  std::optional<TraceabilityReport> report;
  if (traceabilityRegistered_ && company_.finalClassificationMode == 0)
    report = TraceabilityReport{companyCode_, terminal_, {LoteEcotrace(), halfA ? 1 : 2, half.sequenciaAbate, day_, weight}};
  return {row.id, isNew, store_.RecordHalf(row, isNew, half.carcaca, half.banda, half.registroAbate, report, ScaleLogText(), day_)};
}

std::optional<StationController::RecordedHalf> StationController::ResolveAfterLoss(const QueuedHalf& half, double weight, double factor) {
  // The statements below reconnect first. A commit whose answer was lost may have happened: the
  // animal's link tells, and the link guard would refuse a second recording anyway.
  try {
    if (const std::optional<int64_t> carcaca = store_.WeighedHalfOfAnimal(half.registroAbate, half.banda)) return AlreadyRecorded(*carcaca);
    return WriteHalf(half, weight, factor);
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
    return std::nullopt;
  }
}

StationController::RecordedHalf StationController::AlreadyRecorded(int64_t carcaca) {
  // Its scale log went with the commit only when the answer arrived: written here, and the link
  // is known.
  if (const std::optional<std::string> log = ScaleLogText()) store_.InsertScaleLog(*log, carcaca, 1);
  RecordedHalf done{carcaca, false, {}};
  done.store.linkedOnDay = true;
  return done;
}

void StationController::FinishRecording(const QueuedHalf& half, const RecordedHalf& recorded) {
  OutboxWritten();
  try {
    LoadFactorsAndTara();
    ShowStatus(text::Translate("StationController", "Peso Confirmado!"));
    if (recorded.store.scaleLogError) WriteScaleLogFailure(recorded.store.scaleLogError, recorded.carcaca);
    links_->PrintLabels(company_, recorded.carcaca, half.banda, half.cracha);
    if (recorded.store.linkCheckError) std::rethrow_exception(recorded.store.linkCheckError);
    if (!recorded.store.linkedOnDay) {
      ui::Current().Message(text::Translate("StationController", "Atenção! Problemas ao relacionar o peso com a sequencia do abate!"),
                            ui::Icon::Error, ui::Buttons::Ok);
      // Only a row this recording created goes; an existing row still holds the other half.
      if (recorded.isNew) store_.DeleteCarcass(recorded.carcaca);
      view_.SuspendWeighedGrid(false);
      refreshTimer_.start();
      return;
    }
  } catch (const db::ConnectionLost& e) {
    // The half is recorded; the rest of its follow-up waits for the database to come back.
    DatabaseLost(e.what());
  }
  ResumeAfterRecording();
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
  }
  if (!databaseRetry_.isActive()) {
    databaseRetry_.start(databaseWait_);
    databaseWait_ = std::min(databaseWait_ * 2, kLongestReconnectWait);
  }
}

void StationController::TryDatabase() {
  try {
    (void)store_.ServerDate();  // reconnects when the server is back
  } catch (const db::ConnectionLost& e) {
    return DatabaseLost(e.what());
  }
  databaseAway_ = false;
  qCInfo(lcStation) << "database back;" << kept_.size() << "weighings kept to record";
  ShowStatus("");
  RecordKeptWeighings();
  if (databaseAway_) return;
  try {
    ReloadQueue();
    ReloadWeighed();
    view_.ShowHighlight(justRecorded_);
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
  }
}

void StationController::KeepForLater(KeptWeighing weighing) {
  // A half whose stable weight was taken while the server was away is recorded, in turn, when it
  // is back: the queue then gives each weight the half it would have had.
  if (kept_.size() >= kMostWeighingsKept) {
    qCCritical(lcStation) << "database away too long: weighing of" << weighing.weight << "kg not kept";
    return;
  }
  qCWarning(lcStation) << "database away: weighing of" << weighing.weight << "kg kept to record when it is back";
  kept_.push_back(std::move(weighing));
  scaleTexts_.clear();
  paused_ = !reading_;
}

void StationController::RecordKeptWeighings() {
  while (!kept_.empty() && !databaseAway_) {
    KeptWeighing weighing = std::move(kept_.front());
    kept_.pop_front();
    scaleTexts_ = std::move(weighing.scaleTexts);
    const auto keepFirst = [&] {  // lost again: it stays the first to record
      weighing.scaleTexts = std::move(scaleTexts_);
      scaleTexts_.clear();
      kept_.push_front(std::move(weighing));
    };
    // A half whose commit was in doubt may be recorded already: only its follow-up is left.
    if (weighing.inDoubt) {
      std::optional<RecordedHalf> recorded;
      try {
        if (const auto carcaca = store_.WeighedHalfOfAnimal(weighing.inDoubt->registroAbate, weighing.inDoubt->banda))
          recorded = AlreadyRecorded(*carcaca);
      } catch (const db::ConnectionLost& e) {
        keepFirst();
        return DatabaseLost(e.what());
      }
      if (recorded) {
        view_.SuspendWeighedGrid(true);
        FinishRecording(*weighing.inDoubt, *recorded);
        continue;
      }
    }
    if (!ReadQueueBeforeRecording()) return keepFirst();
    RecordHalf(weighing.weight, weighing.factor);
    paused_ = !reading_;
  }
}

void StationController::ReverseLastWeighing() {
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
  for (const KeptWeighing& w : kept_)
    qCCritical(lcStation) << "station closed with the database away: weighing of" << w.weight << "kg not recorded";
  kept_.clear();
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
  const std::string pending = std::to_string(backlog.pending), refused = std::to_string(backlog.refused);
  if (backlog.refused > 0) {
    // Refused messages need a person: red until they are resolved.
    const std::string line =
        backlog.pending == 0
            ? text::FillArgs(text::Translate("StationController", "Rastreabilidade: %1 recusadas"), {refused})
            : text::FillArgs(text::Translate("StationController", "Rastreabilidade: %1 pendentes, %2 recusadas"), {pending, refused});
    return view_.ShowBacklog(line, true);
  }
  if (backlog.pending == 0) return view_.ShowBacklog("", false);
  view_.ShowBacklog(text::FillArgs(text::Translate("StationController", "Rastreabilidade: %1 pendentes"), {pending}),
                    backlog.oldest > kLateBacklog);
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
