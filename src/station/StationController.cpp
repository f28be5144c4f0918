#include "station/StationController.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <tuple>
#include <utility>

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
// A lost database is tried again after a short, growing wait.
constexpr std::chrono::milliseconds kFirstReconnectWait{250};
constexpr std::chrono::milliseconds kLongestReconnectWait{4000};
// The shortest time the scale stands empty between two halves at line pace.
constexpr std::chrono::milliseconds kUnseenEmptyAfter{1000};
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
  links_ = std::make_unique<StationLinks>(store_.Connection(), companyCode_,
                                          [this](const std::string& text, ui::Icon icon) { view_.Tell(text, icon); });
  traceabilityRegistered_ = store_.TraceabilityRegistered();
  links_->StartTraceability(traceabilityRegistered_);
  if (TraceabilitySender* sender = links_->Sender())
    connect(sender, &TraceabilitySender::BacklogChanged, this, [this](const OutboxBacklog& backlog) { ShowBacklog(backlog); });
  refreshTimer_.start();
}

void StationController::Show() {
  screen_.MarkRecorded(false);
  ShowStatus("");
  terminal_ = text::ToUpper(session::WorkstationName());
  day_ = store_.ServerDate();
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
  links_->SetWorkstation({terminal_, peripherals_.labelPrinter1, peripherals_.labelPrinter2, day_});
  if (company_.SimultaneousLabels()) links_->ConfigurePrinters(company_);
  OpenJournal();
}

void StationController::OpenJournal() {
  try {
    recorder_.SetStation({companyCode_, company_, terminal_, day_, traceabilityRegistered_});
    recorder_.OpenJournal();
  } catch (const std::exception& e) {
    // The station still records what the database takes at once; a weight it cannot commit stops
    // the line instead of being kept.
    qCCritical(lcStation) << "weighing journal not available:" << e.what();
    ShowStatus(text::Translate("StationController", "Atenção! O diário de pesagens da estação não pôde ser aberto."), true);
    return;
  }
  const size_t left = recorder_.KeptCount();
  if (left == 0) return;
  // A station closed, killed or crashed with weights kept: they go first, before any reading.
  qCWarning(lcStation) << left << "weighings kept by an earlier session; recording them";
  const size_t recorded = RecordKeptWeighings();
  if (recorded > 0 && recorder_.KeptCount() == 0)
    ShowStatus(text::Translate("StationController", "Pesagens guardadas de uma sessão anterior gravadas: %n", nullptr, recorded));
  screen_.ReloadQueue();
  screen_.ReloadWeighed();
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
  lastFrameAt_ = std::chrono::steady_clock::now();  // a half hanging now waits for the empty scale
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
  view_.ShowWeight("----.-", "-" + FormatNumber(screen_.Tara(), "0.0"));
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
    // Frames not seen for longer than an empty scale lasts (a slow recording, the frames discarded
    // after it, a reconnection, a stalled screen): the empty scale may have gone by unseen.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFrameAt_ > unseenEmptyAfter_) core_.EmptyMayGoUnseen();
    lastFrameAt_ = now;
    const WeighingStep step = core_.Take(reading, rules);
    view_.ShowWeight(step.netText, step.taraText);
    view_.ShowWeightColour(step.colour);
    if (step.status) ShowStatus(*step.status);
    view_.PaintNow();
    if (step.askNewHalf) return AskNewHalf(reading.gross, step.weight, step.factor);
    // A half the operator called new that left before its weight came again: the weight asked about.
    if (newHalfAsked_ && reading.gross < screen_.MinimumWeight()) {
      const NewHalfAsked asked = *std::exchange(newHalfAsked_, std::nullopt);
      return RecordStableWeight(asked.gross, asked.weight, asked.factor);
    }
    if (step.record) {
      newHalfAsked_.reset();
      RecordStableWeight(reading.gross, step.weight, step.factor);
    }
  } catch (const std::exception& e) {
    view_.Tell(text::Translate("StationController", "Erro na Rotina de Pesagem Genérica. Erro:") + std::string(e.what()), ui::Icon::Error);
  }
}

