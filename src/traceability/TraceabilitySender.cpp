#include "traceability/TraceabilitySender.h"

#include <QString>
#include <algorithm>

#include "platform/Log.h"
#include "platform/config/Settings.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Text.h"
#include "session/SharedSession.h"
#include "traceability/EcoTraceClient.h"
#include "traceability/IntegrationCredentials.h"

namespace traceability {

namespace {

using std::chrono::milliseconds;

// An answer that says the message itself is wrong, which the service will give again however often
// it is asked: the message is not retried. 409 is one too: the message clashes with what the service
// holds (a weight it already has), and trying again would hold every later message behind it.
// Any other answer (401/403 of a token or gateway, 404 of a gateway being switched, 408, 429, 5xx)
// may be gone in a moment: the message waits and is tried again.
bool IsRefusal(long status) { return status == 400 || status == 409 || status == 422; }

}  // namespace

TraceabilitySender::TraceabilitySender(const db::ParamList& params, int company, QObject* parent)
    : QObject(parent),
      company_(company),
      firstRetry_(config::Settings::Instance().Milliseconds("traceability/retry_first_ms", milliseconds(5000), std::chrono::minutes(10))),
      longestRetry_(
          config::Settings::Instance().Milliseconds("traceability/retry_longest_ms", std::chrono::minutes(5), std::chrono::hours(1))),
      lookInterval_(config::Settings::Instance().Milliseconds("traceability/look_ms", milliseconds(5000), std::chrono::minutes(10))),
      backlogInterval_(config::Settings::Instance().Milliseconds("traceability/backlog_ms", milliseconds(1000), std::chrono::minutes(1))),
      // 300 attempts spaced 5 s, 10 s … 5 min apart: a message is set aside after a day (24.5 h)
      // of failing, an outage of the service a plant sees through.
      attemptsLimit_(static_cast<int>(config::Settings::Instance().Number("traceability/attempts", 300, 1, 100000))),
      serviceWait_(firstRetry_) {
  qRegisterMetaType<traceability::OutboxBacklog>();
  db_.SetParams(params);
  // The station's company, not the connection's DEFAULT COMPANY.
  db_.SetAfterConnect([this](db::Connection& c) {
    session::PrepareSession(c, company_);
    db::Query q(c, "select orvex.pkg_orvex__get_empresa() as empresa, current_user as papel");
    const db::Row row = q.One();
    const SessionIdentity session{row.Get<int>("empresa"), row.Get<std::string>("papel")};
    qCInfo(lcTrace).noquote() << "traceability sender connected for company" << session.company << "as" << session.role.c_str();
    std::lock_guard lock(mutex_);
    session_ = session;
  });
  db_.Open();
  const IntegrationCredentials credentials(db_, company_, "ECOTRACE", 0);
  const QString port = QString::fromStdString(credentials.Port()).trimmed();
  bool numeric = false;
  port.toInt(&numeric);
  if (!numeric)
    throw std::runtime_error(
        text::FillArgs(text::Translate("TraceabilitySender",
                                       "A URL da integração ECOTRACE não informa uma porta numérica ('%1'). Corrija o cadastro da "
                                       "integração (ex.: https://servidor:443)."),
                       {port.toStdString()}));
  client_ = std::make_unique<EcoTraceClient>();
  client_->SetLoginCompany(company_);
  client_->SetDatabase(db_, traceability::DatabaseMode::CallerConnection);
  client_->SetAbortFlag(&stopping_);
  // A backlog drains at one request a message: the token of a login is kept while the service
  // takes it, and the HTTP client keeps its connection.
  client_->KeepToken(true);
  // The sender spaces the attempts itself.
  client_->SetAttempts(1);
  // No screen waits on this thread: bounds for a service far away on the internet, not the
  // operator's one second.
  client_->SetTimeouts(
      config::Settings::Instance().Milliseconds("traceability/connect_timeout_ms", std::chrono::seconds(10), std::chrono::minutes(2)),
      config::Settings::Instance().Milliseconds("traceability/read_timeout_ms", std::chrono::seconds(30), std::chrono::minutes(5)));
}

TraceabilitySender::~TraceabilitySender() { Stop(); }

TraceabilitySender::SessionIdentity TraceabilitySender::Session() const {
  std::lock_guard lock(mutex_);
  return session_;
}

void TraceabilitySender::Start() {
  if (worker_.joinable()) return;
  stopping_ = false;
  worker_ = std::thread([this] { Run(); });
}

void TraceabilitySender::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_one();
}

void TraceabilitySender::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
}

