#pragma once
// The remotable-type registry: per class its namespace and XML name and how to create it, array
// types with their item type and item element name, enumerations, and the
// item element names of array properties.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "soap/Remotable.h"

namespace soap {

enum class TypeKind { Class, Array, Enum, SimpleAlias };

struct TypeInfo {
  std::string unit;
  std::string name;     // name in code ("Retorno2")
  std::string xmlName;  // name in messages ("Retorno")
  // Empty: the target namespace of the port type in use (the service's own schema).
  std::string ns;
  TypeKind kind = TypeKind::Class;
  std::string itemType, itemName;                       // arrays
  std::string aliasOf;                                  // simple aliases ("string")
  std::function<std::unique_ptr<Remotable>()> factory;  // classes; null: a generic object
};

class RemotableTypeRegistry {
 public:
  // A second registration of the same unit and name replaces the first.
  void Add(TypeInfo info);
  // The item element name of an array property when it differs from the item type's XML name.
  void AddItemName(const std::string& className, const std::string& property, const std::string& itemName);

  // By name: the unit's own declaration, never another unit's (a name may mean another type, in
  // another namespace, there); without a unit, the first declaration of the name.
  const TypeInfo* Find(const std::string& name, const std::string& unit = {}) const;
  // By XML name, for answers that name their type (xsi:type); the unit as for Find.
  const TypeInfo* FindByXml(const std::string& xmlName, const std::string& unit = {}) const;
  // The array type whose items carry this element name, for answers read without a declared type.
  const TypeInfo* FindArrayByItemName(const std::string& itemName, const std::string& unit = {}) const;
  std::string ItemNameOf(const std::string& className, const std::string& property) const;
  // A new instance of a registered class; a generic object for a name registered without a factory.
  std::unique_ptr<Remotable> Create(const std::string& name, const std::string& unit = {}) const;
  size_t Count(const std::string& unit, TypeKind kind) const;

 private:
  mutable std::mutex mutex_;
  std::deque<TypeInfo> types_;
  std::multimap<std::string, size_t> byName_;
  std::map<std::pair<std::string, std::string>, std::string> itemNames_;
};

RemotableTypeRegistry& RemotableTypes();

}  // namespace soap