void StationController::AskNewHalf(double gross, double weight, double factor) {
  // Never a silent choice: the scale came back near the weight just recorded, and only the
  // operator can see whether that half still hangs there.
  // The half named is the one the weight would be bound to: not one a kept weight holds.
  const QueuedHalf* next = recorder_.FirstFreeHalf(screen_.CurrentQueue());
  const std::string half = next ? text::FillArgs(text::Translate("StationController", "sequência %1 banda %2"),
                                                 {std::to_string(next->slaughterSequence), next->banda})
                                : std::string("-");
  SetPaused(true);  // no scale text is handled while the operator answers
  view_.Ask(text::FillArgs(text::Translate("StationController",
                                           "A balança voltou sem passar vazia e mostra %1 kg, perto da última banda gravada. É a próxima "
                                           "banda da fila (%2)? Responda Não se ainda for a banda gravada."),
                           {FormatNumber(weight, "0.0"), half}),
            [this, asked = NewHalfAsked{gross, weight, factor}](bool newHalf) {
              SetPaused(!reading_);
              lastFrameAt_ = std::chrono::steady_clock::now();  // the answer's time is no gap in the texts
              if (!newHalf || !reading_) return;
              // The weight recorded is the one on the scale once the operator has answered (the half
              // seen then, not a reading from before the question); the one asked about only when
              // the scale is empty before a weight comes again.
              core_.Arm();
              newHalfAsked_ = asked;
            });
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
  SetPaused(true);
  Record(std::move(*bound));
  SetPaused(!reading_);  // a failed recording stopped the reading and keeps it stopped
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

// ---------------------------------------------------------------------------------------------
// Recording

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
    StopWithAlarm(text::FillArgs(text::Translate("StationController",
                                                 "Atenção! Nenhuma banda conhecida da fila para o peso de %1 kg: o peso não foi gravado e "
                                                 "a leitura foi parada."),
                                 {FormatNumber(weight, "0.0")}));
    return std::nullopt;
  }
  return recorder_.Bind(*half, gross, weight, factor, screen_.Tara());
}

void StationController::Record(BoundWeight weight) {
  refreshTimer_.stop();
  SetPaused(true);
  view_.SuspendWeighedGrid(true);
  try {
    std::optional<CommittedHalf> recorded;
    try {
      recorded = recorder_.Write(weight, screen_.OpenLotOf(weight.half.lote));
    } catch (const db::ConnectionLost& e) {
      qCWarning(lcStation).noquote() << "connection lost while recording:" << QString::fromStdString(e.what());
      try {
        recorded = recorder_.CommitAfterLoss(weight, screen_.OpenLotOf(weight.half.lote));  // on the new connection
      } catch (const db::ConnectionLost& again) {
        Keep(weight);
        DatabaseLost(again.what());
        view_.SuspendWeighedGrid(false);
        refreshTimer_.start();
        return;
      }
    }
    if (FinishRecording(weight, *recorded)) ResumeAfterRecording();
  } catch (const RecordingAbandoned& e) {
    view_.Tell(e.Message(), ui::Icon::Error);
    RecordingFailed(e.what());
  } catch (const std::exception& e) {
    RecordingFailed(e.what());
  }
}

