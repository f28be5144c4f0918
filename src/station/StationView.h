#pragma once
// What the weighing station shows, as its controller sees it. The station window implements it;
// tests use a recording view. Nothing here runs events: PaintNow() paints at once, and messages
// and questions are shown once the event at hand is handled, so a scale text is never handled
// inside another.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/ui/Dialogs.h"
#include "station/StationRecords.h"
#include "station/WeighingCore.h"

namespace station {

class StationView {
 public:
  virtual ~StationView() = default;
  // A message the operator must acknowledge.
  virtual void Tell(const std::string& text, ui::Icon icon) = 0;
  // A yes/no question; `answer` is called with the operator's answer (never when the window is
  // gone first).
  virtual void Ask(const std::string& question, std::function<void(bool yes)> answer) = 0;
  // The operator picks one of `options` (a digit and Enter) or none of them (Esc); `answer` is
  // called as Ask's is.
  virtual void Choose(const std::string& question, const std::vector<std::string>& options,
                      std::function<void(std::optional<size_t> chosen)> answer) = 0;
  // The beep of a recording, or the error beep.
  virtual void Sound(bool error) = 0;
  virtual void ShowStatus(const std::string& text, bool error) = 0;
  // Messages the traceability service has yet to receive; empty text when none (nothing shown),
  // `late` when the oldest waits too long.
  virtual void ShowBacklog(const std::string& text, bool late) = 0;
  // Weights kept on the station while the database is away or before they are recorded: a
  // steady line for as long as it lasts (empty text: none) and the halves they hold, marked in
  // the queue.
  virtual void ShowKept(const std::string& text, const std::vector<HalfKey>& halves) = 0;
  virtual void ShowWeight(const std::string& net, const std::string& tara) = 0;
  virtual void ShowWeightColour(WeightColour colour) = 0;
  virtual void ShowReading(bool reading) = 0;  // "&Parar Pesagem" on red, or "&Iniciar Pesagem" on green
  virtual void ShowQueue(const db::DataSet& queue) = 0;
  virtual void ShowWeighed(const db::DataSet& weighed) = 0;
  // `progress`: the animal on the scale (or the last begun) / the lot's animals.
  virtual void ShowLotHeader(const db::DataSet& header, const std::string& progress) = 0;
  virtual void ShowSummary(const LotSummary& summary) = 0;
  virtual void ShowPanels(const SummaryPanels& panels) = 0;
  // Green first row: of the weighed grid right after a recording, else of the queue.
  virtual void ShowHighlight(bool justRecorded) = 0;
  virtual void SuspendWeighedGrid(bool suspended) = 0;
  virtual void PaintNow() = 0;
  virtual void Close() = 0;  // closes the window once its pending events have run
};

}  // namespace station
