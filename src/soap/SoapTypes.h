#pragma once
// Values that travel in SOAP messages: XML simple types, the date-time and decimal objects,
// arguments and results of an invocation, and the runtime's exceptions.
#include <QDateTime>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "soap/SoapError.h"

namespace soap {

class Remotable;

// How a value is written on the wire. Text kinds keep UTF-8 in memory.
enum class XsType {
  Null,
  String,
  WideString,
  Integer,
  Int64,
  SmallInt,
  Byte,
  Boolean,
  Double,
  DateTime,
  Decimal,
  Base64,   // stream bodies, raw bytes in memory
  Variant,  // remote data-provider packets: text, number or flag as given
  Enum,
  Object,
  Array
};

// Maps a type name of the registrations ("string", "Integer", "WideString", "XsDateTime", ...)
// to its kind; Object for every other name (remotable, array or enumeration, see the type registry).
XsType XsTypeOfName(const std::string& typeName);
// "xsd:int" and friends, for RPC-encoded messages.
const char* XsdName(XsType t);
// Kinds whose lexical form keeps its blanks (XML Schema whiteSpace "preserve").
bool IsTextType(XsType t);
// The lexical form of a number, flag or date without the blanks around it (whiteSpace "collapse").
std::string XsCollapse(const std::string& lexical);

// xs:dateTime held as its lexical form; owned by the remotable object that holds it.
class XsDateTime {
 public:
  XsDateTime() = default;
  static std::unique_ptr<XsDateTime> FromDateTime(const QDateTime& dt);
  void XSToNative(const std::string& text);  // throws SoapError when not an xs:dateTime
  std::string NativeToXS() const { return text_; }

 private:
  std::string text_;
};

// xs:decimal kept as its digits so that no value changes on the way.
class XsDecimal {
 public:
  XsDecimal() = default;
  static std::unique_ptr<XsDecimal> FromString(const std::string& digits);
  void XSToNative(const std::string& text);  // throws SoapError when not an xs:decimal
  std::string DecimalString() const { return text_; }

 private:
  std::string text_ = "0";
};

// One argument or result. Objects are owned, or borrowed from the caller for a request.
class Value {
 public:
  Value() = default;
  Value(Value&&) noexcept = default;
  Value& operator=(Value&&) noexcept = default;
  ~Value();

  static Value Text(std::string s, XsType t = XsType::String);
  static Value Wide(std::string s) { return Text(std::move(s), XsType::WideString); }
  static Value Int(int64_t n, XsType t = XsType::Integer);
  static Value Bool(bool b);
  static Value Double(double d);
  static Value DateTime(std::string xsText) { return Text(std::move(xsText), XsType::DateTime); }
  static Value Decimal(std::string digits) { return Text(std::move(digits), XsType::Decimal); }
  static Value Bytes(std::string raw) { return Text(std::move(raw), XsType::Base64); }
  static Value Enum(std::string member) { return Text(std::move(member), XsType::Enum); }
  static Value Object(std::unique_ptr<Remotable> obj);
  static Value Borrow(const Remotable& obj);
  static Value Array(std::vector<Value> items);

  XsType Type() const { return type_; }
  bool IsNull() const { return type_ == XsType::Null; }
  bool IsObject() const { return type_ == XsType::Object; }
  bool IsArray() const { return type_ == XsType::Array; }

  // Lexical form of a simple value ("" for null, objects and arrays).
  std::string AsString() const;
  int64_t AsInteger() const;  // throws SoapError when the text is not a whole number
  bool AsBoolean() const;
  double AsFloat() const;
  const Remotable* AsObject() const { return owned_ ? owned_.get() : borrowed_; }
  Remotable* AsObject() { return owned_.get(); }
  // Takes an owned object out; the value is null afterwards.
  std::unique_ptr<Remotable> DetachObject();
  const std::vector<Value>& Items() const { return items_; }
  std::vector<Value>& Items() { return items_; }

 private:
  XsType type_ = XsType::Null;
  std::string text_;
  int64_t int_ = 0;
  double double_ = 0;
  bool bool_ = false;
  std::unique_ptr<Remotable> owned_;
  const Remotable* borrowed_ = nullptr;
  std::vector<Value> items_;
};

// Call arguments written naturally: Call(op, "abc", 10, obj, ...).
inline Value ToValue(Value v) { return v; }
inline Value ToValue(const std::string& s) { return Value::Text(s); }
inline Value ToValue(const char* s) { return Value::Text(s); }
inline Value ToValue(bool b) { return Value::Bool(b); }
inline Value ToValue(int n) { return Value::Int(n); }
inline Value ToValue(int64_t n) { return Value::Int(n, XsType::Int64); }
inline Value ToValue(double d) { return Value::Double(d); }
Value ToValue(const Remotable& obj);

}  // namespace soap
