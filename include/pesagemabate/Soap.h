#pragma once
// The SOAP bindings of the outside services the system calls (cargo insurance, postal codes,
// invoices, route monitoring...): the registry of their port types and a client of any of them.
// Arguments and answers travel as text; the registry says what each operation takes.
#include <pesagemabate/Export.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace pesagemabate {

struct SoapOperation {
  std::string name;
  std::vector<std::string> parameters;  // in parameter order; empty when the provider's service description names them
  std::string returnType;               // empty for a procedure
};

struct SoapPortType {
  std::string unit, name, targetNamespace;
  std::vector<SoapOperation> operations;
};

// Every registered port type (registered once, at first use).
PESAGEMABATE_EXPORT std::vector<SoapPortType> RegisteredSoapPortTypes();
// Puts the provider's host (e.g. "http://ws.example.com.br") into the namespaces of a unit's port
// types that leave it to the caller.
PESAGEMABATE_EXPORT void SetSoapProviderHost(const std::string& unit, const std::string& host);

struct SoapEndpoint {
  std::string url;
  std::chrono::milliseconds connectTimeout{10000}, readTimeout{60000};
  // TLS: peers are always verified; an extra CA file and a client certificate may be given.
  std::string caFile, clientCertificate, clientKey, clientKeyPassword;
  std::string user, password;  // HTTP basic authentication when user is not empty
};

struct SoapArgument {
  std::string name, value;
};

struct SoapAnswer {
  std::string result;                 // the return value as text
  std::vector<SoapArgument> outputs;  // in-out and out parameters
};

class PESAGEMABATE_EXPORT SoapService {
 public:
  // `unit` picks the declaration of a port type declared in more than one unit. Throws
  // pesagemabate::Error for a port type nobody registered.
  SoapService(const std::string& portType, const SoapEndpoint& endpoint, const std::string& unit = {});
  ~SoapService();
  // A moved-from service throws pesagemabate::UsageError on use, until another is assigned to it.
  SoapService(SoapService&&) noexcept;
  SoapService& operator=(SoapService&&) noexcept;

  // Arguments in parameter order; throws pesagemabate::Error for a wrong call, an unreachable
  // service or a SOAP fault.
  SoapAnswer Invoke(const std::string& operation, const std::vector<std::string>& arguments);
  // Arguments named by the caller, for operations whose parameters the provider's description names.
  SoapAnswer InvokeNamed(const std::string& operation, const std::vector<SoapArgument>& arguments);

 private:
  struct Client;
  Client& Live() const;
  std::unique_ptr<Client> client_;
};

}  // namespace pesagemabate
