#pragma once
// A client bound to one registered port type and an endpoint the caller supplies: checks the
// arguments against the registration, sends the envelope over HTTP(S) and reads the answer.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "soap/InvocationRegistry.h"
#include "soap/SoapEnvelope.h"

namespace soap {

struct ClientOptions {
  std::string url;  // endpoint address
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds readTimeout{60000};
  // TLS: peers are always verified; an extra CA file and a client certificate may be given.
  std::string caFile, clientCert, clientKey, clientKeyPassword;
  std::optional<std::pair<std::string, std::string>> basicAuth;
  // The provider's host for a port type whose namespace leaves it to the caller; empty: the one
  // the registry was given (InvocationRegistry::SetProviderHost) when the client was made.
  std::string providerHost;
};

// Use one client on one thread at a time; clients on different threads share nothing but the
// registry, which they only read when made.
class SoapClient {
 public:
  // unit picks the declaration of a port type declared in more than one unit.
  SoapClient(std::string portType, ClientOptions options, std::string unit = {});

  // Arguments in parameter order (in and in-out parameters).
  InvokeResult Invoke(const std::string& op, std::vector<Value> args);
  // Arguments named by the caller, for operations whose parameters come from the provider's
  // service description.
  InvokeResult InvokeNamed(const std::string& op, std::vector<NamedValue> args);

  template <class... A>
  InvokeResult Call(const std::string& op, A&&... a) {
    std::vector<Value> args;
    (args.push_back(ToValue(std::forward<A>(a))), ...);
    return Invoke(op, std::move(args));
  }

  const PortTypeInfo& PortType() const { return port_; }
  // Throws SoapError for an operation the port type does not have.
  const OperationInfo& Operation(const std::string& op) const;

 private:
  InvokeResult Send(const OperationInfo& op, const std::vector<NamedValue>& args);
  InvokeResult SendForm(const OperationInfo& op, const std::vector<NamedValue>& args);

  PortTypeInfo port_;  // the client's own copy of the registration
  ClientOptions options_;
};

// Results of a typed client: the object or array items as their typed classes.
template <class T>
std::unique_ptr<T> TakeObject(Value& v) {
  if (v.IsNull()) return nullptr;
  auto obj = v.DetachObject();
  if (!dynamic_cast<T*>(obj.get())) throw SoapError("Resposta do serviço com tipo inesperado");
  return std::unique_ptr<T>(static_cast<T*>(obj.release()));
}

template <class T>
std::vector<std::unique_ptr<T>> TakeArray(Value& v) {
  std::vector<std::unique_ptr<T>> out;
  for (auto& item : v.Items()) out.push_back(TakeObject<T>(item));
  return out;
}

}  // namespace soap
