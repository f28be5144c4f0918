#pragma once
// Records each stable weight on the half it was bound to, or on none. A weight is bound to its
// half the moment the scale confirms it; it is committed with a token that alone tells, after a
// lost connection, whether its commit happened; one the database cannot take is kept in the
// station's journal and recorded later, in order. The recorder knows nothing of the screen: it
// throws what went wrong, and the station tells the operator.
#include <chrono>
#include <cstdint>
#include <deque>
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

  // The first half of the queue that no kept weight holds already: the queue read last does not
  // know of the weights kept since. Null when there is none.
  const QueuedHalf* FirstFreeHalf(const Queue& queue) const;
  // A weight bound to `half` with a new token and the scale texts kept for it.
  BoundWeight Bind(const QueuedHalf& half, double gross, double weight, double factor, double tara) const;

  // Writes the half's carcass row, its link, token and message in one transaction. `lot`: the
  // half's lot when it is open. Throws db::ConnectionLost when the connection went on the way.
  CommittedHalf Write(const BoundWeight& weight, const std::optional<OpenLot>& lot);
  // After a lost connection, or for a kept weight: done already when our token is there; refused
  // when the half was weighed or reversed elsewhere; otherwise written now.
  CommittedHalf CommitAfterLoss(BoundWeight& weight, const std::optional<OpenLot>& lot);
  // The log keeps why its texts are missing.
  void WriteScaleLogFailure(const std::exception_ptr& failure, int64_t carcaca);
  // A row the recording made that turned out not linked to the day's animal goes.
  void Unlink(const CommittedHalf& half);

  // The journal of kept weights. Opening replaces the one open; throws when it cannot be opened.
  void OpenJournal();
  bool HasJournal() const { return journal_ != nullptr; }
  const WeightJournal* Journal() const { return journal_.get(); }
  const std::vector<BoundWeight>& Kept() const;
  size_t KeptCount() const { return journal_ ? journal_->Count() : 0; }
  size_t JournalLimit() const { return journalLimit_; }
  bool JournalFull() const { return KeptCount() >= journalLimit_; }
  // On the station's disk before anything is shown; throws when it cannot be kept.
  void Keep(const BoundWeight& weight);
  void KeptRecorded(const std::string& token) { journal_->Recorded(token); }
  void SetAside(const std::string& token, const std::string& reason) { journal_->SetAside(token, reason); }

  // Committed recordings are remembered for a while: a standby promoted without our latest
  // commits (asynchronous replication) puts those halves back in the queue, and the weights that
  // follow would land on them.
  void Remember(const BoundWeight& weight);
  // After a reconnection since the last look, the recent weights the server no longer has (they
  // are forgotten); none otherwise.
  std::vector<BoundWeight> LostSinceReconnect();

  // Takes back the company's most recent weighing of the day, with its current-account entry and
  // the cancel for the traceability service, in one transaction.
  Reversal ReverseLast();

  // "sequência 15 banda A (150.0 kg)", for the operator.
  static std::string Describe(const BoundWeight& weight);

 private:
  std::optional<std::string> ScaleLogText() const;
  CommittedHalf AlreadyRecorded(const BoundWeight& weight, int64_t carcaca);

  StationStore& store_;
  RecordingStation station_;
  std::vector<std::string> scaleTexts_;
  std::unique_ptr<WeightJournal> journal_;
  size_t journalLimit_ = 0;
  struct RecentRecording {
    BoundWeight weight;
    std::chrono::steady_clock::time_point at;
  };
  std::deque<RecentRecording> recent_;
  std::chrono::milliseconds recentWindow_{0};
  uint64_t reconnectsSeen_ = 0;
};

}  // namespace station
