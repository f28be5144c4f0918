#pragma once
// The invocation registry: per port type its interface name and GUID, target namespace,
// encoding, default SOAP action, binding style and operations with their parameters in order.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace soap {

enum class BindingStyle { Document, Rpc, HttpGet, HttpPost };
enum class ParamDirection { In, InOut, Out };

struct ParamInfo {
  std::string name;
  std::string type;  // "string", "Integer", "WideString", "XsDateTime", or a registered type name
  ParamDirection direction = ParamDirection::In;
  std::string ns;  // WCF services: the data-contract namespace of the parameter's type
};

struct OperationInfo {
  std::string name;
  std::vector<ParamInfo> params;
  // False when the parameters are taken from the provider's service description at call time:
  // the caller then names each argument.
  bool paramsKnown = true;
  std::string returnType;  // empty for a procedure; may be empty with paramsKnown false
  std::string returnName;  // element that carries the result in the answer
};

struct PortTypeInfo {
  std::string unit;
  // The unit whose remotable classes the port type's messages carry: its own, or the one a
  // service family shares.
  std::string typeUnit;
  std::string name;
  std::string guid;
  // Target namespace; "%providerHost%" in nsPattern stands for the provider's host, which the caller
  // supplies (SetProviderHost); ns is the pattern with the host put in.
  std::string nsPattern;
  std::string ns;
  std::string encoding = "utf-8";
  // Pattern with "%namespace%" and "%operationName%"; empty sends an empty action.
  std::string soapAction;
  BindingStyle style = BindingStyle::Document;
  // Document style: parameters and members in their namespaces (.NET, WCF) or unqualified (JAX-WS).
  bool qualifiedElements = true;
  // WCF data contracts: members of a class live in the class's data-contract namespace.
  bool dataContracts = false;
  std::vector<OperationInfo> operations;

  const OperationInfo* FindOperation(const std::string& op) const;
  // Puts the provider's host (e.g. "http://ws.example.com.br") into the namespace.
  void ResolveProviderHost(const std::string& host);
  std::string SoapActionOf(const std::string& op) const;
  bool NamespaceResolved() const;
};

class InvocationRegistry {
 public:
  // A second registration of the same unit and port type replaces the first.
  void Add(PortTypeInfo info);
  // By port type name; with a unit, the port type of that unit (ISMP is declared in two units).
  const PortTypeInfo* Find(const std::string& portType, const std::string& unit = {}) const;
  // A copy, taken under the registry's lock: a client keeps its own, so that a later
  // SetProviderHost never changes a port type another thread is calling.
  std::optional<PortTypeInfo> Copy(const std::string& portType, const std::string& unit = {}) const;
  std::vector<const PortTypeInfo*> PortTypes() const;
  // Puts the provider's host (e.g. "http://ws.example.com.br") into the namespaces of the port types
  // of a unit that leave it to the caller.
  void SetProviderHost(const std::string& unit, const std::string& host);

 private:
  mutable std::mutex mutex_;
  std::deque<PortTypeInfo> portTypes_;  // deque: pointers stay valid as registrations grow
};

InvocationRegistry& Invocations();

}  // namespace soap
