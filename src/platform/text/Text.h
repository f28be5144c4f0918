#pragma once
// Text helpers shared by every layer. Trimming drops every control character and blank at both
// ends (what the plant's parameter rows and scale texts carry); upper case follows Unicode rules,
// so "ímpar" becomes "ÍMPAR".
#include <string>
#include <string_view>

namespace text {

std::string Trim(std::string_view s);
inline bool IsBlank(std::string_view s) { return Trim(s).empty(); }
std::string ToUpper(std::string_view s);
// The digits '0'..'9' of the text, in order.
std::string DigitsOnly(std::string_view s);

}  // namespace text
