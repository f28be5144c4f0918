// A shared object that registers the SOAP bindings from its load-time constructor, as the module's
// library does. Its own object comes first in the link, so the constructor runs before the static
// initialisers of the soap objects: what the registrations use must not depend on them.
#include <cstddef>

#include "soap/InvocationRegistry.h"
#include "soap/RemotableTypeRegistry.h"
#include "soap/SoapRegistration.h"

namespace {
__attribute__((constructor)) void RegisterAtLoad() { soap::RegisterAll(); }
}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool ProbeFindsPortType(const char* portType, const char* unit) {
  const soap::PortTypeInfo* port = soap::Invocations().Find(portType, unit);
  return port && port->unit == unit;
}

__attribute__((visibility("default"))) std::size_t ProbeClassCount(const char* unit) {
  return soap::RemotableTypes().Count(unit, soap::TypeKind::Class);
}
}
