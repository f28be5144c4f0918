/*
 * Stores type descriptions under a unit and a name, and answers lookups by code name, XML name or
 * array item name. Entries live in a deque, and byName_ maps a name to its indexes there. They are
 * replaced in place but not removed, so indexes stay right and a pointer from a lookup remains
 * valid after the lock is released. The mutex does not cover later reads through that pointer.
 */
#include "soap/RemotableTypeRegistry.h"

#include <algorithm>

namespace soap {

void RemotableTypeRegistry::Add(TypeInfo info) {
  std::lock_guard lock(mutex_);
  auto [first, last] = byName_.equal_range(info.name);
  for (auto it = first; it != last; ++it) {
    if (types_[it->second].unit == info.unit) {
      types_[it->second] = std::move(info);
      return;
    }
  }
  // The size is the index that the next push_back will fill, and info.name must be read before
  // info is moved, so this line comes first.
  byName_.emplace(info.name, types_.size());
  types_.push_back(std::move(info));
}

void RemotableTypeRegistry::AddItemName(const std::string& className, const std::string& property, const std::string& itemName) {
  std::lock_guard lock(mutex_);
  itemNames_[{className, property}] = itemName;
}

const TypeInfo* RemotableTypeRegistry::Find(const std::string& name, const std::string& unit) const {
  std::lock_guard lock(mutex_);
  auto [first, last] = byName_.equal_range(name);
  for (auto it = first; it != last; ++it) {
    const TypeInfo& t = types_[it->second];
    if (unit.empty() || t.unit == unit) return &t;
  }
  return nullptr;
}

const TypeInfo* RemotableTypeRegistry::FindByXml(const std::string& xmlName, const std::string& unit) const {
  std::lock_guard lock(mutex_);
  // Registration order decides between types that share an XML name: if "Retorno" is added before
  // "Retorno2" and both are written as "Retorno", the former is returned.
  for (const auto& t : types_)
    if (t.xmlName == xmlName && (unit.empty() || t.unit == unit)) return &t;
  return nullptr;
}

const TypeInfo* RemotableTypeRegistry::FindArrayByItemName(const std::string& itemName, const std::string& unit) const {
  std::lock_guard lock(mutex_);
  for (const auto& t : types_)
    if (t.kind == TypeKind::Array && t.itemName == itemName && (unit.empty() || t.unit == unit)) return &t;
  return nullptr;
}

std::string RemotableTypeRegistry::ItemNameOf(const std::string& className, const std::string& property) const {
  std::lock_guard lock(mutex_);
  auto it = itemNames_.find({className, property});
  return it == itemNames_.end() ? std::string() : it->second;
}

std::unique_ptr<Remotable> RemotableTypeRegistry::Create(const std::string& name, const std::string& unit) const {
  // Find locks the mutex itself and std::mutex is not recursive, so Create must not hold it here.
  const TypeInfo* t = Find(name, unit);
  if (t && t->factory) return t->factory();
  return std::make_unique<GenericRemotable>(name);
}

size_t RemotableTypeRegistry::Count(const std::string& unit, TypeKind kind) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(
      std::count_if(types_.begin(), types_.end(), [&](const TypeInfo& t) { return t.unit == unit && t.kind == kind; }));
}

RemotableTypeRegistry& RemotableTypes() {
  static RemotableTypeRegistry registry;
  return registry;
}

}  // namespace soap
