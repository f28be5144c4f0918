#pragma once
// The JSON text form the traceability service and the call log expect, and parsing.
// Writing is ours because the exact text matters: no blanks, most punctuation and every
// non-ASCII character as \uXXXX, reals as quoted "0.00" strings. Parsing goes through nlohmann.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace json {

using Value = nlohmann::ordered_json;

// Streaming writer; separators are placed by the writer, so callers only open, name and write.
class Writer {
 public:
  Writer& BeginObject();
  Writer& EndObject();
  Writer& BeginArray();
  Writer& EndArray();
  Writer& Key(std::string_view name);
  Writer& String(std::string_view s);
  Writer& Integer(int64_t v);
  Writer& Real(double v);
  Writer& Boolean(bool v);
  Writer& Null();
  Writer& Write(const Value& v);  // a whole parsed or built value

  const std::string& Text() const { return text_; }

 private:
  Writer& Put(std::string_view text, bool separate, bool valueDone);
  std::string text_;
  bool needComma_ = false;
};

// A whole value as text.
std::string Write(const Value& v);
// A string literal with the quotes: "a\u0020b".
std::string Quote(std::string_view s);
// "######0.00" with "." as separator, halves rounded away from zero: 123.4 -> 123.40.
std::string FormatReal(double v);

// Parsed value, or nullopt when the text is no JSON at all.
std::optional<Value> Parse(std::string_view text);
// Parsed object, or nullopt when the text is no JSON object.
std::optional<Value> ParseObject(std::string_view text);
// A value read back as text: a string's characters, an integer's digits, true/false, null,
// a real in its quoted two-decimal form (quotes included), objects and arrays as their JSON text.
std::string AsText(const Value& v);
// Member `name` of an object read back as text; nullopt when the object has no such member.
std::optional<std::string> MemberText(const Value& object, std::string_view name);

}  // namespace json
