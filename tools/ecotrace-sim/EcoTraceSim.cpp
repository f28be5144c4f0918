/*
 * Runs an HTTP server on a thread of its own that plays the service's logins, operations, barcode
 * request and consultation. Each routed request passes through Intercept, which records it and may
 * answer it from a script; otherwise the route's handler answers. The scripts, records and current
 * token are shared between the caller's thread and the server's workers under mutex_, and stopped_
 * wakes requests held in a wait. Start comes before BaseUrl is useful, and Stop is final, because
 * nothing clears stopping_ again.
 */
#include "EcoTraceSim.h"

#include <httplib.h>

#include <algorithm>
#include <random>

#include "platform/json/Json.h"

namespace ecotracesim {
namespace {

// Four random_device numbers in decimal follow the prefix, so the token made by ExpireToken
// practically never equals the one it replaces.
std::string NovoToken(const char* prefixo) {
  std::random_device rd;
  std::string t = prefixo;
  for (int i = 0; i < 4; ++i) t += std::to_string(rd());
  return t;
}

// An absent object or member reads as empty text, so a login body that does not parse fails the
// comparison with any non-empty credential.
std::string Member(const std::optional<json::Value>& o, const char* name) {
  return o ? json::MemberText(*o, name).value_or("") : std::string();
}

// A JSON string as the service writes it (UTF-8, no \\u escapes of ordinary characters).
std::string Q(const std::string& s) { return json::Value(s).dump(); }

void Json(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

// The server's pool of connection workers, counting the connections it is handed: each accepted
// connection is one task.
class CountingPool : public httplib::TaskQueue {
 public:
  explicit CountingPool(std::atomic<size_t>& count) : count_(count) {}
  void enqueue(std::function<void()> fn) override {
    ++count_;
    pool_.enqueue(std::move(fn));
  }
  void shutdown() override { pool_.shutdown(); }
  void on_idle() override { pool_.on_idle(); }

 private:
  std::atomic<size_t>& count_;
  httplib::ThreadPool pool_{CPPHTTPLIB_THREAD_POOL_COUNT};
};

}  // namespace

EcoTraceSim::EcoTraceSim(Credenciais credenciais)
    : credenciais_(std::move(credenciais)),
      token_(NovoToken("tk")),
      tokenIA_(NovoToken("ia")),
      server_(std::make_unique<httplib::Server>()) {
  // Values are JSON text pasted into the answer as they stand: strings bring their own quotes,
  // numbers have none.
  barcode_ = {{"cod_barra", "\"7891234567895\""},
              {"tipo_selo", "\"SISBOV\""},
              {"pesoVivo", "480.5"},
              {"pesoCarcaca", "265.25"},
              {"pesoPagadoria", "263.9"}};
  // Many requests on one connection, as a web server in front of a service allows (nginx: 1000);
  // the idle time-out stays short, because Stop waits for an idle kept connection to time out.
  server_->set_keep_alive_max_count(1000);
  // The server takes ownership of the returned pool, hence the bare new.
  server_->new_task_queue = [this] { return new CountingPool(connections_); };
  Routes();
}

EcoTraceSim::~EcoTraceSim() { Stop(); }

int EcoTraceSim::Start(const std::string& host, int port) {
  host_ = host;
  // Both ways of binding end in one result: the port actually bound, or -1. Failure throws before
  // the thread exists, so Stop then has nothing to join.
  port_ = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
  if (port_ < 0) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  // Start returns only once the server reports that it runs. httplib's stop does nothing on a
  // server that is not running yet, so a Stop right after Start could otherwise join a thread that
  // never ends.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
  return port_;
}

// Held requests must be woken before the join: the listening thread ends only after its workers
// do, and a worker waiting in Intercept would keep it forever. The joinable test lets the
// destructor call this again after an explicit Stop.
void EcoTraceSim::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string EcoTraceSim::BaseUrl() const { return "http://" + host_ + ":" + std::to_string(port_); }

// Replaces the previous script whole. Only matching requests use up the count: with n = 4 and a
// path, requests to other paths pass by and the four failures stay due.
void EcoTraceSim::FailNext(int n, int status, std::string body, std::string path, std::string containing) {
  std::lock_guard lock(mutex_);
  failPath_ = std::move(path);
  failContaining_ = std::move(containing);
  failLeft_ = n;
  failStatus_ = status;
  failBody_ = std::move(body);
}

// Raising the generation releases the answers held by earlier calls, even if the arguments are the
// same. With n = 0 it only releases and arms nothing.
void EcoTraceSim::TakeThenFail(int n, AfterTaking how, std::string path, std::chrono::milliseconds late) {
  {
    std::lock_guard lock(mutex_);
    takeLeft_ = n;
    afterTaking_ = how;
    takePath_ = std::move(path);
    late_ = late;
    ++takeGeneration_;
  }
  stopped_.notify_all();
}

// Nobody is notified here: a request already waiting serves out the delay it began with.
void EcoTraceSim::SetDelay(std::chrono::milliseconds delay, std::string path) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
  delayPath_ = std::move(path);
}

void EcoTraceSim::SetHang(bool on) {
  {
    std::lock_guard lock(mutex_);
    hang_ = on;
  }
  stopped_.notify_all();
}

void EcoTraceSim::SetAnswered(std::function<void(const Recebido&, int, const std::string&)> answered) {
  std::lock_guard lock(mutex_);
  answered_ = std::move(answered);
}

void EcoTraceSim::SetNonJson(bool on) {
  std::lock_guard lock(mutex_);
  nonJson_ = on;
}

void EcoTraceSim::SetRawAnswer(std::string bytes) {
  std::lock_guard lock(mutex_);
  rawAnswer_ = std::move(bytes);
}

void EcoTraceSim::SetVerdict(bool success, std::string msg) {
  std::lock_guard lock(mutex_);
  success_ = success;
  msg_ = std::move(msg);
}

// Erasing before appending keeps one entry per name, so the last call wins.
void EcoTraceSim::SetBarcodeMember(const std::string& name, const std::string& jsonValue) {
  std::lock_guard lock(mutex_);
  std::erase_if(barcode_, [&](const auto& m) { return m.first == name; });
  barcode_.emplace_back(name, jsonValue);
}

std::string EcoTraceSim::Token() const {
  std::lock_guard lock(mutex_);
  return token_;
}

// Only token_ changes; tokenIA_ stays the same for the object's life, which is why it is read
// without the lock.
void EcoTraceSim::ExpireToken() {
  std::lock_guard lock(mutex_);
  token_ = NovoToken("tk");
}

std::vector<Recebido> EcoTraceSim::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

size_t EcoTraceSim::ReceivedCount() const {
  std::lock_guard lock(mutex_);
  return received_.size();
}

std::vector<Recebido> EcoTraceSim::Taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

void EcoTraceSim::ClearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
  taken_.clear();
}