void TraceabilitySender::Run() {
  milliseconds troubleWait = firstRetry_;
  while (!stopping_) {
    milliseconds wait = lookInterval_;
    try {
      wait = std::min(DeliverDue(), lookInterval_);
      troubleWait = firstRetry_;
    } catch (const std::exception& e) {
      // The database went away (the connection comes back at the next statement; the turn and the
      // delivery's transaction went with it) or a statement failed: nothing was marked, the
      // message stays pending.
      qCWarning(lcTrace).noquote() << "traceability sender:" << QString::fromStdString(e.what());
      wait = troubleWait;
      troubleWait = std::min(troubleWait * 2, longestRetry_);
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, wait, [this] { return woken_ || stopping_.load(); });
    woken_ = false;
  }
}

milliseconds TraceabilitySender::DeliverDue() {
  TraceabilityOutbox outbox(db_, company_);
  PublishBacklog(outbox);  // before a delivery that may hang until its time-out
  const auto now = std::chrono::steady_clock::now();
  if (now < serviceAwayUntil_) return std::chrono::ceil<milliseconds>(serviceAwayUntil_ - now);
  auto published = now;
  milliseconds next = lookInterval_;
  int failedInARow = 0;
  while (!stopping_) {
    // While a backlog drains the station sees it fall, not only its start and end.
    if (std::chrono::steady_clock::now() - published >= backlogInterval_) {
      PublishBacklog(outbox);
      published = std::chrono::steady_clock::now();
    }
    db::Transaction tx(db_);
    const TraceabilityOutbox::Next taken = outbox.TakeNext();
    if (!taken.entry) {
      tx.Rollback();
      if (taken.wait) next = *taken.wait;
      break;
    }
    const bool delivered = Deliver(outbox, *taken.entry, db_.Generation());
    tx.Commit();
    if (delivered) {
      failedInARow = 0;
      serviceWait_ = firstRetry_;
    } else if (++failedInARow == 2) {
      // One message failing may be the message; a second one after it is the service.
      next = serviceWait_;
      serviceAwayUntil_ = std::chrono::steady_clock::now() + serviceWait_;
      serviceWait_ = std::min(serviceWait_ * 2, longestRetry_);
      break;
    }
  }
  PublishBacklog(outbox);
  return next;
}

void TraceabilitySender::EnsureTurn(TraceabilityOutbox& outbox, uint64_t generation) {
  // A new server connection means the old one's transaction, lock and row lock are gone: another
  // station may be delivering this very message, or the next one.
  if (db_.Generation() != generation) throw db::ConnectionLost("the company's turn went with the lost connection", "08006");
  if (!outbox.HoldsTurn()) throw db::ConnectionLost("the company's turn is no longer held", "08006");
}

bool TraceabilitySender::Deliver(TraceabilityOutbox& outbox, const OutboxEntry& entry, uint64_t generation) {
  const bool weight = entry.operation == OutboxOperation::Weight;
  client_->SetIdentifier(entry.identifier);
  EnsureTurn(outbox, generation);
  const bool answered = weight ? client_->SendWeight(entry.message) : client_->CancelWeight(entry.message);
  EnsureTurn(outbox, generation);
  if (answered) {
    outbox.MarkSent(entry.id, client_->LastResponse());
  } else if (IsRefusal(client_->LastAnswerStatus())) {
    qCWarning(lcTrace).noquote() << "refused by the service:" << entry.identifier.c_str() << "HTTP" << client_->LastAnswerStatus();
    outbox.MarkRefused(entry.id, "HTTP " + std::to_string(client_->LastAnswerStatus()));
  } else if (entry.attempts + 1 >= attemptsLimit_) {
    // Set aside, so that it no longer holds its half; a person sends it again or resolves it.
    qCWarning(lcTrace).noquote() << "set aside after" << entry.attempts + 1 << "attempts:" << entry.identifier.c_str();
    outbox.MarkRefused(entry.id, FailureReason(entry.attempts + 1));
    ++delivered_;
    return false;
  } else {
    qCInfo(lcTrace).noquote() << "not delivered, tried again later:" << entry.identifier.c_str();
    outbox.Postpone(entry.id, RetryWait(entry.attempts + 1), FailureReason(entry.attempts + 1));
    return false;
  }
  ++delivered_;
  return true;
}

std::string TraceabilitySender::FailureReason(int attempts) const {
  const long status = client_->LastAnswerStatus();
  std::string reason = std::to_string(attempts) + (attempts == 1 ? " tentativa" : " tentativas");
  if (status > 0) reason += ", HTTP " + std::to_string(status);
  if (!client_->LastFailure().empty()) reason += ": " + client_->LastFailure();
  return reason;
}

milliseconds TraceabilitySender::RetryWait(int attempts) const {
  milliseconds wait = firstRetry_;
  for (int i = 1; i < attempts && wait < longestRetry_; ++i) wait *= 2;
  return std::min(wait, longestRetry_);
}

void TraceabilitySender::PublishBacklog(TraceabilityOutbox& outbox) {
  const OutboxBacklog backlog = outbox.Backlog();
  if (backlog == published_) return;
  published_ = backlog;
  Q_EMIT BacklogChanged(backlog);
}

}  // namespace traceability
