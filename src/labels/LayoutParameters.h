#pragma once
// Named, typed values for the parameters of a layout query.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Value.h"

namespace labels {

// Data types given to layout query parameters; the numbers appear in an operator message.
enum class ParameterType : int { Unknown = 0, String = 1, Integer = 3, Float = 6, Date = 9, DateTime = 11 };

struct LayoutParameter {
  std::string name;  // as written in the layout query; matched without regard to case
  db::Value value;
  ParameterType type = ParameterType::Unknown;
};

class LayoutParameters {
 public:
  // Appends an entry; returns its index.
  int Add(LayoutParameter parameter);
  const LayoutParameter& Get(int index) const { return items_.at(static_cast<size_t>(index)); }
  // First entry whose name equals `name`, both upper-cased; nullptr when none.
  const LayoutParameter* Find(const std::string& name) const;
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<LayoutParameter> items_;
};

// The value converted to the parameter's type, as it is bound; raises the operator's
// "Atenção Problemas no parâmetro ..." message when the value does not fit the type.
db::Value BoundValue(const std::string& name, const db::Value& value, ParameterType type);

}  // namespace labels