void EcoTraceSim::Routes() {
  auto route = [this](void (EcoTraceSim::*handler)(const httplib::Request&, httplib::Response&)) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      if (!Intercept(req, res)) (this->*handler)(req, res);
    };
  };
  // httplib tries patterns in the order of registration. The login must precede the POST wildcard,
  // or Operation would take it and refuse it for lack of a token.
  server_->Post("/Ecotrace/Autenticacao", route(&EcoTraceSim::Login));
  server_->Get("/Ecotrace/SolicitaCodigoBarras", route(&EcoTraceSim::Barcode));
  server_->Post("/Ecotrace/.*", route(&EcoTraceSim::Operation));
  server_->Put("/Ecotrace/.*", route(&EcoTraceSim::Operation));
  server_->Post("/auth/get-token", route(&EcoTraceSim::LoginIA));
  server_->Get("/ia/.*", route(&EcoTraceSim::Consulta));
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    std::function<void(const Recebido&, int, const std::string&)> answered;
    {
      std::lock_guard lock(mutex_);
      // Copied under the lock and called outside it, so the callback may use methods that lock
      // mutex_. It runs on worker threads, possibly several at once.
      answered = answered_;
    }
    if (answered) answered(Describe(req), res.status, res.body);
  });
}

Recebido EcoTraceSim::Describe(const httplib::Request& req) {
  // The time is that of this call: near arrival for received_, the taking for taken_, and after
  // the answer for the callback.
  Recebido r{req.method, req.path, {}, req.body, {}, std::chrono::steady_clock::now()};
  if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
  for (const auto& [name, value] : req.headers) {
    std::string lower = name;
    // The cast matters because tolower is undefined for negative char values. When a header is
    // repeated, the last one overwrites the others.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    r.headers[lower] = value;
  }
  return r;
}

