/*
 * Keeps the port type descriptions behind one mutex and fills the placeholders in their namespaces
 * and SOAP actions. Add starts an entry with its unfilled pattern, SetProviderHost later puts the
 * host in, and Copy hands out a snapshot that such changes no longer reach. Find and PortTypes
 * return pointers into the shared entries, which do see them.
 */
#include "soap/InvocationRegistry.h"

#include <algorithm>
#include <string_view>

namespace soap {
namespace {

constexpr std::string_view kOperationName = "%operationName%";
constexpr std::string_view kProviderHost = "%providerHost%";
constexpr std::string_view kNamespace = "%namespace%";

void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  // The search resumes after the inserted text, so a replacement that contains the placeholder
  // can't loop forever.
  for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + with.size())) s.replace(pos, what.size(), with);
}

}  // namespace

const OperationInfo* PortTypeInfo::FindOperation(const std::string& op) const {
  auto it = std::find_if(operations.begin(), operations.end(), [&](const OperationInfo& o) { return o.name == op; });
  return it == operations.end() ? nullptr : &*it;
}

std::string PortTypeInfo::SoapActionOf(const std::string& op) const {
  std::string action = soapAction;
  ReplaceAll(action, kOperationName, op);
  ReplaceAll(action, kNamespace, ns);
  return action;
}

void PortTypeInfo::ResolveProviderHost(const std::string& host) {
  // Trailing slashes go, so "host//" becomes "host" and a pattern that continues with a slash
  // doesn't get two.
  std::string trimmed = host;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  // Starting from the pattern lets a second host replace the first.
  ns = nsPattern;
  ReplaceAll(ns, kProviderHost, trimmed);
}

bool PortTypeInfo::NamespaceResolved() const { return ns.find(kProviderHost) == std::string::npos; }

void InvocationRegistry::Add(PortTypeInfo info) {
  std::lock_guard lock(mutex_);
  info.ns = info.nsPattern;
  for (auto& p : portTypes_) {
    if (p.unit == info.unit && p.name == info.name) {
      // Assigning in place keeps earlier pointers to this entry valid.
      p = std::move(info);
      return;
    }
  }
  portTypes_.push_back(std::move(info));
}

// With an empty unit the earliest registered match wins.
const PortTypeInfo* InvocationRegistry::Find(const std::string& portType, const std::string& unit) const {
  std::lock_guard lock(mutex_);
  for (const auto& p : portTypes_)
    if (p.name == portType && (unit.empty() || p.unit == unit)) return &p;
  return nullptr;
}

std::vector<const PortTypeInfo*> InvocationRegistry::PortTypes() const {
  std::lock_guard lock(mutex_);
  std::vector<const PortTypeInfo*> all;
  for (const auto& p : portTypes_) all.push_back(&p);
  return all;
}

void InvocationRegistry::SetProviderHost(const std::string& unit, const std::string& host) {
  std::lock_guard lock(mutex_);
  for (auto& p : portTypes_)
    if (p.unit == unit) p.ResolveProviderHost(host);
}

std::optional<PortTypeInfo> InvocationRegistry::Copy(const std::string& portType, const std::string& unit) const {
  std::lock_guard lock(mutex_);
  for (const auto& p : portTypes_)
    if (p.name == portType && (unit.empty() || p.unit == unit)) return p;
  return std::nullopt;
}

InvocationRegistry& Invocations() {
  // Built on first use, so registration from a load-time constructor already finds it.
  static InvocationRegistry registry;
  return registry;
}

}  // namespace soap
