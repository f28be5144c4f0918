#pragma once
// Credentials and endpoint of one integrated API, read from the registry at construction on the
// connection the caller works on.
#include <string>

#include "platform/db/Connection.h"

namespace traceability {

class IntegrationCredentials {
 public:
  // The API row named `apiName` (compared upper-cased on the column side) when `apiId` is 0, else
  // the row with that id; the CNPJ of `company`. Raises when the row's URL is blank.
  IntegrationCredentials(db::Connection& connection, int company, const std::string& apiName, int apiId);

  const std::string& Cnpj() const { return cnpj_; }
  const std::string& Email() const { return email_; }
  const std::string& Password() const { return password_; }
  const std::string& Host() const { return host_; }
  const std::string& Port() const { return port_; }
  const std::string& BaseUrl() const { return baseUrl_; }

  struct HostPort {
    std::string host, port;
  };
  // Host and port of a URL "scheme://host:port": the port text is at most 10 characters.
  static HostPort SplitUrl(const std::string& url);

 private:
  std::string email_;
  std::string password_;
  std::string cnpj_;
  std::string port_;
  std::string host_;
  std::string baseUrl_;
};

}  // namespace traceability