// The request is recorded before any wait, so Received shows it while it is still held. The waits
// release mutex_, which lets setters and other requests proceed; the failure script is read after
// the delay, as it stands by then.
bool EcoTraceSim::Intercept(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lock(mutex_);
  received_.push_back(Describe(req));
  if (hang_) {
    stopped_.wait(lock, [this] { return stopping_ || !hang_; });
    res.status = 503;
    return true;
  }
  const bool delayed = delay_.count() > 0 && (delayPath_.empty() || delayPath_ == req.path);
  // True only when Stop cut the wait. A delay that runs out gives false, and the request goes on
  // to the scripts below and then its handler.
  if (delayed && stopped_.wait_for(lock, delay_, [this] { return stopping_; })) {
    res.status = 503;
    return true;
  }
  if (failLeft_ > 0 && (failPath_.empty() || failPath_ == req.path) &&
      (failContaining_.empty() || req.body.find(failContaining_) != std::string::npos)) {
    --failLeft_;
    res.status = failStatus_;
    res.set_content(failBody_, failBody_.starts_with("{") ? "application/json" : "text/plain");
    return true;
  }
  return TakeAndLose(req, res, lock);
}

// The caller's lock is passed in so that the waits can release it. The token is compared with
// token_ directly, since Token() would lock mutex_ a second time. A barcode request counts as an
// operation here and, if held, gets the verdict body.
bool EcoTraceSim::TakeAndLose(const httplib::Request& req, httplib::Response& res, std::unique_lock<std::mutex>& lock) {
  const bool operation = req.path.starts_with("/Ecotrace/") && req.path != "/Ecotrace/Autenticacao";
  if (takeLeft_ <= 0 || !operation || (!takePath_.empty() && takePath_ != req.path)) return false;
  if (req.get_header_value("x-access-token") != token_) return false;  // refused, not taken: answered as usual
  // Counted and recorded before the wait, so Taken already shows an operation whose answer is
  // still held.
  --takeLeft_;
  taken_.push_back(Describe(req));
  const uint64_t generation = takeGeneration_;
  switch (afterTaking_) {
    case AfterTaking::Gateway504:
      res.status = 504;
      res.set_content("<html><body>504 Gateway Time-out</body></html>", "text/html");
      return true;
    case AfterTaking::AnswerLate:
      // Ends at the first of three events: the time is up, Stop, or a newer TakeThenFail. With 45
      // s set, a new script after 10 s sends the answer then.
      stopped_.wait_for(lock, late_, [&] { return stopping_ || takeGeneration_ != generation; });
      break;
    case AfterTaking::NeverAnswer:
      stopped_.wait(lock, [&] { return stopping_ || takeGeneration_ != generation; });
      break;
  }
  // Into a connection the client has most likely closed already.
  Json(res, 200, VerdictBody());
  return true;
}

