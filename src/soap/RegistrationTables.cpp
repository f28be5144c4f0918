/*
 * Turns constant rows that describe port types, operations and classes into entries of two
 * registries, Invocations() and RemotableTypes(). On the way, parameter text is parsed into
 * ParamInfo entries, and class names get an XML name and a kind derived from their spelling. Types
 * have to be registered before a port type that has dataContracts set, because its parameters take
 * their namespaces from the type registry at that moment.
 */
#include "soap/RegistrationTables.h"

#include <algorithm>
#include <cctype>

#include "platform/text/Text.h"

namespace soap {
namespace {

ParamInfo ParseParam(std::string text) {
  ParamInfo p;
  text = text::Trim(text);
  // The space is part of the prefix, so a parameter named "variant" keeps its name. "var
  // x:Integer" becomes InOut with name "x" and type "Integer".
  if (text.rfind("var ", 0) == 0) {
    p.direction = ParamDirection::InOut;
    text = text.substr(4);
  } else if (text.rfind("out ", 0) == 0) {
    p.direction = ParamDirection::Out;
    text = text.substr(4);
  }
  auto colon = text.find(':');
  p.name = text::Trim(text.substr(0, colon));
  p.type = colon == std::string::npos ? "string" : text::Trim(text.substr(colon + 1));
  return p;
}

std::vector<ParamInfo> ParseParams(const std::string& list) {
  std::vector<ParamInfo> params;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    params.push_back(ParseParam(list.substr(start, end - start)));
    // Stepping past the separator ends the loop after a trailing ';', so "a:Integer;" gives one
    // parameter.
    start = end + 1;
  }
  return params;
}

}  // namespace

void RegisterPortType(const std::string& unit, const PortTypeRow& row, std::span<const OperationRow> ops, const std::string& typeUnit) {
  PortTypeInfo info{.unit = unit,
                    .typeUnit = typeUnit.empty() ? unit : typeUnit,
                    .name = row.name,
                    .guid = row.guid,
                    .nsPattern = row.ns,
                    .encoding = row.encoding,
                    .soapAction = row.soapAction,
                    .style = row.style,
                    .qualifiedElements = row.qualifiedElements,
                    .dataContracts = row.dataContracts};
  for (const auto& r : ops) {
    OperationInfo op{.name = r.name, .paramsKnown = r.params != nullptr, .returnType = r.result};
    if (r.params) op.params = ParseParams(r.params);
    op.returnName = row.returnElement == ReturnElement::Return ? "return" : op.name + "Result";
    if (row.dataContracts) {
      // The lookup uses the code name and stays within typeUnit. A type with no registration
      // there, such as a simple one, leaves p.ns untouched.
      for (auto& p : op.params)
        if (const TypeInfo* t = RemotableTypes().Find(p.type, info.typeUnit)) p.ns = t->ns;
    }
    info.operations.push_back(std::move(op));
  }
  Invocations().Add(std::move(info));
}

void RegisterPortType(const std::string& unit, const PortTypeRow& row, std::initializer_list<std::span<const OperationRow>> tables) {
  std::vector<OperationRow> all;
  for (auto t : tables) all.insert(all.end(), t.begin(), t.end());
  RegisterPortType(unit, row, all);
}

std::string XmlNameByRule(const std::string& name, std::span<const char* const> declared) {
  // Only one final digit from 2 to 9 is dropped. With "Retorno" declared, "Retorno2" becomes
  // "Retorno"; "Retorno1" stays as it is, and so does "Retorno2" when "Retorno" is not in the
  // list.
  if (name.size() < 2 || !std::isdigit(static_cast<unsigned char>(name.back())) || name.back() < '2') return name;
  const std::string base = name.substr(0, name.size() - 1);
  bool baseDeclared = std::any_of(declared.begin(), declared.end(), [&](const char* n) { return base == n; });
  return baseDeclared ? base : name;
}

void RegisterClassNames(const std::string& unit, std::span<const char* const> names, NamespaceRule nsOf) {
  auto& reg = RemotableTypes();
  for (const char* n : names) {
    const std::string name = n, xmlName = XmlNameByRule(name, names);
    TypeInfo t{.unit = unit, .name = name, .xmlName = xmlName, .ns = nsOf(name)};
    if (xmlName.rfind("ArrayOf", 0) == 0) {
      t.kind = TypeKind::Array;
      // Skips the seven characters of "ArrayOf". Item type and item name come out equal here, so
      // an array whose item class has a different code name needs RegisterArrays.
      t.itemName = xmlName.substr(7);
      t.itemType = t.itemName;
    }
    reg.Add(std::move(t));
  }
}

void RegisterArrays(const std::string& unit, std::span<const ArrayRow> rows) {
  for (const auto& r : rows)
    RemotableTypes().Add({.unit = unit,
                          .name = r.name,
                          .xmlName = r.xmlName,
                          .ns = r.ns,
                          .kind = TypeKind::Array,
                          .itemType = r.itemType,
                          .itemName = r.itemName});
}

void RegisterEnum(const std::string& unit, const std::string& name, const std::string& ns) {
  RemotableTypes().Add({.unit = unit, .name = name, .xmlName = name, .ns = ns, .kind = TypeKind::Enum});
}

}  // namespace soap
