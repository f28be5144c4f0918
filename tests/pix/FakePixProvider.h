#pragma once
// A Pix provider on loopback for the tests: https with a client certificate demanded (mutual TLS),
// an OAuth2 token endpoint and the /loc, /cob and /cobv endpoints, every request recorded.
#include <httplib.h>

#include <QTemporaryDir>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace pixtest {

// The EMV layout walks cleanly (ids, lengths, nested 26 and 62), the CRC of field 63 checks and
// name and city are within their limits. Fields go to `fields` as "59", "26.25", "62.05" ...
bool IsValidBrCode(const std::string& payload, std::map<std::string, std::string>* fields = nullptr);

// CA, server and client certificates made with the openssl command in a temporary folder.
struct Certificates {
  Certificates();
  QTemporaryDir dir;
  std::string ca, serverCert, serverKey, clientCert, clientKey, otherCa;
  static constexpr const char* kKeyPassword = "senha-da-chave-cliente";
  std::string PathOf(const char* name) const { return dir.filePath(name).toStdString(); }
};

struct RecordedCall {
  std::string method, path, target, body, authorization, contentType;
};

class FakePixProvider {
 public:
  static constexpr const char* kClientId = "cliente-pix";
  static constexpr const char* kClientSecret = "segredo-do-cliente-pix";
  static constexpr const char* kToken = "token-de-acesso-0123";
  static constexpr const char* kLocation = "pix.example.com/qr/v2/9d36b84fc70b478fb95c12729b90ca25";

  explicit FakePixProvider(const Certificates& c);
  ~FakePixProvider();
  int Port() const { return port_; }
  std::string URL() const { return "https://127.0.0.1:" + std::to_string(port_); }

  std::vector<RecordedCall> Calls() const;
  std::vector<RecordedCall> ApiCalls() const;  // all but the token requests

  // Charges the PSP knows, by txid: the JSON it answers to GET /cob/{txid}.
  void SetCharge(const std::string& txid, nlohmann::ordered_json cob);
  // Answer of POST /loc and PATCH /cobv: status and body (default 201 / 200 with a normal body).
  void SetLocAnswer(int status, std::string body);
  void SetCobVRevisionAnswer(int status, std::string body);

 private:
  void Record(const httplib::Request& r);
  void AddRoutes();
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;
  std::map<std::string, nlohmann::ordered_json> charges_;
  int locStatus_ = 201, revisionStatus_ = 200;
  std::string locBody_, revisionBody_;
};

}  // namespace pixtest