bool StationController::FinishRecording(const BoundWeight& weight, const CommittedHalf& recorded) {
  const QueuedHalf& half = weight.half;
  recorder_.Remember(weight);
  OutboxWritten();
  bool labelled = false;
  try {
    screen_.LoadFactorsAndTara();
    ShowStatus(text::Translate("StationController", "Peso Confirmado!"));
    if (recorded.store.scaleLogError) recorder_.WriteScaleLogFailure(recorded.store.scaleLogError, recorded.carcaca);
    links_->PrintLabels(company_, recorded.carcaca, half.banda, half.badge);
    labelled = true;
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
    // The half is recorded; the rest of its follow-up waits for the database to come back.
    if (!labelled) labelsOwed_.push_back({recorded.carcaca, half.banda, half.badge});
    DatabaseLost(e.what());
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

bool StationController::CheckRecentAfterReconnect(std::optional<double> weightOnScale) {
  const std::vector<BoundWeight> lost = recorder_.LostSinceReconnect();
  if (lost.empty()) return true;
  std::string names;
  for (const BoundWeight& w : lost) names += (names.empty() ? "" : "; ") + Recorder::Describe(w);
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

void StationController::Keep(const BoundWeight& weight) {
  // On the station's disk before anything is shown: a weight the database could not take is
  // never only in memory.
  try {
    recorder_.Keep(weight);
  } catch (const std::exception& e) {
    qCCritical(lcStation).noquote() << "weighing" << QString::fromStdString(weight.token) << "not kept:" << e.what();
    StopWithAlarm(
        text::FillArgs(text::Translate("StationController", "Atenção! O peso de %1 não pôde ser guardado na estação e não foi gravado: %2"),
                       {Recorder::Describe(weight), e.what()}));
    return;
  }
  qCWarning(lcStation).noquote() << "weighing kept to record later:" << QString::fromStdString(weight.token)
                                 << QString::fromStdString(Recorder::Describe(weight));
  SetPaused(!reading_);
  ShowKept();
  if (recorder_.JournalFull()) StopWithAlarm(JournalFullText());
}

std::string StationController::JournalFullText() const {
  return text::FillArgs(text::Translate("StationController",
                                        "Atenção! Limite de pesagens guardadas na estação atingido (%1): a leitura fica parada até o "
                                        "banco de dados voltar."),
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
      // Never on another half: it is set aside, and the line stops until the operator has seen it.
      recorder_.SetAside(weight.token, e.what());
      view_.SuspendWeighedGrid(false);
      ShowKept();
      StopWithAlarm(text::FillArgs(text::Translate("StationController", "Atenção! Pesagem guardada não gravada: %1. %2"),
                                   {Recorder::Describe(weight), e.what()}));
      return recorded;
    }
    recorder_.KeptRecorded(weight.token);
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
  while (!labelsOwed_.empty()) {
    const OwedLabel& owed = labelsOwed_.front();
    links_->PrintLabels(company_, owed.carcaca, owed.banda, owed.badge);
    labelsOwed_.erase(labelsOwed_.begin());
  }
}

void StationController::ShowKept() {
  std::vector<HalfKey> halves;
  for (const BoundWeight& w : recorder_.Kept()) halves.push_back({w.half.slaughterRecord, w.half.banda});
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
    view_.Tell(text::Translate("StationController",
                               "Não é possível estornar: há pesagens guardadas na estação aguardando gravação (%n). Estorne depois que "
                               "forem gravadas.",
                               nullptr, kept),
               ui::Icon::Warning);
    return;
  }
  view_.Ask(text::Translate("StationController", "Deseja estornar a ultima pesagem?"), [this](bool yes) {
    struct Refresh {  // always, also after No, an abandonment or an error
      StationController& station;
      ~Refresh() { station.RefreshAfterReversal(); }
    } refresh{*this};
    if (yes) ReverseLastConfirmed();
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

void StationController::ReverseLastConfirmed() {
  screen_.MarkRecorded(false);
  SetPaused(true);
  if (reading_) StopReading();
  try {
    ReverseLast();
  } catch (const db::ConnectionLost& e) {
    DatabaseLost(e.what());
  }
}

void StationController::ReverseLast() {
  const Reversal reversal = recorder_.ReverseLast();
  if (reversal.refusal) return view_.Tell(*reversal.refusal, ui::Icon::Error);
  if (reversal.reported) OutboxWritten();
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
                               "Pesagens guardadas na estação: %n. Elas serão gravadas quando a estação for aberta "
                               "novamente neste computador.",
                               nullptr, kept),
               ui::Icon::Warning);
  }
  if (reading_) StopReading();
  scale_.Stop();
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

}  // namespace station
