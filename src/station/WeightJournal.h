#pragma once
// The station's journal, on the terminal's own disk: every weight bound to its half is written
// here before its commit, and stays until the commit is known to have happened and been checked.
// So the recording that goes through at once and the one kept while the database is away are one
// path, and a station closed, killed or crashed anywhere between the scale and the server finds
// its weights again when it opens on the same terminal, whoever logs in. What the journal holds:
//  - kept weights, not yet committed, replayed in order, each against its own half;
//  - committed weights, until a look at the server after a lost connection has found their
//    tokens (a standby promoted without them would put those halves back in the queue), and
//    while their labels are still owed;
//  - weights set aside (they cannot be recorded) and halves set aside (the operator named a later
//    half): kept with the reason, never deleted and never bound.
// It is the terminal's: one file per company and terminal in a folder every operator of the
// computer shares, held under a lock (a second station on the terminal is refused), and tied to
// the database it was written for.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/LocalDatabase.h"
#include "station/StationStore.h"
#include "station/StationView.h"

namespace station {

// A stable weight bound to the half it was taken for, the moment the scale confirmed it.
struct BoundWeight {
  std::string token;  // unique to this weighing; written with the recording
  QueuedHalf half;    // as the queue had it then
  double gross = 0, weight = 0, factor = 0, tara = 0;
  std::string scaleLog;   // the scale texts for the recording's log (empty: none kept)
  int64_t takenAtMs = 0;  // wall clock, ms since the epoch
};

// A committed weight the journal still holds.
struct CommittedWeight {
  BoundWeight weight;  // without its scale texts
  int64_t carcaca = 0;
  bool labelsOwed = false;
};

// A half the operator passed over by naming a later one.
struct SetAsideHalf {
  HalfKey half;
  int64_t slaughterSequence = 0;
};

// A new token for a weighing.
std::string NewWeighingToken();

// Another station holds the terminal's journal.
class JournalInUse : public local::LocalError {
 public:
  using local::LocalError::LocalError;
};

// The journal was written for another database: what it holds belongs there.
class JournalOfAnotherDatabase : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WeightJournal {
 public:
  // The terminal's folder: [station] journal_folder, else $PESAGEM_ABATE_JOURNAL_FOLDER, else
  // /var/lib/pesagem-abate; created and checked (files::SharedFolder).
  static std::filesystem::path Folder();
  // The journal of a company's station on a terminal. Two terminal names never share a file.
  static std::filesystem::path FileFor(int company, const std::string& terminal);
  // Where a journal of the per-user kind earlier versions kept lived, for its weights to be taken over.
  static std::filesystem::path EarlierFileFor(int company, const std::string& terminal);

  // Opens it under its lock; throws JournalInUse or local::LocalError.
  explicit WeightJournal(const std::filesystem::path& file);

  const std::filesystem::path& File() const { return file_.File(); }
  // Ties the journal to `database` (its identity); throws JournalOfAnotherDatabase when it holds
  // weights not yet recorded in another. Weights recorded there and halves set aside there are
  // set aside and forgotten.
  void CheckDatabase(const std::string& database);

  // Written ahead of the commit: kept until it is committed or set aside.
  void Keep(const BoundWeight& weight);
  // The weights kept, oldest first.
  const std::vector<BoundWeight>& Kept() const { return kept_; }
  size_t Count() const { return kept_.size(); }
  // Its recording is committed (as `carcaca`); its labels are owed until Labelled.
  void Committed(const std::string& token, int64_t carcaca);
  void Labelled(const std::string& token);
  // Committed weights not yet confirmed after a loss, or with labels owed, oldest first.
  const std::vector<CommittedWeight>& Committed() const { return committed_; }
  // Found on the server after a loss: they leave, once their labels are printed.
  void Confirmed(const std::vector<std::string>& tokens);
  // A kept weight that cannot be recorded, or a committed one the server no longer has: it stays
  // in the file with the reason, out of the others.
  void SetAside(const std::string& token, const std::string& reason);
  size_t SetAsideCount();

  // Halves passed over on `day` ("yyyy-mm-dd"); those of other days are forgotten at the opening.
  void SetAsideHalves(const std::vector<SetAsideHalf>& halves, const std::string& day, const std::string& reason);
  const std::vector<SetAsideHalf>& HalvesSetAside() const { return halvesSetAside_; }
  // The operator named it after all.
  void TakeBackHalf(const HalfKey& half);
  void ForgetHalvesOfOtherDays(const std::string& day);

  // Takes over the weights still kept in a journal of the earlier kind; returns how many.
  size_t TakeOver(const std::filesystem::path& earlier);

 private:
  void Migrate();
  void Load();
  void Forget(const std::string& token);

  local::LocalDatabase file_;
  std::vector<BoundWeight> kept_;  // what the file's kept rows say, in order
  std::vector<CommittedWeight> committed_;
  std::vector<SetAsideHalf> halvesSetAside_;
};

}  // namespace station
