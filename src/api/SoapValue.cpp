// The public value tree of SOAP arguments and results.
#include <pesagemabate/Soap.h>

#include <algorithm>

#include "platform/text/Text.h"

namespace pesagemabate {
namespace {

// Ends the kind check in the accessors and in Add and Append, so a mismatch throws before a field
// that the kind does not use can be read or changed.
[[noreturn]] void WrongKind(const char* asked) {
  throw UsageError(text::FillArgs(text::Translate("SoapValue", "O valor SOAP não é do tipo pedido (%1)."), {asked}));
}

}  // namespace

SoapValue::SoapValue() = default;
SoapValue::SoapValue(std::string text) : kind_(Kind::String), text_(std::move(text)) {}
// Building a std::string from a null pointer is undefined, so null becomes empty text here; the
// result is a String, not a null value.
SoapValue::SoapValue(const char* text) : SoapValue(std::string(text ? text : "")) {}
SoapValue::SoapValue(const SoapValue&) = default;
SoapValue::SoapValue(SoapValue&&) noexcept = default;
SoapValue& SoapValue::operator=(const SoapValue&) = default;
SoapValue& SoapValue::operator=(SoapValue&&) noexcept = default;
SoapValue::~SoapValue() = default;

// The factories pass empty text and zeros for the slots their kind does not use. operator==
// compares those slots too, so they must stay at these values for equal values to compare equal.
SoapValue::SoapValue(Kind kind, std::string text, std::int64_t integer, double real)
    : kind_(kind), text_(std::move(text)), integer_(integer), double_(real) {}

SoapValue SoapValue::Integer(std::int64_t n) { return {Kind::Integer, {}, n, 0}; }
// Booleans have no slot of their own: true is kept as 1 in integer_ and AsBoolean tests it against
// 0.
SoapValue SoapValue::Boolean(bool b) { return {Kind::Boolean, {}, b ? 1 : 0, 0}; }
SoapValue SoapValue::Double(double d) { return {Kind::Double, {}, 0, d}; }
SoapValue SoapValue::Decimal(std::string digits) { return {Kind::Decimal, std::move(digits), 0, 0}; }
SoapValue SoapValue::DateTime(std::string lexical) { return {Kind::DateTime, std::move(lexical), 0, 0}; }
SoapValue SoapValue::Bytes(std::string raw) { return {Kind::Bytes, std::move(raw), 0, 0}; }

// The type name shares text_ with the textual kinds; Text() refuses a Struct, so it is read
// through TypeName().
SoapValue SoapValue::Struct(std::string typeName) { return {Kind::Struct, std::move(typeName), 0, 0}; }

SoapValue SoapValue::Struct(std::string typeName, std::vector<SoapField> members) {
  SoapValue v(Kind::Struct, std::move(typeName), 0, 0);
  v.members_ = std::move(members);
  return v;
}

SoapValue SoapValue::Array(std::vector<SoapValue> items) {
  SoapValue v(Kind::Array, {}, 0, 0);
  v.items_ = std::move(items);
  return v;
}

const std::string& SoapValue::Text() const {
  if (kind_ != Kind::String && kind_ != Kind::Decimal && kind_ != Kind::DateTime && kind_ != Kind::Bytes) WrongKind("Text");
  return text_;
}

std::int64_t SoapValue::AsInteger() const {
  if (kind_ != Kind::Integer) WrongKind("Integer");
  return integer_;
}

bool SoapValue::AsBoolean() const {
  if (kind_ != Kind::Boolean) WrongKind("Boolean");
  return integer_ != 0;
}

double SoapValue::AsDouble() const {
  if (kind_ != Kind::Double) WrongKind("Double");
  return double_;
}

const std::string& SoapValue::TypeName() const {
  if (kind_ != Kind::Struct) WrongKind("Struct");
  return text_;
}

const std::vector<SoapField>& SoapValue::Members() const {
  if (kind_ != Kind::Struct) WrongKind("Struct");
  return members_;
}

// A non-struct throws through Members(). With duplicate names the first one added wins. The
// pointer leads into members_, so a later Add may reallocate the vector and leave it dangling.
const SoapValue* SoapValue::Member(const std::string& name) const {
  const auto& members = Members();
  auto it = std::find_if(members.begin(), members.end(), [&](const SoapField& f) { return f.name == name; });
  return it == members.end() ? nullptr : &it->value;
}

const std::vector<SoapValue>& SoapValue::Items() const {
  if (kind_ != Kind::Array) WrongKind("Array");
  return items_;
}

// Names are not checked for duplicates: a second member of the same name is appended, and Member()
// goes on finding the first. Returning the struct itself allows chained calls.
SoapValue& SoapValue::Add(std::string name, SoapValue value) {
  if (kind_ != Kind::Struct) WrongKind("Struct");
  members_.push_back({std::move(name), std::move(value)});
  return *this;
}

SoapValue& SoapValue::Append(SoapValue item) {
  if (kind_ != Kind::Array) WrongKind("Array");
  items_.push_back(std::move(item));
  return *this;
}

// Equality is structural and strict: Integer(1) differs from Boolean(true) by kind although both
// hold 1. Member order counts, and the four-iterator std::equal also rejects lists of different
// length.
bool SoapValue::operator==(const SoapValue& o) const {
  if (kind_ != o.kind_ || text_ != o.text_ || integer_ != o.integer_ || double_ != o.double_ || items_ != o.items_) return false;
  return std::equal(members_.begin(), members_.end(), o.members_.begin(), o.members_.end(),
                    [](const SoapField& a, const SoapField& b) { return a.name == b.name && a.value == b.value; });
}

const SoapValue* SoapReply::Output(const std::string& name) const {
  auto it = std::find_if(outputs.begin(), outputs.end(), [&](const SoapField& f) { return f.name == name; });
  return it == outputs.end() ? nullptr : &it->value;
}

}  // namespace pesagemabate
