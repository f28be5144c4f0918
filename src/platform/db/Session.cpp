#include "platform/db/Session.h"

#include <algorithm>

namespace db {

Session& Session::Default() {
  static Session s;
  return s;
}

void Session::Register(Connection& c) {
  Unregister(c);
  connections_.push_back(&c);
}

void Session::Unregister(Connection& c) { std::erase(connections_, &c); }

Connection* Session::Find(std::string_view name) const {
  // The newest registration wins, so a test or a re-created data module shadows an older one.
  for (auto it = connections_.rbegin(); it != connections_.rend(); ++it)
    if (SameName((*it)->Name(), name)) return *it;
  return nullptr;
}

Connection& Session::Get(std::string_view name) const {
  if (Connection* c = Find(name)) return *c;
  throw Error("Unknown database: " + std::string(name));
}

}  // namespace db
