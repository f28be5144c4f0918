#pragma once
// The values a label request gives the parameters of a layout query, by parameter name.
#include <optional>
#include <string>
#include <vector>

#include "labels/LabelRequest.h"
#include "labels/LayoutParameters.h"
#include "platform/db/Connection.h"

namespace labels {

enum class LayoutKind { Template, Columns };  // template (ZPL) layouts, column layouts

struct TypedValue {
  ParameterType type;
  db::Value value;
};

// Parameter names a request can supply, in the order template entries are listed.
const std::vector<std::string>& RequestParameterNames();
// The type and value of parameter `name` (any case) for a layout of kind `kind`; nullopt when the
// request supplies none. Lookups (station, company of the line, session company) run only here,
// on `db`.
std::optional<TypedValue> RequestParameter(db::Connection& db, const std::string& name, const LabelRequest& request, LayoutKind kind);

}  // namespace labels
