#pragma once
// A value as the module writes it for people (labels, operator messages), in the forms set when
// the library loads: dates day/month/year "dd/mm/yyyy" (a date-time adds "hh:mm:ss" unless it is
// midnight), numbers in their shortest form with "." as decimal separator and no thousands
// separator (a numeric column's 132.70 is 132.7), null as an empty text.
#include <string>

#include "platform/db/Value.h"

namespace labels {

std::string ValueText(const db::Value& value);

}  // namespace labels
