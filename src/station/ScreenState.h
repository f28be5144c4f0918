#pragma once
// What the station's screen shows of the database: the queue and its paging, the weighed halves,
// the lot's header and summaries, the open lots, the weighing factors and tare of the next half,
// and which first row is highlighted. It reads through the station's store and shows through the
// station's view; the controller says when.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "station/StationStore.h"
#include "station/StationView.h"
#include "station/WeighingCore.h"

namespace station {

class ScreenState {
 public:
  ScreenState(StationView& view, StationStore& store) : view_(view), store_(store) {}

  // The company and the day the screen shows; `companyTara`: the tare when the species group has none.
  void SetStation(int company, const db::Date& day, double companyTara);

  // The queue and the lot it is on shown, with the parts asked: one round trip while the queue
  // stays on the lot already shown.
  void Refresh(const RefreshParts& parts);
  void ReloadQueue() { Refresh({.openLots = true}); }  // the queue and its lot, the open lots and the minimum weight
  void ReloadWeighed();
  void ReloadQueueAndWeighed();

  // The operator scrolled past the rows read: the next rows are read too, and kept in every
  // refresh after.
  void ReadMoreQueue();
  bool QueueMayContinue() const;
  void ReadMoreWeighed();
  bool WeighedMayContinue() const;
  // The operator chose a weighed half: its lot's summary is shown while the queue is empty.
  void SelectWeighedRow(int row);

  // The factors and tare of the next half, read when its purchase agent or species group changed.
  void LoadFactorsAndTara();
  // Every factor row of the lot's purchase agent, read at the opening; read again before use.
  void LoadAllFactors();
  void ForgetFactors() { factorsOf_.reset(); }

  // The first row of the weighed grid is green right after a recording, else the queue's.
  void MarkRecorded(bool recorded) { justRecorded_ = recorded; }
  bool JustRecorded() const { return justRecorded_; }
  void ShowHighlight() { view_.ShowHighlight(justRecorded_); }

  const Queue& CurrentQueue() const { return queue_; }
  const QueuedHalf* Next() const { return queue_.Next(); }
  std::optional<OpenLot> OpenLotOf(int64_t lote) const;
  const WeighingFactors& Factors() const { return factors_; }
  double Tara() const { return tara_; }
  double MinimumWeight() const { return minimumWeight_; }

 private:
  std::pair<int64_t, db::Value> FactorsSource() const;
  void TakeOpenLots(std::vector<OpenLot> lots);
  std::optional<int64_t> LotOfQueue() const;
  void ShowLot(int64_t lote);
  void ShowLot(LotShown shown, int64_t lote);
  void ShowLotHeader(LotShown shown, int64_t lote);
  void TakeWeighed(WeighedHalves weighed);
  const WeighedHalf* SelectedWeighed() const;

  StationView& view_;
  StationStore& store_;
  int company_ = 0;
  db::Date day_;
  double companyTara_ = 0;

  Queue queue_;
  uint64_t queueReads_ = 0;
  WeighedHalves weighed_;
  int selectedWeighed_ = 0;
  std::vector<OpenLot> openLots_;
  std::optional<LotHeader> header_;
  std::optional<int64_t> shownLot_;  // the lot of the header and summary
  int queueRows_ = kQueueRowsRead;
  int weighedRows_ = kWeighedRowsRead;
  bool justRecorded_ = false;

  WeighingFactors factors_;
  double tara_ = 0;
  // The purchase agent and species group factors_ and tara_ were read for: they do not change
  // within a lot, and the refresh timer reads them again so that an edit is seen within its period.
  std::optional<std::pair<int64_t, std::string>> factorsOf_;
  double minimumWeight_ = 0;
};

}  // namespace station
