#pragma once
// Records each stable weight on the half it was bound to, or on none. A weight is bound to its
// half the moment the scale confirms it; it is committed with a token that alone tells, after a
// lost connection, whether its commit happened; one the database cannot take is kept in the
// station's journal and recorded later, in order. The recorder knows nothing of the screen: it
// throws what went wrong, and the station tells the operator.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "station/StationStore.h"
#include "station/WeightJournal.h"

namespace station {

// The recording was abandoned with an operator message of its own.
class RecordingAbandoned : public std::runtime_error {
 public:
  explicit RecordingAbandoned(std::string message) : std::runtime_error("Operation aborted"), message_(std::move(message)) {}
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// The station a recording is made for, as it was opened.
struct RecordingStation {
  int company = 0;
  CompanyParameters parameters;
  std::string terminal;
  db::Date day;
  bool reportsTraceability = false;  // the recording's message to the traceability service goes with it
};

// A half's recording as committed.
struct CommittedHalf {
  int64_t carcaca = 0;
  bool isNew = false;  // the recording made the carcass row
  Recorded store;      // what followed the commit
};

// A reversal done, or the operator's message when there is nothing it may take back.
struct Reversal {
  std::optional<std::string> refusal;
  bool reported = false;  // its cancel is in the traceability service's outbox
};

class Recorder {
 public:
  explicit Recorder(StationStore& store);

  void SetStation(RecordingStation station) { station_ = std::move(station); }

  // The scale texts of the weight being taken, for its recording's log.
  void KeepScaleText(const std::string& text);
  void ForgetScaleTexts() { scaleTexts_.clear(); }
  size_t ScaleTextsKept() const { return scaleTexts_.size(); }

  // The first half of the queue that no weight of this station holds already and that was not
  // set aside: the queue read last does not know of the weights kept since, nor of those
  // committed after it was read. Null when there is none.
  const QueuedHalf* FirstFreeHalf(const Queue& queue) const;
  // The halves the operator may name for a weight: those set aside first, then the next free ones
  // of the queue, at most `most`.
  std::vector<const QueuedHalf*> HalvesToName(const Queue& queue, size_t most) const;
  // A weight bound to `half` with a new token and the scale texts kept for it.
  BoundWeight Bind(const QueuedHalf& half, double gross, double weight, double factor, double tara) const;

  // On the station's disk before its commit; throws when it cannot be written (nothing recorded).
  void WriteAhead(const BoundWeight& weight);
  // Writes the half's carcass row, its link, token and message in one transaction. `lot`: the
  // half's lot when it is open. Throws db::ConnectionLost when the connection went on the way.
  CommittedHalf Write(const BoundWeight& weight, const std::optional<OpenLot>& lot);
  // After a lost connection, or for a kept weight: done already when our token is there; refused
  // when the half was weighed or reversed elsewhere, or the animal is not the one it was bound
  // to; otherwise written now.
  CommittedHalf CommitAfterLoss(BoundWeight& weight, const std::optional<OpenLot>& lot);
  // The commit happened: the journal says so, and the half is no longer free in the queue read
  // before it. `queueRead`: the read of the queue it was bound from.
  void Committed(const BoundWeight& weight, const CommittedHalf& recorded, uint64_t queueRead);
  void Labelled(const std::string& token);
  // Committed halves whose labels were never printed (the station went away first).
  std::vector<CommittedWeight> LabelsOwed() const;
  // The log keeps why its texts are missing.
  void WriteScaleLogFailure(const std::exception_ptr& failure, int64_t carcaca);
  // A row the recording made that turned out not linked to the day's animal goes.
  void Unlink(const CommittedHalf& half);

  // The terminal's journal, tied to `database`. Opening replaces the one open; throws when it
  // cannot be opened, is held by another station or belongs to another database.
  void OpenJournal(const std::string& database);
  bool HasJournal() const { return journal_ != nullptr; }
  const WeightJournal* Journal() const { return journal_.get(); }
  // Weights written ahead and not yet committed, oldest first.
  const std::vector<BoundWeight>& Kept() const;
  size_t KeptCount() const { return journal_ ? journal_->Count() : 0; }
  size_t JournalLimit() const { return journalLimit_; }
  bool JournalFull() const { return KeptCount() >= journalLimit_; }
  // It cannot be recorded: out of the kept weights, with its reason.
  void SetAside(const std::string& token, const std::string& reason) { journal_->SetAside(token, reason); }
  // The operator named `named` for a weight: the free halves before it are set aside.
  void SetAsideBefore(const Queue& queue, const QueuedHalf& named, const std::string& reason);
  const std::vector<SetAsideHalf>& HalvesSetAside() const;
  bool IsSetAside(const QueuedHalf& half) const;

  // After a reconnection since the last look (and at the first look), the committed weights the
  // server no longer has (set aside in the journal); none otherwise. Those it has leave the journal.
  std::vector<BoundWeight> LostSinceReconnect();

  // The company's most recent weighing of the day, for the operator to confirm; none when there is none.
  std::optional<LastWeighing> LastWeighed();
  // Takes back `asked`, when it is still the company's most recent weighing of the day, with its
  // current-account entry and the cancel for the traceability service, in one transaction;
  // otherwise nothing, and the operator is told.
  Reversal ReverseLast(const LastWeighing& asked);

  // "sequência 15 banda A (150.0 kg)", for the operator.
  static std::string Describe(const BoundWeight& weight);
  static std::string Describe(const QueuedHalf& half, double weight);
  static std::string Describe(const LastWeighing& weighing);
  // "sequência 15 banda A", as the carcass's tag names it.
  static std::string Name(const QueuedHalf& half);

 private:
  std::optional<std::string> ScaleLogText() const;
  CommittedHalf WriteOnce(const BoundWeight& weight, const std::optional<OpenLot>& lot);
  CommittedHalf AlreadyRecorded(const BoundWeight& weight, int64_t carcaca);

  StationStore& store_;
  RecordingStation station_;
  std::vector<std::string> scaleTexts_;
  std::unique_ptr<WeightJournal> journal_;
  size_t journalLimit_ = 0;
  // Halves committed after the queue they were bound from was read, with that read.
  struct CommittedAfterRead {
    HalfKey half;
    uint64_t queueRead = 0;
  };
  std::vector<CommittedAfterRead> committedAfterRead_;
  std::optional<uint64_t> reconnectsSeen_;  // none: the first look checks too
};

}  // namespace station
