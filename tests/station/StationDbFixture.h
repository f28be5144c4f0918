#pragma once
// A clean station database per test, the reference rows most tests share, and short helpers
// to run the station's statements with bound parameters.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace stationtest {

// The slaughter date of the fixtures.
inline const db::Date kDia{2024, 5, 6};

using Binds = std::initializer_list<std::pair<const char*, db::Value>>;
using BindList = std::vector<std::pair<const char*, db::Value>>;

// The columns the carcass row's insert and update statements share, as a recording of half A
// (247.0 kg, tare 3.0, station PC01) fills them, plus `extra`.
BindList CamposCarcaca(BindList extra);

class StationDb : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Exec(const std::string& sql) { conn->ExecuteSimple(sql); }
  std::unique_ptr<db::Query> Open(const std::string& sql, const BindList& binds);
  std::unique_ptr<db::Query> Open(const std::string& sql, Binds binds) { return Open(sql, BindList(binds)); }
  int64_t Run(const std::string& sql, const BindList& binds);
  int64_t Run(const std::string& sql, Binds binds) { return Run(sql, BindList(binds)); }
  // Companies 1 and 2, producers, lines, species, typings, qualities, destinations, classes,
  // purchase orders 1 (company 1, line 1) and 2 (company 2, line 2), lots 1 (30 animals, order 1),
  // 2 (10 animals, order 2) and 3 (4 animals, order 1), all on kDia.
  void Referencias();

  std::unique_ptr<db::Connection> conn;
};

}  // namespace stationtest
