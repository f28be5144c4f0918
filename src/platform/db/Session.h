#pragma once
// Connections known by name; names compare without regard to case ("Data_Base" == "data_base").
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"

namespace db {

class Session {
 public:
  static Session& Default();

  void Register(Connection& c);
  void Unregister(Connection& c);
  Connection* Find(std::string_view name) const;
  Connection& Get(std::string_view name) const;  // throws db::Error when unknown

 private:
  std::vector<Connection*> connections_;
};

}  // namespace db
