#pragma once
// The station's journal of weights not yet committed: a weight the database could not take at
// once is written here, bound to its half, before anything is shown, and stays until its
// recording is known to be committed. It lives on the station's own disk (see local::LocalDatabase),
// so a station closed, killed or crashed finds its weights again when it opens on the same
// terminal. A weight that turned out not to be recordable is set aside with the reason, never
// deleted.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/local/LocalDatabase.h"
#include "station/StationStore.h"

namespace station {

// A stable weight bound to the half it was taken for, the moment the scale confirmed it.
struct BoundWeight {
  std::string token;  // unique to this weighing; written with the recording
  QueuedHalf half;    // as the queue had it then
  double gross = 0, weight = 0, factor = 0, tara = 0;
  std::string scaleLog;   // the scale texts for the recording's log (empty: none kept)
  int64_t takenAtMs = 0;  // wall clock, ms since the epoch
};

// A new token for a weighing.
std::string NewWeighingToken();

class WeightJournal {
 public:
  // The journal of a company's station on a terminal, in the module's state folder.
  static std::filesystem::path FileFor(int company, const std::string& terminal);

  explicit WeightJournal(const std::filesystem::path& file);

  void Keep(const BoundWeight& weight);
  // The weights kept, oldest first.
  const std::vector<BoundWeight>& Kept() const { return kept_; }
  size_t Count() const { return kept_.size(); }
  // Its recording is committed: it leaves the journal.
  void Recorded(const std::string& token);
  // It cannot be recorded (the half was weighed elsewhere, a statement refused it): it stays in
  // the file with the reason, out of the kept weights.
  void SetAside(const std::string& token, const std::string& reason);
  size_t SetAsideCount();

 private:
  void Load();
  void Forget(const std::string& token);

  local::LocalDatabase file_;
  std::vector<BoundWeight> kept_;  // what the file's kept rows say, in order
};

}  // namespace station
