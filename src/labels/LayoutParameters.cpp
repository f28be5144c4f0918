/*
 * Keeps the ordered parameter list of a layout query and converts a value to its declared type for
 * binding. A type that has no conversion and a conversion that fails end in the same operator
 * message.
 */
#include "labels/LayoutParameters.h"

#include <QString>
#include <stdexcept>

#include "labels/ValueText.h"
#include "platform/Log.h"
#include "platform/text/Text.h"

namespace labels {

int LayoutParameters::Add(LayoutParameter parameter) {
  items_.push_back(std::move(parameter));
  return Count() - 1;
}

// The pointer refers into the vector, so a later Add can leave it dangling; finish with it before
// adding more entries.
const LayoutParameter* LayoutParameters::Find(const std::string& name) const {
  const std::string wanted = text::ToUpper(name);
  for (const auto& p : items_)
    if (text::ToUpper(p.name) == wanted) return &p;
  return nullptr;
}

db::Value BoundValue(const std::string& name, const db::Value& value, ParameterType type) {
  // Null passes through for every type, Unknown included, before any conversion is tried.
  if (value.IsNull()) return value;
  try {
    switch (type) {
      case ParameterType::String:
        return value.AsString();
      case ParameterType::Integer:
        return value.AsInteger();
      // 15 significant digits, so 132.7 reaches the database as 132.7 and not as its binary neighbour.
      case ParameterType::Float:
        return db::Decimal{db::FormatFloat(value.AsFloat())};
      case ParameterType::Date:
        return value.AsDate();
      case ParameterType::DateTime:
        return value.AsDateTime();
      case ParameterType::Unknown:
        // Leaves the switch for the throw below, where a logged ConversionError also ends up.
        break;
    }
  } catch (const db::ConversionError& e) {
    qCWarning(lcLabels).noquote() << "parameter" << QString::fromStdString(name) << e.what();
  }
  throw std::runtime_error(
      text::FillArgs(text::Translate("LayoutParameters", "Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3"),
                     {name, ValueText(value), std::to_string(static_cast<int>(type))}));
}

}  // namespace labels
