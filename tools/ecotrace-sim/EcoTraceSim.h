#pragma once
// A loopback stand-in for the ECOTRACE traceability service and its "_IA" consultation service,
// for tests and the demo. It checks the credentials it was given, answers the operations with
// {"msg": ..., "success": ...}, records every request and, apart, every operation it took (acted
// on), and can be told to fail, to answer slowly or to answer with bodies that are no JSON, to hang
// until told to answer again, or to take an operation and then lose its answer (a gateway's 504,
// an answer after the client gave up, none at all). Like a web server in front of a service, it
// keeps a client's connection open for many requests.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace ecotracesim {

struct Credenciais {
  std::string cnpj, email, password;
};

struct Recebido {
  std::string method, path, query, body;
  std::map<std::string, std::string> headers;  // lower-case names
  std::chrono::steady_clock::time_point at;    // when it arrived
};

class EcoTraceSim {
 public:
  explicit EcoTraceSim(Credenciais credenciais);
  ~EcoTraceSim();
  EcoTraceSim(const EcoTraceSim&) = delete;
  EcoTraceSim& operator=(const EcoTraceSim&) = delete;

  // Listens on host:port (0 picks a free port) in a thread of its own; returns the port.
  int Start(const std::string& host = "127.0.0.1", int port = 0);
  void Stop();
  std::string BaseUrl() const;

  // The next `n` requests (of `path`, or of any path when empty; only those whose body holds
  // `containing` when given) get this status and body, without being taken.
  void FailNext(int n, int status, std::string body, std::string path = {}, std::string containing = {});
  // What becomes of the answer to an operation the service took.
  enum class AfterTaking {
    Gateway504,   // the gateway in front gave up waiting: 504, though the service has it
    AnswerLate,   // answered after `late`, past the client's patience
    NeverAnswer,  // no answer until Stop, or until another TakeThenFail
  };
  // The next `n` operations (of `path`, or of any when empty) are taken, then their answer is lost.
  void TakeThenFail(int n, AfterTaking how, std::string path = {}, std::chrono::milliseconds late = {});
  // Every answer (of `path`, or of any path when empty) waits this long first (a wait longer than
  // the client's time-out is "never answers").
  void SetDelay(std::chrono::milliseconds delay, std::string path = {});
  // While on, every request waits (a service that hangs); when it ends each waiting one gets 503.
  void SetHang(bool on);
  // Called with every request once it has been answered (its status and answer body).
  void SetAnswered(std::function<void(const Recebido&, int status, const std::string& answer)> answered);
  // Operations answer 200 with a text that is no JSON.
  void SetNonJson(bool on);
  // Operations answer 200 with exactly these bytes (a service that writes another encoding than
  // UTF-8); empty goes back to the verdict.
  void SetRawAnswer(std::string bytes);
  // The verdict and message of the operations' answers.
  void SetVerdict(bool success, std::string msg);
  // A member of the barcode object of SolicitaCodigoBarras (JSON text); empty leaves it out.
  void SetBarcodeMember(const std::string& name, const std::string& jsonValue);
  // Token handed out by the logins (ECOTRACE and "_IA").
  std::string Token() const;
  const std::string& TokenIA() const { return tokenIA_; }

  // The token handed out expires: requests that carry it are refused (401) and the next ECOTRACE
  // login hands out a new one.
  void ExpireToken();

  std::vector<Recebido> Received() const;
  // The operations the service took, in the order it took them (what it holds, copies included).
  std::vector<Recebido> Taken() const;
  size_t ReceivedCount() const;
  void ClearReceived();  // and the operations taken
  // TCP connections accepted since Start.
  size_t Connections() const { return connections_; }

 private:
  void Routes();
  // True when the request was answered by a scripted failure or a wait that was cut by Stop.
  bool Intercept(const httplib::Request& req, httplib::Response& res);
  // True when the operation was taken and its answer lost, as TakeThenFail said. Under mutex_.
  bool TakeAndLose(const httplib::Request& req, httplib::Response& res, std::unique_lock<std::mutex>& lock);
  void Login(const httplib::Request& req, httplib::Response& res);
  void LoginIA(const httplib::Request& req, httplib::Response& res);
  void Operation(const httplib::Request& req, httplib::Response& res);
  void Barcode(const httplib::Request& req, httplib::Response& res);
  void Consulta(const httplib::Request& req, httplib::Response& res);
  std::string VerdictBody() const;
  static Recebido Describe(const httplib::Request& req);

  Credenciais credenciais_;
  std::string token_, tokenIA_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::string host_;

  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  int failLeft_ = 0;
  int failStatus_ = 500;
  std::string failBody_;
  std::string failPath_;
  std::string failContaining_;
  int takeLeft_ = 0;
  AfterTaking afterTaking_ = AfterTaking::Gateway504;
  std::string takePath_;
  std::chrono::milliseconds late_{0};
  uint64_t takeGeneration_ = 0;  // a new TakeThenFail lets the answers it holds go
  std::chrono::milliseconds delay_{0};
  std::string delayPath_;
  bool nonJson_ = false;
  std::string rawAnswer_;
  bool hang_ = false;
  std::function<void(const Recebido&, int, const std::string&)> answered_;
  bool success_ = true;
  std::string msg_ = "Registro recebido com sucesso";
  std::vector<std::pair<std::string, std::string>> barcode_;
  std::vector<Recebido> received_;
  std::vector<Recebido> taken_;
  std::atomic<size_t> connections_{0};
};

}  // namespace ecotracesim
