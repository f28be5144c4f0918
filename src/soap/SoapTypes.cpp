/*
 * Carries simple values between their C++ form and their XML text. A Value pairs an XsType tag
 * with the one field that holds its content: the factories set both together, and the readers
 * choose the field by the tag. When the tag is of another kind, the numeric and flag readers go
 * through AsString and XsCollapse and parse the text. Dates and decimals stay text that has passed
 * a pattern, so no digits are lost to conversion.
 */
#include "soap/SoapTypes.h"

#include <charconv>
#include <map>
#include <regex>

#include "soap/Remotable.h"

namespace soap {

// The lookup is case-sensitive: "string" is found, while "String" would come back as Object.
XsType XsTypeOfName(const std::string& typeName) {
  static const std::map<std::string, XsType> kinds = {
      {"string", XsType::String},     {"WideString", XsType::WideString}, {"Integer", XsType::Integer},
      {"Int64", XsType::Int64},       {"SmallInt", XsType::SmallInt},     {"Byte", XsType::Byte},
      {"Boolean", XsType::Boolean},   {"Double", XsType::Double},         {"XsDateTime", XsType::DateTime},
      {"XsDecimal", XsType::Decimal}, {"StreamBody", XsType::Base64},     {"Variant", XsType::Variant}};
  auto it = kinds.find(typeName);
  return it == kinds.end() ? XsType::Object : it->second;
}

const char* XsdName(XsType t) {
  switch (t) {
    case XsType::Integer:
      return "xsd:int";
    case XsType::Int64:
      return "xsd:long";
    case XsType::SmallInt:
      return "xsd:short";
    case XsType::Byte:
      return "xsd:unsignedByte";
    case XsType::Boolean:
      return "xsd:boolean";
    case XsType::Double:
      return "xsd:double";
    case XsType::DateTime:
      return "xsd:dateTime";
    case XsType::Decimal:
      return "xsd:decimal";
    case XsType::Base64:
      return "xsd:base64Binary";
    // WideString, Variant and Enum share this name with String; Null, Object and Array land here
    // too.
    default:
      return "xsd:string";
  }
}

bool IsTextType(XsType t) { return t == XsType::String || t == XsType::WideString || t == XsType::Variant || t == XsType::Enum; }

// Only the ends are trimmed, blanks inside stay. For "  42 " first is 2 and the last non-blank is
// 3, so 3 - 2 + 1 = 2 characters are kept.
std::string XsCollapse(const std::string& lexical) {
  constexpr const char* kBlanks = " \t\r\n";
  const size_t first = lexical.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return lexical.substr(first, lexical.find_last_not_of(kBlanks) - first + 1);
}

// An invalid QDateTime prints as empty text, which XSToNative refuses with SoapError.
std::unique_ptr<XsDateTime> XsDateTime::FromDateTime(const QDateTime& dt) {
  auto d = std::make_unique<XsDateTime>();
  // Milliseconds are written when there are any, so that a whole second keeps its short form.
  d->XSToNative(dt.toString(dt.time().msec() ? Qt::ISODateWithMs : Qt::ISODate).toStdString());
  return d;
}

void XsDateTime::XSToNative(const std::string& lexical) {
  static const std::regex form(R"(-?\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})?)");
  const std::string text = XsCollapse(lexical);
  if (!std::regex_match(text, form)) throw SoapError("Data e hora inválida na mensagem SOAP: \"" + lexical + "\"");
  // Assigned only after the match, so a refused text leaves the previous value in place.
  text_ = text;
}

std::unique_ptr<XsDecimal> XsDecimal::FromString(const std::string& digits) {
  auto d = std::make_unique<XsDecimal>();
  d->XSToNative(digits);
  return d;
}

void XsDecimal::XSToNative(const std::string& lexical) {
  // Accepts "5.", ".5" and "-0.10" and keeps them as written; an exponent such as "1e3" is
  // refused.
  static const std::regex form(R"([+-]?(\d+(\.\d*)?|\.\d+))");
  const std::string text = XsCollapse(lexical);
  if (!std::regex_match(text, form)) throw SoapError("Número decimal inválido na mensagem SOAP: \"" + lexical + "\"");
  text_ = text;
}

// Defined here because unique_ptr needs the complete Remotable to delete it, and the header only
// declares that class.
Value::~Value() = default;

// The kind must be one that AsString reads from text_; with Integer, for example, the text would
// be ignored and int_ returned.
Value Value::Text(std::string s, XsType t) {
  Value v;
  v.type_ = t;
  v.text_ = std::move(s);
  return v;
}

Value Value::Int(int64_t n, XsType t) {
  Value v;
  v.type_ = t;
  v.int_ = n;
  return v;
}

Value Value::Bool(bool b) {
  Value v;
  v.type_ = XsType::Boolean;
  v.bool_ = b;
  return v;
}

Value Value::Double(double d) {
  Value v;
  v.type_ = XsType::Double;
  v.double_ = d;
  return v;
}

Value Value::Object(std::unique_ptr<Remotable> obj) {
  Value v;
  // A null pointer becomes a Null value, so an Object made here has an instance behind it.
  v.type_ = obj ? XsType::Object : XsType::Null;
  v.owned_ = std::move(obj);
  return v;
}

// Nothing is copied or owned: obj must outlive the Value. Only the const AsObject returns it; the
// non-const one gives null.
Value Value::Borrow(const Remotable& obj) {
  Value v;
  v.type_ = XsType::Object;
  v.borrowed_ = &obj;
  return v;
}

Value Value::Array(std::vector<Value> items) {
  Value v;
  v.type_ = XsType::Array;
  v.items_ = std::move(items);
  return v;
}

std::string Value::AsString() const {
  switch (type_) {
    case XsType::Integer:
    case XsType::Int64:
    case XsType::SmallInt:
    case XsType::Byte:
      return std::to_string(int_);
    case XsType::Boolean:
      return bool_ ? "true" : "false";
    case XsType::Double: {
      char buf[64];
      // Gives the shortest text that reads back as the same double, whatever the locale: 0.1
      // becomes "0.1".
      auto r = std::to_chars(buf, buf + sizeof buf, double_);
      return std::string(buf, r.ptr);
    }
    case XsType::Null:
    case XsType::Object:
    case XsType::Array:
      return {};
    default:
      return text_;
  }
}

int64_t Value::AsInteger() const {
  if (type_ == XsType::Integer || type_ == XsType::Int64 || type_ == XsType::SmallInt || type_ == XsType::Byte) return int_;
  const std::string s = XsCollapse(AsString());
  int64_t n = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  // The whole text must be consumed: "12.5" stops at the point and throws, as do empty text, hence
  // a Null value, and numbers beyond int64_t.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) throw SoapError("Valor não é um número inteiro: \"" + s + "\"");
  return n;
}

// Never throws for unknown text: whatever is not "true" or "1" counts as false, so the integer 1
// is true and 2 is false.
bool Value::AsBoolean() const {
  if (type_ == XsType::Boolean) return bool_;
  const std::string s = XsCollapse(AsString());
  return s == "true" || s == "1";
}

double Value::AsFloat() const {
  if (type_ == XsType::Double) return double_;
  const std::string s = XsCollapse(AsString());
  double d = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  if (r.ec != std::errc()) throw SoapError("Valor não é um número: \"" + s + "\"");
  return d;
}

std::unique_ptr<Remotable> Value::DetachObject() {
  // Moved out first, since the reset below would otherwise destroy the object. A borrowed one is
  // not handed over: the result is then null.
  auto obj = std::move(owned_);
  *this = Value();
  return obj;
}

Value ToValue(const Remotable& obj) { return Value::Borrow(obj); }

}  // namespace soap
