#pragma once
// The weighing station's controller: it owns the station's state, runs the capture and
// recording cycle, the reversal and the queue refresh, and tells the view what changed. Scale
// characters arrive from a scale link on the user-interface thread; the database is reached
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
#include "peripherals/ScaleFrameParser.h"
#include "peripherals/ScaleLink.h"
#include "station/StationLinks.h"
#include "station/StationStore.h"
#include "station/StationView.h"
#include "station/WeighingCore.h"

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
  // The refresh timer's work: the queue again, and the grids after a recording.
  void RefreshQueue();
  // The operator scrolled the queue past the rows read: the next rows are read too, and kept in
  // every refresh after.
  void ReadMoreQueue();
  // Whether rows of the queue may lie beyond those read.
  bool QueueMayContinue() const;
  // The same for the weighed grid, scrolled to its oldest half read.
  void ReadMoreWeighed();
  bool WeighedMayContinue() const;
  // The operator chose a weighed half: its lot's summary is shown while the queue is empty.
  void SelectWeighedRow(int row);
  // The exit button: the window closes.
  void Exit();
  // The window closes: the scale link and the refresh stop.
  void Close();

  // No frame for this long means the scale is lost: shown at once, and reconnected by itself.
  void SetScaleSilenceLimit(std::chrono::milliseconds limit) { silence_.setInterval(limit); }

  bool IsReading() const { return reading_; }
  bool IsTakingReadings() const { return reading_ && !paused_; }
  bool IsArmed() const { return core_.IsArmed(); }
  double MinimumWeight() const { return minimumWeight_; }
  bool IsRefreshScheduled() const { return refreshTimer_.isActive(); }
  // Scale texts received since the station opened, and those kept for the next scale log.
  uint64_t TextsReceived() const { return textsReceived_; }
  size_t ScaleTextsKept() const { return scaleTexts_.size(); }
  const peripherals::ScaleLink* Scale() const { return scale_.get(); }
  const CompanyParameters& Company() const { return company_; }
  // The database server is away: the station says so and keeps the weighings it takes.
  bool IsDatabaseAway() const { return databaseAway_; }
  size_t WeighingsKept() const { return kept_.size(); }
  const OutboxBacklog& Backlog() const { return backlog_; }
  StationLinks& Links() { return *links_; }

 private:
  void OpenScale(bool again = false);
  void ScaleLost(const std::string& reason);
  void ScheduleReconnect();
  void Reconnect();
  void TakeCharacters(const std::string& characters);
  void TakeText(const std::string& text);
  void ProcessText(const std::string& text);
  void RecordStableWeight(double weight, double factor);
  // The queue, factors and tare as they are right before a half is recorded; false when the
  // server went away (the weight is then kept).
  bool ReadQueueBeforeRecording();
  void KeepText(const std::string& text);
  // The newest scale texts for the recording's log, none when none was kept.
  std::optional<std::string> ScaleLogText() const;
  void WriteScaleLogFailure(const std::exception_ptr& failure, int64_t carcaca);
  void LoadFactorsAndTara();
  // The queue and the lot it is on shown, with the parts asked: one round trip while the queue
  // stays on the lot already shown.
  void RefreshScreen(const RefreshParts& parts);
  std::pair<int64_t, db::Value> FactorsSource() const;
  void ReloadQueue();  // the queue and its lot, the open lots and the minimum weight
  void TakeOpenLots(std::vector<OpenLot> lots);
  std::optional<std::pair<int64_t, bool>> LotOfQueue() const;
  void ShowLot(int64_t lote, bool weighingInProgress);
  void ShowLot(LotShown shown, std::pair<int64_t, bool> lot);
  void ShowLotHeader(LotShown shown, std::pair<int64_t, bool> lot);
  void ReloadWeighed();
  void TakeWeighed(WeighedHalves weighed);
  void ReloadQueueAndWeighed();
  struct RecordedHalf {
    int64_t carcaca = 0;
    bool isNew = false;  // the recording made the carcass row
    Recorded store;      // what followed the commit
  };
  // A stable weight taken while the database was away; `inDoubt` is the half whose commit was
  // under way when the connection went.
  struct KeptWeighing {
    double weight = 0, factor = 0;
    std::optional<QueuedHalf> inDoubt;
    std::vector<std::string> scaleTexts;
  };
  RecordedHalf WriteHalf(const QueuedHalf& half, double weight, double factor);
  std::optional<RecordedHalf> ResolveAfterLoss(const QueuedHalf& half, double weight, double factor);
  RecordedHalf AlreadyRecorded(int64_t carcaca);
  void FinishRecording(const QueuedHalf& half, const RecordedHalf& recorded);
  void ResumeAfterRecording();
  void DatabaseLost(const std::string& reason);
  void TryDatabase();
  void KeepForLater(KeptWeighing weighing);
  void RecordKeptWeighings();
  void ReverseLast();
  void OutboxWritten();
  void ShowBacklog(const OutboxBacklog& backlog);
  void RecordingFailed(const std::string& reason);
  void ShowStatus(const std::string& text, bool error = false);
  void Beep(bool error);
  const WeighedHalf* SelectedWeighed() const;
  std::string LoteEcotrace() const;

  StationView& view_;
  StationStore store_;
  ScaleLinkFactory makeScaleLink_;
  std::unique_ptr<StationLinks> links_;
  std::unique_ptr<peripherals::ScaleLink> scale_;
  peripherals::ScaleFrameParser parser_;
  WeighingCore core_;
  QTimer refreshTimer_;
  QTimer silence_;    // restarted by every arrival from the scale
  QTimer reconnect_;  // the next try to reach a lost scale
  std::chrono::milliseconds reconnectWait_{0};
  bool scaleLost_ = false;
  QTimer databaseRetry_;  // the next try to reach a server that went away
  std::chrono::milliseconds databaseWait_{0};
  bool databaseAway_ = false;
  std::deque<KeptWeighing> kept_;
  OutboxBacklog backlog_;

  int companyCode_ = 0;
  CompanyParameters company_;
  std::string terminal_;
  db::Date day_;
  std::optional<serial::SerialSettings> stationPort_;
  peripherals::PeripheralParameters peripherals_;

  Queue queue_;
  WeighedHalves weighed_;
  int selectedWeighed_ = 0;
  std::vector<OpenLot> openLots_;
  std::optional<OpenLot> currentLot_;
  std::optional<LotHeader> header_;

  // Shown in the header and summary: the lot and whether its weighing is in progress.
  std::optional<std::pair<int64_t, bool>> shownLot_;
  int queueRows_ = kQueueRowsRead;
  int weighedRows_ = kWeighedRowsRead;

  WeighingFactors factors_;
  double tara_ = 0;
  // The purchase agent and species group factors_ and tara_ were read for: they do not change
  // within a lot, and the refresh timer reads them again so that an edit is seen within its period.
  std::optional<std::pair<int64_t, std::string>> factorsOf_;
  double minimumWeight_ = 0;

  bool traceabilityRegistered_ = false;
  bool reading_ = false;
  bool paused_ = true;
  bool justRecorded_ = false;
  int textsToSkip_ = 0;
  uint64_t textsReceived_ = 0;
  std::vector<std::string> scaleTexts_;
};

}  // namespace station
