#pragma once
// Text helpers shared by every layer. Trimming drops every control character and blank at both
// ends (what the plant's parameter rows and scale texts carry); upper case follows Unicode rules,
// so "ímpar" becomes "ÍMPAR".
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

std::string Trim(std::string_view s);
inline bool IsBlank(std::string_view s) { return Trim(s).empty(); }
std::string ToUpper(std::string_view s);
// The digits '0'..'9' of the text, in order.
std::string DigitsOnly(std::string_view s);
// The text with every byte that does not belong to a well-formed UTF-8 sequence replaced by
// U+FFFD, so that a server refusing such bytes takes it (an outside service's answer may be in
// another encoding).
std::string ValidUtf8(std::string_view s);

// An operator's text in the plant's language: `source` is the Portuguese text (UTF-8), looked up
// under `context` in the translations installed by session::LanguageDispatcher; `source` itself
// when there is none. lupdate finds these calls (translations/CMakeLists.txt). `disambiguation`
// tells apart one Portuguese word that another language says in two ways, each in its place.
// With a count `n` (>= 0) the text is a numerus one: the translation picks the form the count
// asks for and %n becomes the count; the Portuguese source keeps its one form. lupdate skips a
// call whose arguments hold template brackets: pass the count plainly, not as static_cast<...>(...).
std::string Translate(const char* context, const char* source, const char* disambiguation = nullptr, int64_t n = -1);
// `pattern` with %1..%9 replaced by `args` in one pass: an argument's own "%2" stays as it is, and
// a translation may put the arguments in another order.
std::string FillArgs(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace text
