#pragma once
// Client of the ECOTRACE cattle-traceability service. Operations never raise service failures:
// each makes up to three attempts (login, send), or as many as SetAttempts says, logs every
// attempt in the integration call log and returns whether a response arrived. A missing resource
// row raises before anything is sent.
// A client told to keep its token (KeepToken) logs in only when it has none, or when the service
// refuses the one it has; its HTTP client keeps the server's connection open between calls.
// A lost database connection (db::ConnectionLost) always reaches the caller: a transaction the
// caller held on it is gone, and what it guarded (a turn to send) with it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/http/HttpClient.h"
#include "traceability/DataSetJson.h"
#include "traceability/WeightMessage.h"

namespace traceability {

class IntegrationCredentials;
class ResourceRegistry;

// Kind of the call in progress; read by the call log and by the HTTP transport.
// How the caller reaches the client's database, which decides two details of the plant's
// original client: on the session's database a call log row without "msg" takes "error" as its
// message, and requested barcodes are stored; on a caller's own connection neither.
enum class DatabaseMode { SessionDatabase, CallerConnection };

enum class EcoTraceCall {
  SlaughterCorrelation,
  SlaughterClassification,
  Barcode,
  ResgateWeight,
  SlaughterSchedule,
  WeightCancel,
  DeadWeightCancel,
  WeightUpdate,
  SequenceQuery
};

class EcoTraceClient {
 public:
  // Base URL and port come from the API row at every login.
  EcoTraceClient();
  ~EcoTraceClient();
  EcoTraceClient(const EcoTraceClient&) = delete;
  EcoTraceClient& operator=(const EcoTraceClient&) = delete;

  // Response body of the last successful send.
  const std::string& LastResponse() const { return lastResponse_; }
  // HTTP status the service answered the last attempt's operation with; 0 when it did not answer
  // (unreachable, timed out, or the login before it failed).
  long LastAnswerStatus() const { return answerStatus_; }
  // What went wrong in the last failed attempt (the text its call log row carries).
  const std::string& LastFailure() const { return lastFailure_; }
  // The database of the registry, credentials and call log (borrowed). Another connection or mode
  // makes a new registry.
  void SetDatabase(db::Connection& connection, DatabaseMode mode);
  // Company whose CNPJ is sent at login.
  void SetLoginCompany(int company) {
    if (company != loginCompany_) ForgetToken();
    loginCompany_ = company;
  }
  // API row id; 0 selects the row named ECOTRACE. Read by the registry only when it is created:
  // set it before SetDatabase.
  void SetApiId(int id) { apiId_ = id; }
  // The caller's text for the log column IDENTIFICADOR.
  const std::string& Identifier() const { return identifier_; }
  void SetIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  EcoTraceCall CurrentCall() const { return call_; }
  // A call in progress gives up soon after *flag becomes true (a sender told to stop).
  void SetAbortFlag(const std::atomic<bool>* flag) { http_.SetAbortFlag(flag); }
  // Extra CA file for https endpoints (the installation setting http/ca_file by default).
  void SetCaFile(std::string file) { caFile_ = std::move(file); }
  // Keep the token of a login for the attempts that follow, until the service refuses it (401):
  // then one login, and the same request once more within the same attempt (the refused exchange
  // is part of getting a token, not an attempt of its own, so the call log still has one row per
  // attempt). Off, every attempt logs in first. The token lives in this object's memory only.
  void KeepToken(bool keep);
  // Attempts of the weight, cancel and other ECOTRACE operations (3 unless told). A caller that
  // spaces attempts itself (the outbox's sender) makes one per call: attempts in a row give a
  // service that took the message but lost its answer a copy each, seconds apart.
  void SetAttempts(int attempts) { attempts_ = std::max(1, attempts); }
  // Bounds of every request. The defaults suit a caller that holds the operator's screen.
  void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds read) {
    connectTimeout_ = connect;
    readTimeout_ = read;
  }

  // Logins; each returns the access token. Login raises its failure; LoginLogged makes up to three
  // attempts, logs each failure and returns an empty token; LoginSequenceService logs in to the
  // sequence-query service.
  std::string Login();
  std::string LoginLogged();
  std::string LoginSequenceService();

  bool SendWeight(const WeightMessage& message);
  bool SendResgateWeight(db::DataSet* dataSet);
  bool CancelWeight(const WeightMessage& message);
  bool CancelDeadWeight();
  // From the current record to the end, one request per record.
  bool SendSlaughterClassification(db::DataSet* dataSet);
  // Re-raises the error of the third failed attempt.
  bool SendSlaughterCorrelation(db::DataSet* dataSet);
  // All schedule records in one JSON array, each with the invoices of `invoices`.
  bool SendSlaughterSchedule(db::DataSet* dataSet, db::DataSet* invoices);
  // One barcode per record, stored in ORVEX_PEC.CARCACA_PESAGEM_ECOTRACE.
  bool RequestBarcodes(db::DataSet* dataSet);
  bool QuerySequence(const db::DateTime& slaughterDate, const std::string& sequence, int banda, std::string& response);

 private:
  ResourceRegistry& Registry();
  std::unique_ptr<IntegrationCredentials> Credentials(int apiId) const;
  http::Response Send(const std::string& method, const std::string& url, const std::string& body) const;
  // The REST transport: throws on a network failure, returns any answer with a status.
  http::Response SendRest(http::Request request) const;

  struct LoginRequest {
    std::string url, body;
  };
  LoginRequest PrepareLogin();
  bool SendHttp(const std::string& token, const std::string& body);
  // The kept token, or a new one from a login (`fresh`); kept when the client keeps tokens.
  std::string SessionToken(bool& fresh);
  // Sends with `token` (from SessionToken); a kept token the service refuses is replaced once.
  void SendWithSessionToken(const std::string& token, bool fresh, const std::string& body);
  void ForgetToken();
  bool SendRestRequest(const std::string& token, const std::string& method, const std::string& body);
  static std::string FailureJson(const std::string& message);
  void WriteLog(const std::string& request, const std::string& response);

  // Operation skeleton: lookup, body (an empty one is logged as not generated), up to three attempts.
  bool RunOperation(EcoTraceCall call, const char* resource, const std::string& name, const std::function<std::string()>& body);
  bool TrySend(EcoTraceCall call, const char* resource, const std::string& body, bool reraiseLastFailure = false);
  void WriteJsonFailure(const std::string& name, const std::string& success = "false");
  std::string BarcodeQuery(const std::string& body);
  void StoreBarcode(const std::string& response, int64_t carcassWeighingId);

  std::string barcodeSequence_;
  std::string barcodeLot_;
  std::string barcodeBanda_;
  std::string identifier_;
  http::HttpClient http_;
  std::vector<http::Header> headers_;  // custom request headers of the HTTP client
  std::string method_ = "GET";         // request method in effect on the HTTP client
  std::string caFile_;
  std::chrono::milliseconds connectTimeout_{1000};
  std::chrono::milliseconds readTimeout_{1000};
  std::string lastResponse_;
  std::string lastFailure_;
  std::string endpoint_;  // of the send in progress
  std::unique_ptr<ResourceRegistry> registry_;
  int loginCompany_ = 0;
  long answerStatus_ = 0;
  int attempts_ = 3;
  bool keepToken_ = false;
  std::optional<std::string> token_;  // the kept token; never logged
  int apiId_ = 0;
  db::Connection* connection_ = nullptr;
  DatabaseMode mode_ = DatabaseMode::SessionDatabase;
  EcoTraceCall call_ = EcoTraceCall::SlaughterCorrelation;
};

}  // namespace traceability
