#include "station/StationController.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "platform/Log.h"
#include "platform/config/Settings.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Text.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"
#include "session/GlobalRoutines.h"

namespace station {

namespace {

// Reading stopped: the queue has no free half for the weight.
std::string NoHalfForText(double weight) {
  return text::FillArgs(text::Translate("StationController",
                                        "PESAGEM PARADA! A fila não tem banda livre para o peso de %1 kg: o peso não foi gravado. "
                                        "Confira a classificação das carcaças, pressione \"Iniciar Pesagem\" e pese essa banda "
                                        "novamente."),
                        {text::FormatNumber(weight, "0.0")});
}

constexpr int kRefreshIntervalMs = 20000;
// A lost database is tried again after a short, growing wait.
constexpr std::chrono::milliseconds kFirstReconnectWait{250};
constexpr std::chrono::milliseconds kLongestReconnectWait{4000};
// The shortest time the scale stands empty between two halves at line pace.
constexpr std::chrono::milliseconds kUnseenEmptyAfter{1000};
// A gap in the scale's texts this long could hold a whole half: at line pace (a half every five
// seconds) a half hangs on the scale about four, and is stable for at least half of that, so a
// gap of half a cycle may have hidden one arriving and leaving.
constexpr std::chrono::milliseconds kUnseenHalf{2500};
// The halves offered when the operator names the one on the scale (a digit each).
constexpr size_t kHalvesNamed = 9;
// How often a reconnect under way is looked at.
constexpr std::chrono::milliseconds kReconnectLook{100};
// The backlog is shown in red when its oldest message waits longer than this.
constexpr std::chrono::minutes kLateBacklog{3};

// Restarts the refresh timer when the scope ends, whichever way it ends.
struct RestartTimer {
  QTimer& timer;
  ~RestartTimer() { timer.start(); }
};

}  // namespace

StationController::StationController(StationView& view, db::Connection& database, ScaleLinkFactory makeScaleLink, QObject* parent)
    : QObject(parent), view_(view), store_(database), recorder_(store_), screen_(view, store_), makeScaleLink_(std::move(makeScaleLink)) {
  refreshTimer_.setInterval(kRefreshIntervalMs);
  connect(&refreshTimer_, &QTimer::timeout, this, ui::Guarded([this] { RefreshQueue(); }));
  connect(&scale_, &peripherals::ScaleSource::Reading, this,
          [this](const peripherals::ScaleText& text) { ui::Guarded([this, &text] { TakeText(text); })(); });
  connect(&scale_, &peripherals::ScaleSource::Lost, this, ui::Guarded([this] { ScaleLost(); }));
  connect(&scale_, &peripherals::ScaleSource::Back, this, ui::Guarded([this] { ShowStatus(""); }));
  // Until the window has a place for it, the operator reads it on the status line.
  connect(&scale_, &peripherals::ScaleSource::Warning, this,
          [this](const std::string& text) { ui::Guarded([this, &text] { ShowStatus(text, true); })(); });
  databaseRetry_.setSingleShot(true);
  connect(&databaseRetry_, &QTimer::timeout, this, ui::Guarded([this] { TryDatabase(); }));
  const config::Settings& settings = config::Settings::Instance();
  sameHalfTolerance_ = settings.Number("scale/same_half_tolerance_kg", sameHalfTolerance_, 0, 1000);
  unseenEmptyAfter_ = settings.Milliseconds("scale/unseen_empty_ms", kUnseenEmptyAfter, std::chrono::minutes(1));
  unseenHalf_ = settings.Milliseconds("scale/unseen_half_ms", kUnseenHalf, std::chrono::minutes(1));
}

StationController::~StationController() {
  refreshTimer_.stop();
  scale_.Stop();
}

// ---------------------------------------------------------------------------------------------
// Opening

void StationController::Open() {
  SetPaused(true);
  companyCode_ = store_.CurrentCompany();
  company_ = store_.LoadCompanyParameters(companyCode_);
  if (company_.finalClassificationMode != 0) {
    view_.Tell(text::Translate("StationController", "Operação não permitida! É necessário informar modo de classificação antes do abate!"),
               ui::Icon::Error);
    view_.Close();
  }
  recorder_.ForgetScaleTexts();
  try {
    view_.ShowPanels(company_.Panels());
  } catch (const std::exception& e) {
    qCWarning(lcStation) << "summary panels:" << e.what();
  }
  outputs_ = std::make_unique<StationOutputs>(store_.Connection(), companyCode_,
                                              [this](const std::string& text, ui::Icon icon) { view_.Tell(text, icon); });
  traceabilityRegistered_ = store_.TraceabilityRegistered();
  outputs_->StartTraceability(traceabilityRegistered_);
  if (traceability::TraceabilitySender* sender = outputs_->Sender())
    connect(sender, &traceability::TraceabilitySender::BacklogChanged, this,
            [this](const traceability::OutboxBacklog& backlog) { ShowBacklog(backlog); });
  refreshTimer_.start();
}

void StationController::Show() {
  screen_.MarkRecorded(false);
  ShowStatus("");
  terminal_ = text::ToUpper(session::WorkstationName());
  day_ = store_.ServerDate();
  store_.SetProductionLine(store_.LoadStationLine(companyCode_, terminal_));
  if (const std::optional<int> line = store_.ProductionLine()) qCInfo(lcStation) << "weighing the queue of production line" << *line;
  screen_.SetStation(companyCode_, day_, company_.tara);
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
    scale_.SetLayout(peripherals_.frame);
  scale_.SetLink(makeScaleLink_(peripherals_, stationPort_.value_or(serial::SerialSettings{})));
  scale_.SetTextWait(peripherals_.waitMs);
  screen_.ReloadQueue();
  screen_.LoadAllFactors();
  screen_.ReloadWeighed();
  outputs_->SetWorkstation({terminal_, peripherals_.labelPrinter1, peripherals_.labelPrinter2, day_});
  if (company_.SimultaneousLabels()) outputs_->ConfigurePrinters(company_);
  OpenJournal();
}

void StationController::OpenJournal() {
  journalError_.clear();
  try {
    recorder_.SetStation({companyCode_, company_, terminal_, day_, traceabilityRegistered_});
    recorder_.OpenJournal(store_.DatabaseIdentity());
  } catch (const JournalInUse& e) {
    qCCritical(lcStation) << "weighing journal held by another station:" << e.what();
    journalError_ = text::FillArgs(text::Translate("StationController",
                                                   "PESAGEM PARADA! Outra estação já está aberta neste computador para o terminal %1 "
                                                   "e usa a cópia local das pesagens. Feche uma das duas."),
                                   {terminal_});
  } catch (const JournalOfAnotherDatabase& e) {
    qCCritical(lcStation) << "weighing journal of another database:" << e.what();
    journalError_ = text::Translate("StationController",
                                    "PESAGEM PARADA! A cópia local das pesagens desta estação tem pesagens de outro banco de dados, "
                                    "que não podem ser gravadas neste. Avise o suporte técnico.");
  } catch (const std::exception& e) {
    // Without it a weight could be committed with nothing on the station's disk: no reading.
    qCCritical(lcStation) << "weighing journal not available:" << e.what();
    journalError_ = text::Translate("StationController",
                                    "PESAGEM PARADA! A cópia local das pesagens da estação não pôde ser aberta: sem ela um peso "
                                    "pode se perder. Avise o suporte técnico.");
  }
  if (!journalError_.empty()) return ShowStatus(journalError_, true);
  const size_t left = recorder_.KeptCount();
  if (left > 0) {
    // A station closed, killed or crashed with weights kept: they go first, before any reading.
    qCWarning(lcStation) << left << "weighings kept by an earlier session; recording them";
    const size_t recorded = RecordKeptWeighings();
    if (recorded > 0 && recorder_.KeptCount() == 0)
      ShowStatus(text::Translate("StationController", "Pesagens em espera de uma sessão anterior, gravadas agora: %n", nullptr, recorded));
  }
  if (databaseAway_) return;
  PrintOwedLabels();
  CheckRecentAfterReconnect();
  screen_.ReloadQueue();
  screen_.ReloadWeighed();
  ShowKept();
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
  if (!recorder_.HasJournal()) return StopWithAlarm(journalError_);
  if (WeighingsKept() > 0) {
    if (databaseAway_ && recorder_.JournalFull()) return StopWithAlarm(JournalFullText());
    if (!databaseAway_) {
      RecordKeptWeighings();
      if (!databaseAway_ && WeighingsKept() > 0) return;  // stopped on a weight it could not record
    }
  }
  SetPaused(false);
  reading_ = true;
  screen_.ReloadQueue();
  screen_.ForgetFactors();
  screen_.LoadFactorsAndTara();
  view_.ShowReading(true);
  scale_.Start();
  // The first reading of the window starts from the queue the operator sees (a half hanging waits
  // for the empty scale). Reading started again after a stop does not: the time it was stopped is
  // a gap in the texts, and halves may have gone by in it.
  if (!readBefore_) continuity_.Restart(std::chrono::steady_clock::now());
  readBefore_ = true;
}

void StationController::StopReading() {
  scale_.Stop();
  core_.Disarm();
  newHalfAsked_.reset();
  SetPaused(true);
  reading_ = false;
  view_.ShowReading(false);
}

void StationController::ScaleLost() {
  if (!reading_) return;
  core_.EmptyMayGoUnseen();
  ShowStatus(text::Translate("StationController", "Balança desconectada…"), true);
  // Never a stale weight as if it were live.
  view_.ShowWeight("----.-", "-" + text::FormatNumber(screen_.Tara(), "0.0"));
  view_.ShowWeightColour(WeightColour::NotCurrent);
  view_.PaintNow();
}

void StationController::SetPaused(bool paused) {
  paused_ = paused;
  if (paused)
    scale_.Pause();
  else
    scale_.Resume();
}

void StationController::TakeText(const peripherals::ScaleText& text) {
  qCDebug(lcScale).noquote() << "scale text" << QString::fromStdString(text.text).toHtmlEscaped();
  recorder_.KeepScaleText(text.text);
  ProcessText(text);
  view_.PaintNow();
}

void StationController::ProcessText(const peripherals::ScaleText& text) {
  try {
    if (!text.parsed) return;
    const QueuedHalf* next = screen_.Next();
    const WeighingRules rules{screen_.Tara(),
                              screen_.MinimumWeight(),
                              screen_.Factors(),
                              next ? next->sex : std::string(),
                              peripherals_.frame.decimals,
                              peripherals_.weighingInterval,
                              sameHalfTolerance_};
    const ScaleReading reading{text.gross, text.stable};
    // Texts not seen for longer than an empty scale lasts (a slow recording, the texts cleared
    // after it, the link down, a question open, a stalled screen): the empty scale may have gone
    // by unseen. Measured by the texts' arrival, not by when their turn came.
    if (continuity_.Taken(text.sentAfter, text.arrivedAt) > unseenEmptyAfter_) core_.EmptyMayGoUnseen();
    const WeighingStep step = core_.Take(reading, rules);
    view_.ShowWeight(step.netText, step.taraText);
    view_.ShowWeightColour(step.colour);
    if (step.status) ShowStatus(*step.status);
    view_.PaintNow();
    const StableWeight taken{reading.gross, step.weight, step.factor, text.sentAfter};
    if (step.askNewHalf) return AskNewHalf(taken);
    // A half the operator called new that left before its weight came again: the weight asked about.
    if (newHalfAsked_ && reading.gross < screen_.MinimumWeight()) {
      return RecordStableWeight(*std::exchange(newHalfAsked_, std::nullopt));
    }
    if (step.record) {
      // After "yes, a new half" only the weight asked about is that half: another one came while
      // the operator answered.
      const bool asAsked = !newHalfAsked_ || std::abs(step.weight - newHalfAsked_->weight) <= sameHalfTolerance_;
      newHalfAsked_.reset();
      RecordStableWeight(taken, asAsked);
    }
  } catch (const std::exception& e) {
    // The station no longer knows where the cycle stands: it stops rather than go on a half off.
    if (reading_) StopReading();
    view_.Sound(true);
    view_.Tell(text::Translate("StationController", "Erro na Rotina de Pesagem Genérica. Erro:") + std::string(e.what()), ui::Icon::Error);
  }
}

void StationController::AskNewHalf(const StableWeight& weight) {
  // Never a silent choice: the scale came back near the weight just recorded, and only the
  // operator can see whether that half still hangs there.
  // The half named is the one the weight would be bound to: not one a kept weight holds.
  const QueuedHalf* next = recorder_.FirstFreeHalf(screen_.CurrentQueue());
  if (!next) return RecordStableWeight(weight, false);  // no half to name: the operator names one, or none
  SetPaused(true);                                      // no scale text is handled while the operator answers; the time it takes is a gap
  view_.Ask(text::FillArgs(text::Translate("StationController",
                                           "A balança voltou sem passar vazia e mostra %1 kg, perto da última banda gravada. É a próxima "
                                           "banda da fila (%2)? Sim: o peso é gravado nessa banda. Não: ainda é a banda gravada, e nada "
                                           "é gravado."),
                           {text::FormatNumber(weight.weight, "0.0"), Recorder::Name(*next)}),
            [this, asked = weight](bool newHalf) {
              SetPaused(!reading_);
              if (!newHalf || !reading_) return;
              // The weight recorded is the one on the scale once the operator has answered (the half
              // seen then, not a reading from before the question), and only when it is the weight
              // asked about; the one asked about when the scale is empty before a weight comes again.
              core_.Arm();
              newHalfAsked_ = asked;
            });
}

void StationController::RecordStableWeight(const StableWeight& weight, bool asAsked) {
  bool failed = false;
  std::string failure;
  if (!databaseAway_) {
    try {
      if (ReadQueueBeforeRecording() && !CheckRecentAfterReconnect(weight.weight)) return;
    } catch (const db::ConnectionLost& e) {
      DatabaseLost(e.what());
    } catch (const std::exception& e) {
      // A cancelled statement, a time-out, a deadlock: the queue in memory may be a half behind.
      failed = true;
      failure = e.what();
    }
  }
  qCDebug(lcStation) << "binding" << weight.weight << "kg: longest gap" << continuity_.LongestGap().count() << "ms";
  switch (DecideBinding({continuity_.LongestGap(), unseenHalf_, failed, asAsked, std::exchange(nameNext_, false)})) {
    case Binding::Stop:
      qCWarning(lcStation).noquote() << "read before recording failed:" << QString::fromStdString(failure);
      return StopWithAlarm(text::FillArgs(text::Translate("StationController",
                                                          "PESAGEM PARADA! O peso de %1 kg não foi gravado: a fila não pôde ser lida "
                                                          "antes da gravação. Pressione \"Iniciar Pesagem\" e pese essa banda novamente. "
                                                          "Motivo técnico: %2"),
                                          {text::FormatNumber(weight.weight, "0.0"), failure}));
    case Binding::OperatorNames:
      qCInfo(lcStation) << "the operator names the half (longest gap" << continuity_.LongestGap().count() << "ms, as asked" << asAsked
                        << ")";
      return AskWhichHalf(weight);
    case Binding::Automatic:
      break;
  }
  // Only a weight bound counts the gaps again from its text: one left unbound (no queue, a DIF
  // terminal) leaves the gaps seen so far for the next weight.
  if (std::optional<BoundWeight> bound = Bind(weight.gross, weight.weight, weight.factor)) {
    continuity_.Restart();
    RecordBound(std::move(*bound));
  }
}

bool StationController::ReadQueueBeforeRecording() {
  try {
    // The lot's summaries are left to the refresh that follows the recording.
    screen_.Refresh({.openLots = true, .summaries = false});
    screen_.LoadFactorsAndTara();
    return true;
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
    return false;
  }
}

void StationController::AskWhichHalf(const StableWeight& weight) {
  const std::vector<const QueuedHalf*> halves = recorder_.HalvesToName(screen_.CurrentQueue(), kHalvesNamed);
  if (halves.empty()) {
    return StopWithAlarm(NoHalfForText(weight.weight));
  }
  std::vector<std::string> options;
  std::vector<HalfKey> keys;
  for (const QueuedHalf* h : halves) {
    std::string option = Recorder::Name(*h);
    for (const std::string* part : {&h->owner, &h->typing})
      if (!part->empty()) option += " · " + *part;
    if (recorder_.IsSetAside(*h)) option += " " + text::Translate("StationController", "(posta de lado)");
    options.push_back(option);
    keys.push_back({h->slaughterRecord, h->banda});
  }
  SetPaused(true);
  view_.Sound(true);
  view_.Choose(text::FillArgs(text::Translate("StationController",
                                              "A estação não viu essa banda chegar na balança. Leia a etiqueta da carcaça: qual banda "
                                              "pesa %1 kg? Digite o número e Enter. Esc: nenhuma destas (o peso não é gravado)."),
                              {text::FormatNumber(weight.weight, "0.0")}),
               options, [this, keys, weight](std::optional<size_t> chosen) {
                 SetPaused(!reading_);
                 if (!reading_) return;
                 if (!chosen)
                   return StopWithAlarm(text::FillArgs(text::Translate("StationController",
                                                                       "PESAGEM PARADA! O peso de %1 kg não foi gravado: nenhuma banda "
                                                                       "da fila foi indicada. Confira a fila e pese essa banda novamente."),
                                                       {text::FormatNumber(weight.weight, "0.0")}));
                 RecordNamedHalf(keys[*chosen], weight);
               });
}

void StationController::RecordNamedHalf(const HalfKey& named, const StableWeight& weight) {
  const Queue& queue = screen_.CurrentQueue();
  const std::vector<const QueuedHalf*> free = recorder_.HalvesToName(queue, queue.halves.size());
  const auto half = std::ranges::find_if(free, [&named](const QueuedHalf* h) { return HalfKey{h->slaughterRecord, h->banda} == named; });
  if (half == free.end())  // weighed or kept meanwhile
    return StopWithAlarm(text::FillArgs(text::Translate("StationController",
                                                        "PESAGEM PARADA! O peso de %1 kg não foi gravado: a banda indicada já não está "
                                                        "livre na fila. Confira a fila e pese essa banda novamente."),
                                        {text::FormatNumber(weight.weight, "0.0")}));
  const BoundWeight bound = recorder_.Bind(**half, weight.gross, weight.weight, weight.factor, screen_.Tara());
  try {
    recorder_.SetAsideBefore(queue, **half, "passed over: the operator named " + Recorder::Describe(bound));
  } catch (const std::exception& e) {
    return StopWithAlarm(text::FillArgs(text::Translate("StationController",
                                                        "PESAGEM PARADA! O peso de %1 não foi gravado: as bandas anteriores não puderam "
                                                        "ser postas de lado na cópia local das pesagens. Motivo técnico: %2"),
                                        {Recorder::Describe(bound), e.what()}));
  }
  qCInfo(lcStation).noquote() << "the operator named" << QString::fromStdString(Recorder::Describe(bound));
  // The station knows where the line stood when that weight's text came: the gaps count from it.
  continuity_.RestartFrom(weight.sentAfter);
  ShowKept();
  RecordBound(bound);
}

// ---------------------------------------------------------------------------------------------
// Recording

void StationController::NameNextHalf() {
  nameNext_ = true;
  ShowStatus(text::Translate("StationController", "Quando o peso estabilizar, indique a banda que está na balança."));
}

void StationController::RecordHalf(double weight, double factor) {
  refreshTimer_.stop();
  if (std::optional<BoundWeight> bound = Bind(weight, weight, factor)) return Record(std::move(*bound));
  refreshTimer_.start();
}

std::optional<BoundWeight> StationController::Bind(double gross, double weight, double factor) {
  if (!screen_.Next()) {
    ShowStatus(text::Translate("StationController", "Classificação não encontrada!"), true);
    return std::nullopt;
  }
  if (peripherals_.difTerminal) {
    ShowStatus(text::Translate("StationController", "Terminal Utilizado para pesagem DIF!"), true);
    return std::nullopt;
  }
  const QueuedHalf* half = recorder_.FirstFreeHalf(screen_.CurrentQueue());
  if (!half) {
    StopWithAlarm(NoHalfForText(weight));
    return std::nullopt;
  }
  return recorder_.Bind(*half, gross, weight, factor, screen_.Tara());
}

void StationController::RecordBound(BoundWeight weight) {
  // Kept weights go first: the new one joins them.
  if (databaseAway_ || WeighingsKept() > 0) {
    if (!WriteAhead(weight)) return;
    HeldOnDisk(weight);
    if (!databaseAway_) RecordKeptWeighings();
    return;
  }
  SetPaused(true);
  Record(std::move(weight));
  SetPaused(!reading_);  // a failed recording stopped the reading and keeps it stopped
}

bool StationController::WriteAhead(const BoundWeight& weight) {
  // On the station's disk before its commit: a weight is never only in memory and on the wire.
  try {
    recorder_.WriteAhead(weight);
    return true;
  } catch (const std::exception& e) {
    qCCritical(lcStation).noquote() << "weighing" << QString::fromStdString(weight.token) << "not written ahead:" << e.what();
    StopWithAlarm(text::FillArgs(text::Translate("StationController",
                                                 "PESAGEM PARADA! O peso de %1 não foi gravado: a cópia local das pesagens não pôde "
                                                 "ser escrita. Avise o suporte técnico. Motivo técnico: %2"),
                                 {Recorder::Describe(weight), e.what()}));
    return false;
  }
}

void StationController::HeldOnDisk(const BoundWeight& weight) {
  qCWarning(lcStation).noquote() << "weighing kept to record later:" << QString::fromStdString(weight.token)
                                 << QString::fromStdString(Recorder::Describe(weight));
  SetPaused(!reading_);
  ShowKept();
  if (recorder_.JournalFull()) StopWithAlarm(JournalFullText());
}

void StationController::SetAsideIfKept(const BoundWeight& weight, const std::string& reason) {
  if (std::ranges::none_of(recorder_.Kept(), [&weight](const BoundWeight& w) { return w.token == weight.token; })) return;
  try {
    recorder_.SetAside(weight.token, reason);
  } catch (const std::exception& e) {
    qCCritical(lcStation).noquote() << "weighing" << QString::fromStdString(weight.token) << "not set aside:" << e.what();
  }
  ShowKept();
}

void StationController::Record(BoundWeight weight) {
  refreshTimer_.stop();
  SetPaused(true);
  if (!WriteAhead(weight)) return refreshTimer_.start();
  view_.SuspendWeighedGrid(true);
  const uint64_t queueRead = screen_.CurrentQueue().read;
  try {
    std::optional<CommittedHalf> recorded;
    try {
      recorded = recorder_.Write(weight, screen_.OpenLotOf(weight.half.lote));
    } catch (const db::ConnectionLost& e) {
      qCWarning(lcStation).noquote() << "connection lost while recording:" << QString::fromStdString(e.what());
      try {
        recorded = recorder_.CommitAfterLoss(weight, screen_.OpenLotOf(weight.half.lote));  // on the new connection
      } catch (const db::ConnectionLost& again) {
        // Written ahead, it stays in the journal: the first to record when the server is back.
        HeldOnDisk(weight);
        DatabaseLost(again.what());
        view_.SuspendWeighedGrid(false);
        refreshTimer_.start();
        return;
      }
    }
    recorder_.Committed(weight, *recorded, queueRead);
    if (!FinishRecording(weight, *recorded)) return;
    ResumeAfterRecording();
    if (recorded->store.otherTerminalOnQueue) OtherTerminalOnQueue(*recorded->store.otherTerminalOnQueue);
  } catch (const RecordingAbandoned& e) {
    SetAsideIfKept(weight, e.Message());
    view_.Tell(e.Message(), ui::Icon::Error);
    RecordingFailed(e.what());
  } catch (const std::exception& e) {
    SetAsideIfKept(weight, e.what());
    RecordingFailed(e.what());
  }
}

bool StationController::FinishRecording(const BoundWeight& weight, const CommittedHalf& recorded) {
  const QueuedHalf& half = weight.half;
  OutboxWritten();
  bool labelled = false;
  try {
    screen_.LoadFactorsAndTara();
    ShowStatus(text::Translate("StationController", "Peso Confirmado!"));
    if (recorded.store.scaleLogError) recorder_.WriteScaleLogFailure(recorded.store.scaleLogError, recorded.carcaca);
    outputs_->PrintLabels(company_, recorded.carcaca, half.banda, half.badge);
    labelled = true;
    recorder_.Labelled(weight.token);
    if (recorded.store.linkCheckError) std::rethrow_exception(recorded.store.linkCheckError);
    if (!recorded.store.linkedOnDay) {
      view_.Tell(text::Translate("StationController", "Atenção! Problemas ao relacionar o peso com a sequencia do abate!"),
                 ui::Icon::Error);
      recorder_.Unlink(recorded);
      view_.SuspendWeighedGrid(false);
      refreshTimer_.start();
      return false;
    }
  } catch (const db::ConnectionLost& e) {
    // The half is recorded; its labels, when not printed yet, stay owed in the journal.
    DatabaseLost(e.what());
  } catch (...) {
    // A label that failed is the operator's to print again, as told: never printed later on its own.
    if (!labelled) recorder_.Labelled(weight.token);
    throw;
  }
  return true;
}

void StationController::ResumeAfterRecording() {
  recorder_.ForgetScaleTexts();
  SetPaused(false);
  view_.Sound(false);
  screen_.MarkRecorded(true);
  if (!databaseAway_) {
    try {
      screen_.ReloadQueueAndWeighed();
    } catch (const db::ConnectionLost& e) {
      DatabaseLost(e.what());
    }
  }
  view_.SuspendWeighedGrid(false);
  refreshTimer_.start();
  scale_.AfterRecording();
}

void StationController::RecordingFailed(const std::string& reason) {
  qCWarning(lcStation).noquote() << "recording failed:" << QString::fromStdString(reason);
  view_.Tell(text::Translate("StationController", "Atenção! Problemas ao registrar peso desta carcaça!\r") + reason, ui::Icon::Error);
  view_.Sound(true);
  view_.SuspendWeighedGrid(false);
  if (reading_) StopReading();
  refreshTimer_.start();
}

void StationController::StopWithAlarm(const std::string& message) {
  qCCritical(lcStation).noquote() << "station stopped:" << QString::fromStdString(message);
  view_.Sound(true);
  if (reading_) StopReading();
  ShowStatus(message, true);
  view_.Tell(message, ui::Icon::Error);
}

void StationController::OtherTerminalOnQueue(const std::string& terminal) {
  StopWithAlarm(text::FillArgs(text::Translate("StationController",
                                               "PESAGEM PARADA! O terminal %1 também está pesando a fila desta estação: com duas "
                                               "balanças na mesma fila, um peso pode ir para a banda de outro animal. Confira as "
                                               "últimas pesagens, dê a cada balança a sua linha de produção nos parâmetros do "
                                               "terminal e pressione \"Iniciar Pesagem\"."),
                               {terminal}));
}

bool StationController::CheckRecentAfterReconnect(std::optional<double> weightOnScale) {
  const std::vector<BoundWeight> lost = recorder_.LostSinceReconnect();
  if (lost.empty()) return true;
  std::string names;
  for (const BoundWeight& w : lost) names += (names.empty() ? "" : "; ") + Recorder::Describe(w);
  std::string message = text::FillArgs(text::Translate("StationController",
                                                       "PESAGEM PARADA! Pesagens gravadas não estão mais no banco de dados depois da "
                                                       "reconexão: %1. Pese essas bandas novamente, pressione \"Iniciar Pesagem\" e "
                                                       "avise o suporte técnico."),
                                       {names});
  // The queue has those halves back at its head: the weight on the scale is no one's for sure.
  if (weightOnScale)
    message += " " + text::FillArgs(text::Translate("StationController", "O peso na balança (%1 kg) não foi gravado."),
                                    {text::FormatNumber(*weightOnScale, "0.0")});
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
    const bool afterRecording = screen_.JustRecorded();
    screen_.MarkRecorded(false);
    // The factors and the tare too, here rather than in a recording: an edit of them is seen
    // within a period.
    screen_.Refresh({.openLots = true, .weighed = afterRecording, .factors = true});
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
    screen_.ReloadQueue();
    screen_.ReloadWeighed();
    screen_.ShowHighlight();
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
  }
}

