#pragma once
// Delivers the company's traceability outbox from a worker thread of its own, on a database
// connection of its own (the station's parameters, the station's company), so that neither a
// hanging service nor a slow database holds the operator's screen. Pending messages of the
// company, also those an earlier or another station left, go out oldest first, each half's in the
// order they were made. A delivery is one request; a failed one is tried again after a growing
// wait counted from its end, while the other halves go on, and after traceability/attempts
// attempts the message is set aside as refused. Two messages failing in a row say the service
// itself is away: the sender then waits before it tries any. The backlog is reported to the
// station. The connect and read time-outs of the service are installation settings
// (traceability/connect_timeout_ms, traceability/read_timeout_ms), and so is how often the
// backlog is reported while it drains (traceability/backlog_ms).
#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/db/Connection.h"
#include "traceability/TraceabilityOutbox.h"

namespace traceability {

class EcoTraceClient;

class TraceabilitySender : public QObject {
  Q_OBJECT
 public:
  // Opens the sender's connection and checks the integration's address (throws, in Portuguese,
  // when it has no numeric port); Start begins delivering.
  TraceabilitySender(const db::ParamList& params, int company, QObject* parent = nullptr);
  ~TraceabilitySender() override;
  TraceabilitySender(const TraceabilitySender&) = delete;
  TraceabilitySender& operator=(const TraceabilitySender&) = delete;

  void Start();
  // Something was added to the outbox: deliver now rather than at the next look.
  void Wake();
  // Ends the worker; a call to the service in progress is given up.
  void Stop();

  // Who the sender's connection works as (read, and logged, when it connects).
  struct SessionIdentity {
    int company = 0;
    std::string role;
  };
  SessionIdentity Session() const;
  // Messages done with (accepted or refused by the service, or set aside) since Start.
  uint64_t Delivered() const { return delivered_; }

 Q_SIGNALS:
  // From the worker thread; connect with the default (queued) connection.
  void BacklogChanged(OutboxBacklog backlog);

 private:
  void Run();
  // Delivers what is due; returns how long until the next message is due (or the next look).
  std::chrono::milliseconds DeliverDue();
  // One message, in the transaction that took it on the server connection of `generation`; false
  // when the service did not answer it (it was put off, or set aside after its last attempt).
  // Throws db::ConnectionLost when the turn was lost on the way.
  bool Deliver(TraceabilityOutbox& outbox, const OutboxEntry& entry, uint64_t generation);
  // What a message set aside after its last attempt is kept with.
  std::string FailureReason(int attempts) const;
  // Throws unless the company's turn taken on the server connection of `generation` is still held.
  void EnsureTurn(TraceabilityOutbox& outbox, uint64_t generation);
  std::chrono::milliseconds RetryWait(int attempts) const;
  void PublishBacklog(TraceabilityOutbox& outbox);

  int company_;
  db::Connection db_{"DBEcotrace"};
  std::unique_ptr<traceability::EcoTraceClient> client_;
  std::chrono::milliseconds firstRetry_;
  std::chrono::milliseconds longestRetry_;
  std::chrono::milliseconds lookInterval_;
  std::chrono::milliseconds backlogInterval_;  // how often the backlog is told while draining
  int attemptsLimit_;                          // attempts of a message before it is set aside
  // While the service looks away (two messages failed in a row) no message is tried before this,
  // also when a new one wakes the sender; the wait grows while it stays away. Worker thread only.
  std::chrono::steady_clock::time_point serviceAwayUntil_{};
  std::chrono::milliseconds serviceWait_;
  SessionIdentity session_;  // under mutex_
  std::atomic<uint64_t> delivered_{0};
  std::atomic<bool> stopping_{false};
  bool woken_ = false;  // under mutex_
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread worker_;
  OutboxBacklog published_{-1, {}, -1};
};

}  // namespace traceability
