#pragma once
// The weighing station's controller: it owns the station's state, runs the capture and
// recording cycle, the reversal and the queue refresh, and tells the view what changed. Scale
// readings arrive from the scale source on the user-interface thread; the database is reached
// through the station store on the connection it is given.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "peripherals/PeripheralParameters.h"
#include "peripherals/ScaleLink.h"
#include "peripherals/ScaleSource.h"
#include "station/Continuity.h"
#include "station/Recorder.h"
#include "station/ScreenState.h"
#include "station/StationOutputs.h"
#include "station/StationStore.h"
#include "station/StationView.h"
#include "station/WeighingCore.h"
#include "station/WeightJournal.h"

namespace station {

// Makes the link to the workstation's scale: its parameters and the serial settings of its row.
using ScaleLinkFactory =
    std::function<std::unique_ptr<peripherals::ScaleLink>(const peripherals::PeripheralParameters&, const serial::SerialSettings&)>;

class StationController : public QObject {
  Q_OBJECT
 public:
  StationController(StationView& view, db::Connection& database, ScaleLinkFactory makeScaleLink, QObject* parent = nullptr);
  ~StationController() override;

  // Loads the company's parameters, starts the traceability link and the queue refresh. A company
  // that classifies after the slaughter may not weigh here: the operator is told and the window closes.
  void Open();
  // Loads the workstation: its scale, the queue, the weighed halves and the label printers.
  void Show();

  void StartReading();
  void StopReading();
  void ToggleReading();
  // Records the next half of the queue with this net weight (the cycle calls it for a stable
  // weight; the deduction factor goes with it).
  void RecordHalf(double weight, double factor = 0);
  // Asks the operator, then takes back the company's most recent weighing of the day.
  void ReverseLastWeighing();
  // The next weight goes to the half the operator names (a half set aside is on the scale).
  void NameNextHalf();
  // The refresh timer's work: the queue again, and the grids after a recording.
  void RefreshQueue();
  // The operator scrolled the queue past the rows read: the next rows are read too, and kept in
  // every refresh after.
  void ReadMoreQueue() { screen_.ReadMoreQueue(); }
  // Whether rows of the queue may lie beyond those read.
  bool QueueMayContinue() const { return screen_.QueueMayContinue(); }
  // The same for the weighed grid, scrolled to its oldest half read.
  void ReadMoreWeighed() { screen_.ReadMoreWeighed(); }
  bool WeighedMayContinue() const { return screen_.WeighedMayContinue(); }
  // The operator chose a weighed half: its lot's summary is shown while the queue is empty.
  void SelectWeighedRow(int row) { screen_.SelectWeighedRow(row); }
  // The exit button: the window closes.
  void Exit();
  // The window closes: the scale link and the refresh stop.
  void Close();

  // No frame for this long means the scale is lost: shown at once, and reconnected by itself.
  void SetScaleSilenceLimit(std::chrono::milliseconds limit) { scale_.SetSilenceLimit(limit); }

  bool IsReading() const { return reading_; }
  bool IsTakingReadings() const { return reading_ && !paused_; }
  bool IsArmed() const { return core_.IsArmed(); }
  double MinimumWeight() const { return screen_.MinimumWeight(); }
  bool IsRefreshScheduled() const { return refreshTimer_.isActive(); }
  // Scale texts received since the station opened, and those kept for the next scale log.
  uint64_t TextsReceived() const { return scale_.TextsReceived(); }
  size_t ScaleTextsKept() const { return recorder_.ScaleTextsKept(); }
  const peripherals::ScaleLink* Scale() const { return scale_.Link(); }
  const CompanyParameters& Company() const { return company_; }
  // The database server is away: the station says so and keeps the weighings it takes, each bound
  // to its half, in its journal on the station's disk.
  bool IsDatabaseAway() const { return databaseAway_; }
  size_t WeighingsKept() const { return recorder_.KeptCount(); }
  const WeightJournal* Journal() const { return recorder_.Journal(); }
  const traceability::OutboxBacklog& Backlog() const { return backlog_; }
  StationOutputs& Outputs() { return *outputs_; }

