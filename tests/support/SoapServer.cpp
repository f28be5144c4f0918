/*
 * Runs an HTTP server on a free loopback port in its own thread and answers with fixed text. The
 * handler runs on the server's threads, so it stores what it saw under mutex_, which Last() and
 * Requests() take too. The constructor returns once the server is running, so a request can follow
 * at once; the destructor stops it before joining, or the join would not end.
 */
#include "support/SoapServer.h"

namespace testsupport {

SoapServer::SoapServer(std::string answer, int status, std::string contentType)
    : answer_(std::move(answer)), status_(status), contentType_(std::move(contentType)) {
  auto handler = [this](const httplib::Request& r, httplib::Response& res) {
    {
      std::lock_guard lock(mutex_);
      // Login and Senha are joined with a bar, so a and b give "a|b"; a request without parameters
      // gives an empty text.
      seen_ = {r.path, r.params.empty() ? "" : r.get_param_value("Login") + "|" + r.get_param_value("Senha"),
               r.get_header_value("Content-Type"), r.get_header_value("SOAPAction"), r.body};
      ++requests_;
    }
    res.status = status_;
    res.set_content(answer_, contentType_.c_str());
  };
  server_.Post(".*", handler);
  server_.Get(".*", handler);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

SoapServer::~SoapServer() {
  server_.stop();
  thread_.join();
}

SoapServer::Seen SoapServer::Last() {
  std::lock_guard lock(mutex_);
  return seen_;
}

int SoapServer::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string SoapEnvelope(const std::string& body) {
  return R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" )"
         R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" )"
         R"(xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/"><soap:Body>)" +
         body + "</soap:Body></soap:Envelope>";
}

}  // namespace testsupport
