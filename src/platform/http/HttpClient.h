#pragma once
// Blocking HTTP client over libcurl: connect and read time-outs, custom headers, TLS verified.
// An HTTP error status keeps its status and body (the caller decides); a network failure keeps
// its error text. One client keeps its connection to a server open between calls (no new TCP and
// TLS handshake for each); use one client per thread.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace http {

struct Header {
  std::string name, value;
};

struct Request {
  std::string method = "GET";  // GET, POST, PUT, PATCH, DELETE
  std::string url;
  std::vector<Header> headers;
  std::string body;
  std::chrono::milliseconds connectTimeout{1000};
  std::chrono::milliseconds readTimeout{1000};  // longest silence while waiting for the answer
  // TLS: extra CA file; client certificate and key (PEM) for mutual TLS; key password never logged.
  std::string caFile;
  std::string clientCert, clientKey, clientKeyPassword;
  bool verifyPeer = true;
  // Basic authentication (user, password) when set.
  std::optional<std::pair<std::string, std::string>> basicAuth;
};

struct Response {
  enum class Outcome { Ok, HttpError, NetworkError, Timeout };
  Outcome outcome = Outcome::NetworkError;
  long status = 0;                             // HTTP status, 0 on network failure
  std::string body;                            // the answer's body (also for error statuses)
  std::map<std::string, std::string> headers;  // lower-case names
  std::string error;                           // network failure text (curl's)
  bool refused = false;                        // the server could not be reached (connection refused / host unknown)
  double seconds = 0;                          // total time of the call
  bool Ok() const { return outcome == Outcome::Ok; }
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  Response Send(const Request& req) const;
  // A call in progress ends (as a network failure) soon after *flag becomes true: a worker that
  // is told to stop is not held for the rest of a slow call.
  void SetAbortFlag(const std::atomic<bool>* flag) { abort_ = flag; }

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  const std::atomic<bool>* abort_ = nullptr;
};

// "https://host:port/path" pieces; empty port when none is given.
struct Url {
  std::string scheme, host, port, path;
};
std::optional<Url> ParseUrl(const std::string& url);
std::string UrlEncode(const std::string& s);
// One path segment: as UrlEncode, and "." encoded too, so that no value can be a dot segment that
// the client or a server would collapse into another path.
std::string EncodePathSegment(const std::string& s);

}  // namespace http