 private:
  void ScaleLost();
  // Texts are taken only while reading and not paused (a recording, a question to the operator).
  void SetPaused(bool paused);
  void TakeText(const peripherals::ScaleText& text);
  void ProcessText(const peripherals::ScaleText& text);
  // A stable weight the scale gave, and the earliest its text may have been sent.
  struct StableWeight {
    double gross = 0, weight = 0, factor = 0;
    Continuity::Clock::time_point sentAfter;
  };
  // The scale came back near the half just recorded: the operator says whether it is the next.
  void AskNewHalf(const StableWeight& weight);
  // A stable weight to record: bound to the next half when the station saw it arrive, else the
  // operator names the half, or reading stops. `asAsked`: it is within tolerance of the weight the
  // operator called a new half (true when none was asked about).
  void RecordStableWeight(const StableWeight& weight, bool asAsked = true);
  // The queue, factors and tare as they are right before a half is recorded; false when the
  // server went away (the weight is then kept).
  bool ReadQueueBeforeRecording();
  // The operator reads the tag of the half on the scale and names it among the next halves.
  void AskWhichHalf(const StableWeight& weight);
  void RecordNamedHalf(const HalfKey& named, const StableWeight& weight);

  // The weight bound to the first half of the queue that no weight of this station holds; none
  // (and the station stopped, or told why) when there is no such half.
  std::optional<BoundWeight> Bind(double gross, double weight, double factor);
  // Recorded now, or joining the weights kept before it.
  void RecordBound(BoundWeight weight);
  // Records the bound weight now, or keeps it when the database is lost on the way.
  void Record(BoundWeight weight);
  // On the station's disk ahead of its commit; false (and reading stopped) when it cannot be.
  bool WriteAhead(const BoundWeight& weight);
  // The weight stays in the journal for the database to come back.
  void HeldOnDisk(const BoundWeight& weight);
  // A weight written ahead that cannot be recorded is set aside with the reason.
  void SetAsideIfKept(const BoundWeight& weight, const std::string& reason);
  // The follow-up of a committed half: false when it turned out not linked (nothing more to do).
  bool FinishRecording(const BoundWeight& weight, const CommittedHalf& recorded);
  void ResumeAfterRecording();
  void DatabaseLost(const std::string& reason);
  void TryDatabase();
  void OpenJournal();
  std::string JournalFullText() const;
  // The kept weights in order, each on its own half; stops at the first that cannot be recorded.
  size_t RecordKeptWeighings();
  void PrintOwedLabels();
  void ShowKept();
  // Another terminal recorded a half of this station's queue moments ago: stops reading, naming it.
  void OtherTerminalOnQueue(const std::string& terminal);
  // After the station's connection was made again: are the halves recorded lately still there?
  bool CheckRecentAfterReconnect(std::optional<double> weightOnScale = std::nullopt);
  void StopWithAlarm(const std::string& message);
  void ReverseLastConfirmed(const LastWeighing& asked);
  void RefreshAfterReversal();
  void OutboxWritten();
  void ShowBacklog(const traceability::OutboxBacklog& backlog);
  void RecordingFailed(const std::string& reason);
  void ShowStatus(const std::string& text, bool error = false);

  StationView& view_;
  StationStore store_;
  Recorder recorder_;
  ScreenState screen_;
  ScaleLinkFactory makeScaleLink_;
  std::unique_ptr<StationOutputs> outputs_;
  peripherals::ScaleSource scale_;
  WeighingCore core_;
  QTimer refreshTimer_;
  QTimer databaseRetry_;  // the next try to reach a server that went away
  std::chrono::milliseconds databaseWait_{0};
  bool databaseAway_ = false;
  double sameHalfTolerance_ = WeighingRules{}.sameHalfTolerance;
  Continuity continuity_;  // the gaps between the scale texts taken since the last half
  std::chrono::milliseconds unseenEmptyAfter_{0};
  std::chrono::milliseconds unseenHalf_{0};
  std::string journalError_;  // why the journal could not be opened: no reading without it
  bool nameNext_ = false;     // the operator names the half of the next weight
  bool readBefore_ = false;   // reading was started once in this window
  traceability::OutboxBacklog backlog_;

  int companyCode_ = 0;
  CompanyParameters company_;
  std::string terminal_;
  db::Date day_;
  std::optional<serial::SerialSettings> stationPort_;
  peripherals::PeripheralParameters peripherals_;

  bool traceabilityRegistered_ = false;
  // The weight the operator called a new half, until the scale shows a weight again or goes empty.
  std::optional<StableWeight> newHalfAsked_;
  bool reading_ = false;
  bool paused_ = true;
};

}  // namespace station
