#pragma once
// A loopback SOAP server: every POST (and GET) is answered with the canned status and text; what it
// saw of the last request is kept. Counts the requests, so a test sees that nothing was sent.
#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class SoapServer {
 public:
  // What the server saw of the last request.
  struct Seen {
    std::string path, query, contentType, soapAction, body;
  };

  explicit SoapServer(std::string answer, int status = 200, std::string contentType = "text/xml; charset=utf-8");
  ~SoapServer();
  SoapServer(const SoapServer&) = delete;
  SoapServer& operator=(const SoapServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ws"; }
  Seen Last();
  int Requests();

 private:
  httplib::Server server_;
  std::string answer_;
  int status_;
  std::string contentType_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  Seen seen_;
  int requests_ = 0;
};

// A SOAP 1.1 envelope around `body`, with the prefixes an answer uses (soap, xsi, xsd, SOAP-ENC).
std::string SoapEnvelope(const std::string& body);

}  // namespace testsupport
