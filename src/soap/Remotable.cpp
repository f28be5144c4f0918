/*
 * Converts between typed C++ fields and the text of SOAP messages, and implements the named
 * members of GenericRemotable. A ScalarRef pairs a type tag with an untyped address, and both
 * conversion functions switch on the tag to cast the address back, so the tag must match the real
 * field type. GenericRemotable searches a vector from the front, which preserves the order of its
 * members.
 */
#include "soap/Remotable.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>

namespace soap {
namespace {

template <class N>
std::string NumberText(const void* field) {
  return std::to_string(*static_cast<const N*>(field));
}

template <class N>
void NumberFromText(void* field, const std::string& lexical) {
  const std::string text = XsCollapse(lexical);
  N n{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  // Both tests are needed: ec catches text that is no number or is out of range, such as "256" for
  // a uint8_t, and ptr catches leftovers, as in "12a". The field is written only after they pass,
  // so a failed parse keeps its old value.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) throw SoapError("Número inválido na mensagem SOAP: \"" + text + "\"");
  *static_cast<N*>(field) = n;
}

}  // namespace

bool ScalarToText(const ScalarRef& ref, std::string& text) {
  switch (ref.type) {
    case XsType::Integer:
      text = NumberText<int32_t>(ref.field);
      return true;
    case XsType::Int64:
      text = NumberText<int64_t>(ref.field);
      return true;
    case XsType::SmallInt:
      text = NumberText<int16_t>(ref.field);
      return true;
    case XsType::Byte:
      text = std::to_string(unsigned{*static_cast<const uint8_t*>(ref.field)});
      return true;
    case XsType::Boolean:
      text = *static_cast<const bool*>(ref.field) ? "true" : "false";
      return true;
    case XsType::Double:
      text = Value::Double(*static_cast<const double*>(ref.field)).AsString();
      return true;
    case XsType::DateTime: {
      const auto& d = *static_cast<const std::unique_ptr<XsDateTime>*>(ref.field);
      // Without an object, text keeps what the caller passed in, so check the result before using
      // it.
      if (d) text = d->NativeToXS();
      return d != nullptr;
    }
    case XsType::Decimal: {
      const auto& d = *static_cast<const std::unique_ptr<XsDecimal>*>(ref.field);
      if (d) text = d->DecimalString();
      return d != nullptr;
    }
    // Both string kinds end here. The Null reference from an object array's ScalarAt has no
    // address, so it must not be passed in; HoldsObjects tells the two array kinds apart.
    default:
      text = *static_cast<const std::string*>(ref.field);
      return true;
  }
}

void ScalarFromText(const ScalarRef& ref, const std::string& text) {
  switch (ref.type) {
    case XsType::Integer:
      NumberFromText<int32_t>(ref.field, text);
      break;
    case XsType::Int64:
      NumberFromText<int64_t>(ref.field, text);
      break;
    case XsType::SmallInt:
      NumberFromText<int16_t>(ref.field, text);
      break;
    case XsType::Byte:
      NumberFromText<uint8_t>(ref.field, text);
      break;
    case XsType::Boolean:
      *static_cast<bool*>(ref.field) = Value::Text(text).AsBoolean();
      break;
    case XsType::Double:
      NumberFromText<double>(ref.field, text);
      break;
    case XsType::DateTime: {
      // A new object is parsed first, so the field still holds its former date if XSToNative
      // throws.
      auto d = std::make_unique<XsDateTime>();
      d->XSToNative(text);
      *static_cast<std::unique_ptr<XsDateTime>*>(ref.field) = std::move(d);
      break;
    }
    case XsType::Decimal:
      *static_cast<std::unique_ptr<XsDecimal>*>(ref.field) = XsDecimal::FromString(text);
      break;
    default:
      *static_cast<std::string*>(ref.field) = text;
  }
}

void GenericRemotable::Set(const std::string& name, Value v) {
  auto it = std::find_if(members_.begin(), members_.end(), [&](const auto& m) { return m.first == name; });
  if (it != members_.end())
    it->second = std::move(v);
  else
    members_.emplace_back(name, std::move(v));
}

// The pointer refers into members_, so adding a member with Set or removing one with Detach can
// invalidate it.
const Value* GenericRemotable::Get(const std::string& name) const {
  auto it = std::find_if(members_.begin(), members_.end(), [&](const auto& m) { return m.first == name; });
  return it == members_.end() ? nullptr : &it->second;
}

Value GenericRemotable::Detach(const std::string& name) {
  auto it = std::find_if(members_.begin(), members_.end(), [&](const auto& m) { return m.first == name; });
  if (it == members_.end()) return Value();
  Value v = std::move(it->second);
  // The entry itself goes, so a later Set of the same name puts it last in the order.
  members_.erase(it);
  return v;
}

}  // namespace soap
