#pragma once
// Registrations written as tables: one row per port type, per operation, per class name.
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include "soap/InvocationRegistry.h"
#include "soap/RemotableTypeRegistry.h"

namespace soap {

// Parameters as "name:Type;name:Type", in-out ones prefixed "var ", out ones "out ";
// "" for none; nullptr when the provider's service description gives them at call time.
struct OperationRow {
  const char* name;
  const char* params;
  const char* result;  // "" for a procedure
};

enum class ReturnElement { OperationResult, Return };

struct PortTypeRow {
  const char* name;
  const char* guid;
  const char* ns;
  const char* soapAction;
  BindingStyle style;
  const char* encoding;
  ReturnElement returnElement;
  bool qualifiedElements;
  bool dataContracts;
};

// An ASP.NET (.asmx) service in the default namespace: document/literal, SOAP action namespace +
// operation, answers in <operation>Result, qualified elements.
constexpr PortTypeRow AsmxPortType(const char* name, const char* guid) {
  return {name, guid, "http://tempuri.org/", "%namespace%%operationName%", BindingStyle::Document, "utf-8", ReturnElement::OperationResult,
          true, false};
}

// typeUnit: the unit whose classes the messages carry, when not the port type's own.
void RegisterPortType(const std::string& unit, const PortTypeRow& row, std::span<const OperationRow> ops, const std::string& typeUnit = {});
// Operations from several tables, in table order.
void RegisterPortType(const std::string& unit, const PortTypeRow& row, std::initializer_list<std::span<const OperationRow>> tables);

// The XML name of a class: a name that ends in a digit and whose name without that digit is
// also declared is the type of a same-named element (or another namespace's type of that name).
std::string XmlNameByRule(const std::string& name, std::span<const char* const> declared);

// Classes by name over the generic object, and array types ("ArrayOf" + item type); nsOf gives the
// namespace of a name ("" for the port type's own).
using NamespaceRule = std::string (*)(const std::string& name);
void RegisterClassNames(const std::string& unit, std::span<const char* const> names, NamespaceRule nsOf);

struct ArrayRow {
  const char* name;
  const char* xmlName;
  const char* itemType;
  const char* itemName;
  const char* ns;
};
void RegisterArrays(const std::string& unit, std::span<const ArrayRow> rows);
// Enumerations: their members are those of the provider's schema.
void RegisterEnum(const std::string& unit, const std::string& name, const std::string& ns);

// A typed class: replaces the generic registration of its name.
template <class T>
void RegisterTypedClass(const std::string& unit, const std::string& name, const std::string& xmlName, const std::string& ns) {
  RemotableTypes().Add(
      {.unit = unit, .name = name, .xmlName = xmlName, .ns = ns, .kind = TypeKind::Class, .factory = [] { return std::make_unique<T>(); }});
}

}  // namespace soap