void EcoTraceSim::Login(const httplib::Request& req, httplib::Response& res) {
  const auto body = json::ParseObject(req.body);
  if (Member(body, "cnpj") == credenciais_.cnpj && Member(body, "email") == credenciais_.email &&
      Member(body, "password") == credenciais_.password)
    Json(res, 200, json::Writer().BeginObject().Key("token").String(Token()).EndObject().Text());
  else
    Json(res, 401, R"({"error":"Usuário ou senha inválidos"})");
}

// Unlike Login, this compares no cnpj.
void EcoTraceSim::LoginIA(const httplib::Request& req, httplib::Response& res) {
  const auto body = json::ParseObject(req.body);
  if (Member(body, "email") == credenciais_.email && Member(body, "password") == credenciais_.password)
    Json(res, 200, json::Writer().BeginObject().Key("token").String(tokenIA_).EndObject().Text());
  else
    Json(res, 401, R"({"message":"Credenciais inválidas"})");
}

// Callers hold mutex_, as this reads guarded fields without locking. Raw bytes win over the
// non-JSON text, which wins over the verdict.
std::string EcoTraceSim::VerdictBody() const {
  if (!rawAnswer_.empty()) return rawAnswer_;
  if (nonJson_) return "OK - recebido";
  return "{\"msg\": " + Q(msg_) + ", \"success\": " + (success_ ? "true" : "false") + "}";
}

void EcoTraceSim::Operation(const httplib::Request& req, httplib::Response& res) {
  // Token() locks mutex_ itself, so the check must come before the lock_guard. A refused request
  // is not added to taken_.
  if (req.get_header_value("x-access-token") != Token()) return Json(res, 401, R"({"error":"Token inválido ou expirado"})");
  std::lock_guard lock(mutex_);
  taken_.push_back(Describe(req));
  Json(res, 200, VerdictBody());
}

void EcoTraceSim::Barcode(const httplib::Request& req, httplib::Response& res) {
  if (req.get_header_value("x-access-token") != Token()) return Json(res, 401, R"({"error":"Token inválido ou expirado"})");
  std::lock_guard lock(mutex_);
  if (nonJson_) return Json(res, 200, VerdictBody());
  // The members echo the request unless configured otherwise; an empty configured value drops one.
  std::vector<std::pair<std::string, std::string>> members = {{"dt_abate", Q(req.get_param_value("in_dt_abate") + "T00:00:00.000Z")},
                                                              {"nr_sequencial", req.get_param_value("in_nr_sequencial")},
                                                              {"nr_lote_abate", Q(req.get_param_value("in_nr_lote_abate"))},
                                                              {"nr_lado", req.get_param_value("in_nr_lado")}};
  // Configured members replace echoed ones of the same name and otherwise go at the end. With
  // in_nr_lado=1 the echo is the bare number 1; without that parameter the text is empty and the
  // member is left out.
  for (const auto& [name, value] : barcode_) {
    auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
    if (it == members.end())
      members.emplace_back(name, value);
    else
      it->second = value;
  }
  // The first member kept opens the brace and later ones add a comma, so skipped members leave no
  // stray separator. The closing brace comes with the answer below.
  std::string barcode;
  for (const auto& [name, value] : members)
    if (!value.empty()) barcode += (barcode.empty() ? "{\"" : ", \"") + name + "\": " + value;
  Json(res, 200, "{\"msg\": " + barcode + "}, \"success\": true}");
}

// Echoes the two parameters as JSON strings with a fixed status; it does not look at the
// operations taken.
void EcoTraceSim::Consulta(const httplib::Request& req, httplib::Response& res) {
  if (req.get_header_value("Authorization") != "Bearer " + tokenIA_) return Json(res, 401, R"({"message":"Não autorizado"})");
  std::lock_guard lock(mutex_);
  if (nonJson_) return Json(res, 200, VerdictBody());
  Json(res, 200,
       "{\"sequenceNr\": " + Q(req.get_param_value("sequenceNr")) + ", \"sideNr\": " + Q(req.get_param_value("sideNr")) +
           ", \"status\": \"ABATIDO\"}");
}

}  // namespace ecotracesim