std::string StationController::JournalFullText() const {
  return text::FillArgs(text::Translate("StationController",
                                        "PESAGEM PARADA! Limite de pesagens em espera na estação atingido (%1): a leitura fica "
                                        "parada até o banco de dados voltar. Avise o suporte técnico."),
                        {std::to_string(recorder_.JournalLimit())});
}

size_t StationController::RecordKeptWeighings() {
  size_t recorded = 0;
  while (recorder_.KeptCount() > 0 && !databaseAway_) {
    BoundWeight weight = recorder_.Kept().front();
    std::optional<CommittedHalf> done;
    view_.SuspendWeighedGrid(true);
    try {
      done = recorder_.CommitAfterLoss(weight, screen_.OpenLotOf(weight.half.lote));  // its commit may have happened before it was kept
    } catch (const db::ConnectionLost& e) {
      DatabaseLost(e.what());  // it stays the first to record
      break;
    } catch (const std::exception& e) {
      // Never on another half: it is set aside, and the line stops until the operator has seen it
      // (also when the journal cannot mark it: it then stays first, and is refused again).
      SetAsideIfKept(weight, e.what());
      view_.SuspendWeighedGrid(false);
      StopWithAlarm(text::FillArgs(text::Translate("StationController",
                                                   "PESAGEM PARADA! A pesagem em espera de %1 não foi gravada e foi posta de lado. "
                                                   "Pese essa banda novamente e pressione \"Iniciar Pesagem\". Motivo: %2"),
                                   {Recorder::Describe(weight), e.what()}));
      return recorded;
    }
    recorder_.Committed(weight, *done, screen_.CurrentQueue().read);
    ++recorded;
    try {
      FinishRecording(weight, *done);
    } catch (const std::exception& e) {
      RecordingFailed(e.what());
      break;
    }
    view_.SuspendWeighedGrid(false);
    screen_.MarkRecorded(true);
  }
  ShowKept();
  return recorded;
}

