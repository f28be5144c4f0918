/*
 * Converts SoapValue trees to the SOAP runtime's values and back. Going out, Argument settles the
 * wire kind from the declared type name and the registry, recurses into arrays, creates and fills
 * an object for a struct, and leaves simple values to Scalar. Coming in, Result recurses through
 * objects and arrays down to ResultScalar. Registered classes are walked by DefineProperties with
 * a visitor, MemberFiller for writing and MemberReader for reading, while a GenericRemotable is
 * handled through its own member list. The path grows at each level going out, so a refusal names
 * the exact place.
 */
#include "api/WireValues.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <set>

#include "platform/text/Text.h"
#include "soap/RemotableTypeRegistry.h"

namespace api {
namespace {

using pesagemabate::SoapValue;
using Kind = SoapValue::Kind;

[[noreturn]] void Misfit(const std::string& path, const std::string& type) {
  throw pesagemabate::UsageError(
      text::FillArgs(text::Translate("WireValues", "O argumento SOAP %1 não cabe no tipo %2."), {path, type.empty() ? "?" : type}));
}

// The number must use up the whole collapsed text: "12a" stops at the "a", so r.ptr falls short of
// the end and the result is false. A number beyond 64 bits fails through r.ec.
bool ParseInteger(const std::string& text, std::int64_t& n) {
  const std::string s = soap::XsCollapse(text);
  auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// from_chars ignores the locale, so the decimal separator is a point on each machine; "1,5" stops
// at the comma and is refused.
bool ParseDouble(const std::string& text, double& d) {
  const std::string s = soap::XsCollapse(text);
  auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool IsInteger(soap::XsType kind) {
  return kind == soap::XsType::Integer || kind == soap::XsType::Int64 || kind == soap::XsType::SmallInt || kind == soap::XsType::Byte;
}

// Int64 needs no test because ParseInteger has already bounded the number to 64 bits. Byte is
// unsigned here: 255 fits, while -1 and 256 do not.
bool InRange(soap::XsType kind, std::int64_t n) {
  switch (kind) {
    case soap::XsType::Integer:
      return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
    case soap::XsType::SmallInt:
      return n >= std::numeric_limits<std::int16_t>::min() && n <= std::numeric_limits<std::int16_t>::max();
    case soap::XsType::Byte:
      return n >= 0 && n <= 255;
    default:
      return true;
  }
}

// A date-time or decimal in its XML Schema form.
bool IsLexical(soap::XsType kind, const std::string& lexical) {
  // The parsed result is thrown away; what matters is whether the runtime's own parser raises
  // SoapError. Other exceptions pass through to the caller.
  try {
    if (kind == soap::XsType::DateTime)
      soap::XsDateTime().XSToNative(lexical);
    else
      soap::XsDecimal().XSToNative(lexical);
    return true;
  } catch (const soap::SoapError&) {
    return false;
  }
}

// The wire kind a value of no declared type is written as.
soap::XsType OwnKind(const SoapValue& v) {
  switch (v.Type()) {
    case Kind::Integer:
      // The narrower kind is preferred: 2147483647 goes out as Integer, 2147483648 no longer fits
      // 32 bits and goes out as Int64.
      return InRange(soap::XsType::Integer, v.AsInteger()) ? soap::XsType::Integer : soap::XsType::Int64;
    case Kind::Boolean:
      return soap::XsType::Boolean;
    case Kind::Double:
      return soap::XsType::Double;
    case Kind::Decimal:
      return soap::XsType::Decimal;
    case Kind::DateTime:
      return soap::XsType::DateTime;
    case Kind::Bytes:
      return soap::XsType::Base64;
    default:
      return soap::XsType::String;
  }
}

}  // namespace

// Gives simple values one textual form from which Scalar can build the requested kind. Doubles go
// through soap::Value so the text is the runtime's own; Bytes are returned raw, and structs,
// arrays and nulls give empty text.
std::string WireValues::Lexical(const SoapValue& v) {
  switch (v.Type()) {
    case Kind::Integer:
      return std::to_string(v.AsInteger());
    case Kind::Boolean:
      return v.AsBoolean() ? "true" : "false";
    case Kind::Double:
      return soap::Value::Double(v.AsDouble()).AsString();
    case Kind::String:
    case Kind::Decimal:
    case Kind::DateTime:
    case Kind::Bytes:
      return v.Text();
    default:
      return {};
  }
}

// A simple value as the wire kind asks; the text of a value is read strictly (XML Schema's lexical
// forms), so that "12a" never goes out as an int.
soap::Value WireValues::Scalar(soap::XsType kind, const SoapValue& v, const std::string& path) const {
  // This has to precede Lexical, which would turn a struct or array into empty text that the
  // String and Enum kinds accept without a check.
  if (v.Type() == Kind::Struct || v.Type() == Kind::Array) Misfit(path, soap::XsdName(kind));
  // Going through text lets a value of one simple kind serve another when its text fits. String
  // "12" passes as an Integer and Integer 1 as a Boolean, but Boolean true becomes "true" and is
  // refused as an Integer.
  const std::string lexical = Lexical(v);
  if (IsInteger(kind)) {
    std::int64_t n = 0;
    // Parsing and range are separate tests: "40000" parses, yet for SmallInt it exceeds 32767 and
    // is refused.
    if (!ParseInteger(lexical, n) || !InRange(kind, n)) Misfit(path, soap::XsdName(kind));
    return soap::Value::Int(n, kind);
  }
  double d = 0;
  switch (kind) {
    case soap::XsType::Boolean: {
      const std::string s = soap::XsCollapse(lexical);
      if (s != "true" && s != "false" && s != "1" && s != "0") Misfit(path, soap::XsdName(kind));
      return soap::Value::Bool(s == "true" || s == "1");
    }
    case soap::XsType::Double:
      if (!ParseDouble(lexical, d)) Misfit(path, soap::XsdName(kind));
      return soap::Value::Double(d);
    case soap::XsType::DateTime:
    case soap::XsType::Decimal:
      if (!IsLexical(kind, lexical)) Misfit(path, soap::XsdName(kind));
      // The text that was checked is passed on, not a number or date rebuilt from it, so the
      // caller's digits are not rounded on the way.
      return soap::Value::Text(soap::XsCollapse(lexical), kind);
    case soap::XsType::Base64:
      return soap::Value::Bytes(lexical);
    case soap::XsType::Enum:
      return soap::Value::Enum(lexical);
    default:
      return soap::Value::Text(lexical, kind);
  }
}

// The kind starts from the declared name, or Variant when that is empty, and a registered alias or
// enum then replaces it. Object and Variant count as structured, the two kinds that admit a struct
// or an array. Struct, array and simple value are then handled in turn.
soap::Value WireValues::Argument(const SoapValue& v, const std::string& declaredType, const std::string& path) const {
  // Tested before the type lookup, so a null is accepted whatever the declared type is.
  if (v.IsNull()) return {};
  const soap::TypeInfo* type = declaredType.empty() ? nullptr : soap::RemotableTypes().Find(declaredType, port_.typeUnit);
  soap::XsType kind = declaredType.empty() ? soap::XsType::Variant : soap::XsTypeOfName(declaredType);
  // Taking the kind of the aliased type makes Scalar apply that type's checks, such as the 32-bit
  // range for an alias of an Integer type.
  if (type && type->kind == soap::TypeKind::SimpleAlias) kind = soap::XsTypeOfName(type->aliasOf);
  if (type && type->kind == soap::TypeKind::Enum) kind = soap::XsType::Enum;
  const bool structured = kind == soap::XsType::Object || kind == soap::XsType::Variant;

  if (v.Type() == Kind::Struct) {
    if (!structured || (type && type->kind != soap::TypeKind::Class)) Misfit(path, declaredType);
    // The struct's own type name takes precedence and the declared name fills in when it is empty.
    // With both empty nothing tells which class to create, so the argument is refused.
    const std::string& name = v.TypeName().empty() ? declaredType : v.TypeName();
    if (name.empty())
      throw pesagemabate::UsageError(
          text::FillArgs(text::Translate("WireValues", "O argumento SOAP %1 é uma estrutura sem o nome do seu tipo."), {path}));
    // A name that comes from the caller is looked up before Create, so that a wrong one is refused
    // with its path.
    if (name != declaredType && !soap::RemotableTypes().Find(name, port_.typeUnit)) Misfit(path, name);
    auto obj = soap::RemotableTypes().Create(name, port_.typeUnit);
    Fill(*obj, v, path);
    return soap::Value::Object(std::move(obj));
  }
  if (v.Type() == Kind::Array) {
    if (!structured || (type && type->kind != soap::TypeKind::Array)) Misfit(path, declaredType);
    std::vector<soap::Value> items;
    // Without a registered array type the items get an empty declared type and are written in
    // their own kinds. The path carries no index: an item of "pedido" is reported as "pedido[]".
    for (const SoapValue& item : v.Items()) items.push_back(Argument(item, type ? type->itemType : std::string(), path + "[]"));
    return soap::Value::Array(std::move(items));
  }
  // Structs and arrays have returned by now, so a value arriving here for a class or array type is
  // a simple one and cannot fit.
  if (type && (type->kind == soap::TypeKind::Class || type->kind == soap::TypeKind::Array)) Misfit(path, declaredType);
  // A structured kind at this point sets no simple type to convert to, so the value's own kind
  // decides.
  return Scalar(structured ? OwnKind(v) : kind, v, path);
}

// Fills a registered class's declared members from a struct's members, by wire name; a member the
// class does not declare is refused rather than left out of the message.
class WireValues::MemberFiller final : public soap::PropertyVisitor {
 public:
  MemberFiller(const WireValues& wire, const SoapValue& v, const std::string& path) : wire_(wire), v_(v), path_(path) {}

  void Scalar(const char* name, soap::ScalarRef ref, bool* specified) override {
    const SoapValue* m = Take(name);
    if (!m) return;
    // Scalar checks the value against the field's type first and ScalarFromText then stores its
    // text, so a refused value leaves the field untouched.
    soap::ScalarFromText(ref, wire_.Scalar(ref.type, *m, path_ + "." + name).AsString());
    Mark(specified);
  }
  void Object(const char* name, soap::ObjectSlot& slot, bool* specified) override {
    const SoapValue* m = Take(name);
    if (!m) return;
    if (m->Type() != Kind::Struct) Misfit(path_ + "." + name, "struct");
    // Create comes after the null and kind tests, so an absent, null or unfit member does not
    // create a nested object.
    wire_.Fill(*slot.Create(), *m, path_ + "." + name);
    Mark(specified);
  }
  void Array(const char* name, soap::ArraySlot& slot, bool* specified) override {
    const SoapValue* m = Take(name);
    if (!m) return;
    const std::string path = path_ + "." + name;
    if (m->Type() != Kind::Array) Misfit(path, "array");
    for (const SoapValue& item : m->Items()) {
      // The slot, not the value, decides whether items are objects or scalars. Unlike a null
      // member, a null item is not skipped: in an array of objects it is refused as not being a
      // struct.
      if (slot.HoldsObjects()) {
        if (item.Type() != Kind::Struct) Misfit(path + "[]", "struct");
        wire_.Fill(*slot.AppendObject(), item, path + "[]");
      } else {
        const soap::ScalarRef r = slot.AppendScalar();
        soap::ScalarFromText(r, wire_.Scalar(r.type, item, path + "[]").AsString());
      }
    }
    Mark(specified);
  }

  // Relies on taken_, so it must run after DefineProperties has visited the declared members;
  // before that each member would look undeclared. An undeclared name is refused even when its
  // value is null.
  void RefuseUndeclared(const std::string& className) const {
    for (const pesagemabate::SoapField& f : v_.Members())
      if (!taken_.count(f.name))
        throw pesagemabate::UsageError(
            text::FillArgs(text::Translate("WireValues", "O tipo SOAP %1 não tem o membro %2."), {className, f.name}));
  }

 private:
  // The member named so, unless absent or null (an optional member left out).
  const SoapValue* Take(const char* name) {
    // Recorded before the lookup, so that a declared member given as null still counts as known
    // and RefuseUndeclared does not reject it.
    taken_.insert(name);
    const SoapValue* m = v_.Member(name);
    return m && !m->IsNull() ? m : nullptr;
  }
  static void Mark(bool* specified) {
    // The flag pointer may be null, in which case there is nothing to mark.
    if (specified) *specified = true;
  }

  // wire_ and v_ are references, so the filler must not outlive the Fill call that creates it.
  const WireValues& wire_;
  const SoapValue& v_;
  std::string path_;
  std::set<std::string> taken_;
};

void WireValues::Fill(soap::Remotable& obj, const SoapValue& v, const std::string& path) const {
  // Such an object takes whatever names the struct brings, so this branch has no use for
  // MemberFiller or its check for undeclared members.
  if (auto* bag = dynamic_cast<soap::GenericRemotable*>(&obj)) {
    // A class that takes its members from the provider's description: each as its own kind.
    for (const pesagemabate::SoapField& f : v.Members()) bag->Set(f.name, Argument(f.value, {}, path + "." + f.name));
    return;
  }
  MemberFiller filler(*this, v, path);
  obj.DefineProperties(filler);
  filler.RefuseUndeclared(obj.ClassName());
}

// A malformed number raises SoapError and not UsageError, because the text comes from the message
// and not from the caller. Integers of each width come back as one 64-bit Integer; dates, decimals
// and bytes are handed on as received, without parsing.
SoapValue WireValues::ResultScalar(soap::XsType kind, const std::string& text) {
  if (IsInteger(kind)) {
    std::int64_t n = 0;
    if (!ParseInteger(text, n)) throw soap::SoapError("Número inteiro inválido na mensagem SOAP: \"" + text + "\"");
    return SoapValue::Integer(n);
  }
  double d = 0;
  switch (kind) {
    case soap::XsType::Boolean:
      return SoapValue::Boolean(soap::XsCollapse(text) == "true" || soap::XsCollapse(text) == "1");
    case soap::XsType::Double:
      if (!ParseDouble(text, d)) throw soap::SoapError("Número inválido na mensagem SOAP: \"" + text + "\"");
      return SoapValue::Double(d);
    case soap::XsType::DateTime:
      return SoapValue::DateTime(text);
    case soap::XsType::Decimal:
      return SoapValue::Decimal(text);
    case soap::XsType::Base64:
      return SoapValue::Bytes(text);
    default:
      return SoapValue(text);
  }
}

namespace {

// The declared members of a registered class as struct members; an optional member never given
// is left out, a date or decimal member without a value is a null.
class MemberReader final : public soap::PropertyVisitor {
 public:
  explicit MemberReader(SoapValue& out) : out_(out) {}
  void Scalar(const char* name, soap::ScalarRef ref, bool* specified) override {
    if (Absent(specified)) return;
    std::string text;
    // When ScalarToText reports no value the member is still added, as a null, so the caller can
    // tell it from a member that was left out.
    out_.Add(name, soap::ScalarToText(ref, text) ? WireValues::ResultScalar(ref.type, text) : SoapValue());
  }
  void Object(const char* name, soap::ObjectSlot& slot, bool* specified) override {
    if (Absent(specified)) return;
    // Borrow wraps the nested object in a temporary value so that Result can recurse into it; an
    // empty slot becomes a null member.
    out_.Add(name, slot.Get() ? WireValues::Result(soap::Value::Borrow(*slot.Get())) : SoapValue());
  }
  void Array(const char* name, soap::ArraySlot& slot, bool* specified) override {
    if (Absent(specified)) return;
    SoapValue items = SoapValue::Array();
    // An array without items still yields an empty Array member; it is left out when its flag says
    // it was not given.
    for (size_t i = 0; i < slot.Size(); ++i) {
      if (slot.HoldsObjects()) {
        items.Append(WireValues::Result(soap::Value::Borrow(*slot.ObjectAt(i))));
      } else {
        std::string text;
        const soap::ScalarRef r = slot.ScalarAt(i);
        items.Append(soap::ScalarToText(r, text) ? WireValues::ResultScalar(r.type, text) : SoapValue());
      }
    }
    out_.Add(name, std::move(items));
  }

 private:
  // A null pointer means the member has no such flag, and it then counts as present.
  static bool Absent(const bool* specified) { return specified && !*specified; }
  SoapValue& out_;
};

}  // namespace

SoapValue WireValues::ResultObject(const soap::Remotable& obj) {
  SoapValue out = SoapValue::Struct(obj.ClassName());
  if (const auto* bag = dynamic_cast<const soap::GenericRemotable*>(&obj)) {
    for (const auto& [name, value] : bag->Members()) out.Add(name, Result(value));
    return out;
  }
  MemberReader reader(out);
  // DefineProperties is also the call through which Fill writes, so it is not const and the cast
  // is needed to use it on a const object.
  const_cast<soap::Remotable&>(obj).DefineProperties(reader);  // the reader only reads the fields
  return out;
}

SoapValue WireValues::Result(const soap::Value& v) {
  // A null inside an array goes through here too and keeps its place, so item positions match
  // those of the message.
  if (v.IsNull()) return {};
  if (v.IsObject()) return ResultObject(*v.AsObject());
  if (v.IsArray()) {
    SoapValue items = SoapValue::Array();
    for (const soap::Value& item : v.Items()) items.Append(Result(item));
    return items;
  }
  return ResultScalar(v.Type(), v.AsString());
}

}  // namespace api
