#pragma once
// Template labels: complete ZPL programs stored per layout and printer resolution, with <<COLUMN>>
// and <<UNICODE COLUMN>> placeholders filled from the rows of the layout's own query.
#include <string>

#include "labels/LayoutParameters.h"

namespace db {
class Connection;
class DataSet;
}  // namespace db

namespace labels {

class ZplTemplate {
 public:
  // The template layout `layoutId` with the template of a printer resolution code ("1" 203 dpi,
  // "2" 300 dpi, "3" 600 dpi; any other code gives an empty template). Raises the operator's texts
  // for a missing layout, a blank query or a blank template of that resolution.
  static ZplTemplate Load(db::Connection& database, double layoutId, const std::string& resolution);

  const std::string& Query() const { return query_; }
  // One row's label: a placeholder present with the exact column name is replaced whatever its case.
  std::string Fill(const db::DataSet& row) const;

 private:
  ZplTemplate(std::string query, std::string zpl) : query_(std::move(query)), zpl_(std::move(zpl)) {}

  std::string query_;
  std::string zpl_;
};

// Prints every row of template layout `layoutId`, read on `database`, on `port`, one filled template per row, and
// records the layout's use per row. `fixedQuery`, when not blank, replaces the layout's query;
// `resolution`, when not empty, the station's printer resolution code. Every parameter of the
// query must have an entry in `parameters`. True when all rows were sent; every failure raises.
bool PrintZplLayout(db::Connection& database, const LayoutParameters& parameters, const std::string& port, const std::string& fixedQuery,
                    const std::string& resolution, double layoutId);

}  // namespace labels