void StationController::PrintOwedLabels() {
  for (const CommittedWeight& owed : recorder_.LabelsOwed()) {
    outputs_->PrintLabels(company_, owed.carcaca, owed.weight.half.banda, owed.weight.half.badge);
    recorder_.Labelled(owed.weight.token);
  }
}

void StationController::ShowKept() {
  std::vector<HalfKey> halves;
  for (const BoundWeight& w : recorder_.Kept()) halves.push_back({w.half.slaughterRecord, w.half.banda});
  std::string line;
  if (databaseAway_)
    line =
        text::Translate("StationController", "Sem conexão com o banco de dados. Pesagens em espera na estação: %n", nullptr, halves.size());
  else if (!halves.empty())
    line = text::Translate("StationController", "Pesagens em espera na estação, a gravar no banco de dados: %n", nullptr, halves.size());
  // Halves passed over are marked too, and named: they are weighed only when the operator names one.
  std::string setAside;
  for (const SetAsideHalf& h : recorder_.HalvesSetAside()) {
    halves.push_back(h.half);
    setAside += (setAside.empty() ? "" : ", ") + std::to_string(h.slaughterSequence) + h.half.banda;
  }
  if (!setAside.empty())
    line += (line.empty() ? "" : " · ") +
            text::FillArgs(text::Translate("StationController", "Bandas postas de lado (pesadas só quando indicadas): %1"), {setAside});
  view_.ShowKept(line, halves);
}

void StationController::ReverseLastWeighing() {
  // The last weighing the server knows is not the last one taken: undoing it would undo the
  // wrong half, and a kept weight would then land on the half undone.
  if (const size_t kept = WeighingsKept(); kept > 0) {
    view_.Tell(text::Translate("StationController",
                               "Não é possível estornar: há pesagens em espera na estação (%n). Estorne depois que forem "
                               "gravadas no banco de dados.",
                               nullptr, kept),
               ui::Icon::Warning);
    return;
  }
  std::optional<LastWeighing> last;
  try {
    last = recorder_.LastWeighed();
  } catch (const db::ConnectionLost& e) {
    return DatabaseLost(e.what());
  }
  if (!last)
    return view_.Tell(text::Translate("StationController",
                                      "Atenção! Não foi possível localizar pesagens realizadas por esta Estação de "
                                      "Trabalho ou não foi realizada nenhuma pesagem."),
                      ui::Icon::Error);
  // The question names the half it undoes, and the scale waits while it is open: "Sim" undoes
  // that half, never whatever is last by the time it is answered.
  SetPaused(true);
  view_.Ask(text::Translate("StationController", "Deseja estornar a ultima pesagem?") + "\n" +
                text::FillArgs(text::Translate("StationController", "%1, pesada às %2."), {Recorder::Describe(*last), last->time}),
            [this, asked = *last](bool yes) {
              struct Refresh {  // always, also after No, an abandonment or an error
                StationController& station;
                ~Refresh() { station.RefreshAfterReversal(); }
              } refresh{*this};
              SetPaused(!reading_);
              if (yes) ReverseLastConfirmed(asked);
            });
}

void StationController::RefreshAfterReversal() {
  if (databaseAway_) return;
  try {
    screen_.ReloadQueue();
    screen_.ReloadWeighed();
    screen_.ShowHighlight();
  } catch (const std::exception& e) {
    qCWarning(lcStation) << "refresh after reversal failed:" << e.what();
  }
}

void StationController::ReverseLastConfirmed(const LastWeighing& asked) {
  screen_.MarkRecorded(false);
  SetPaused(true);
  if (reading_) StopReading();
  try {
    const Reversal reversal = recorder_.ReverseLast(asked);
    if (reversal.refusal) return view_.Tell(*reversal.refusal, ui::Icon::Error);
    if (reversal.reported) OutboxWritten();
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
  }
}

void StationController::Exit() {
  SetPaused(true);
  view_.Close();
}

void StationController::Close() {
  // A modeless window closed is only hidden: nothing may go on recording behind it.
  refreshTimer_.stop();
  databaseRetry_.stop();
  // Kept weights stay in the station's journal and are recorded when it opens again.
  if (const size_t kept = WeighingsKept(); kept > 0) {
    qCWarning(lcStation) << "station closed with" << kept << "weighings kept in its journal";
    view_.Tell(text::Translate("StationController",
                               "Pesagens em espera na estação: %n. Elas serão gravadas no banco de dados quando a estação "
                               "for aberta novamente neste computador.",
                               nullptr, kept),
               ui::Icon::Warning);
  }
  if (reading_) StopReading();
  scale_.Stop();
}

void StationController::OutboxWritten() {
  if (!traceabilityRegistered_) return;
  outputs_->OutboxWritten();
  // Counted at once: the sender's own figure may wait behind a delivery that hangs.
  traceability::OutboxBacklog backlog = backlog_;
  ++backlog.pending;
  ShowBacklog(backlog);
}

void StationController::ShowBacklog(const traceability::OutboxBacklog& backlog) {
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

}  // namespace station
