/*
 * Turns a call into envelope text and an answer back into values. Writer builds the XML from named
 * values, and Reader rebuilds values from elements, guided by the declared type, the type
 * registry, xsi:type and finally the shape of the XML. Typed classes are handled in both
 * directions by visitors passed to DefineProperties, generic objects by walking their members.
 * Reading follows id references across the document and keeps a stack of open elements to catch
 * cycles. Elements are matched by local name, so the prefixes a service chooses do not matter.
 */
#include "soap/SoapEnvelope.h"

#include <QByteArray>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "soap/Remotable.h"
#include "soap/RemotableTypeRegistry.h"

namespace soap {
namespace {

constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
// Arrays of simple values of WCF services.
constexpr const char* kArraysNs = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";

// Case does not matter, so ISO-8859-1 and Latin1 both match. Any other name makes the writer
// produce UTF-8.
bool IsLatin1(const std::string& encoding) {
  std::string e;
  for (char c : encoding) e += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == "iso-8859-1" || e == "latin1";
}

// "soap:Body" gives "Body"; a name without a colon is returned whole.
std::string LocalName(const char* qname) {
  const char* colon = std::strchr(qname, ':');
  return colon ? colon + 1 : qname;
}

// The size is passed along so that zero bytes inside the data do not end it early.
std::string Base64(const std::string& raw) { return QByteArray(raw.data(), static_cast<qsizetype>(raw.size())).toBase64().toStdString(); }
std::string FromBase64(const std::string& text) { return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString(); }

// Element name of the items of an array when neither the property nor the type names it.
std::string DefaultItemName(XsType t) {
  switch (t) {
    case XsType::Integer:
      return "int";
    case XsType::Int64:
      return "long";
    case XsType::Boolean:
      return "boolean";
    case XsType::Double:
      return "double";
    case XsType::Decimal:
      return "decimal";
    case XsType::DateTime:
      return "dateTime";
    // Covers the types without a case of their own as well, so SmallInt and Byte items are named
    // string too.
    default:
      return "string";
  }
}

// Builds one request: the constructor lays out envelope and body, Operation adds the call, and
// Text serialises the result. It keeps a reference to the port type, which has to outlive it.
class Writer {
 public:
  Writer(const PortTypeInfo& port) : port_(port), rpc_(port.style == BindingStyle::Rpc), reg_(RemotableTypes()) {
    auto decl = doc_.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = IsLatin1(port.encoding) ? "ISO-8859-1" : "utf-8";
    envelope_ = doc_.append_child("SOAP-ENV:Envelope");
    envelope_.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNs;
    envelope_.append_attribute("xmlns:xsd") = kXsdNs;
    envelope_.append_attribute("xmlns:xsi") = kXsiNs;
    if (rpc_) envelope_.append_attribute("xmlns:SOAP-ENC") = kEncodingNs;
    body_ = envelope_.append_child("SOAP-ENV:Body");
  }

  void Operation(const OperationInfo& op, const std::vector<NamedValue>& args) {
    auto call = body_.append_child(Qualified(port_.ns, op.name).c_str());
    if (rpc_) call.append_attribute("SOAP-ENV:encodingStyle") = kEncodingNs;
    // Document style qualifies the parameters when the port asks for it; RPC parameters stay
    // without a namespace. The call element itself takes the port's namespace in both styles.
    const std::string paramNs = !rpc_ && port_.qualifiedElements ? port_.ns : std::string();
    for (const auto& a : args) {
      std::string type;
      // The declared type is found by name. An argument that matches no parameter is still
      // written, with an empty type, which matters just for the item name and namespace of arrays.
      for (const auto& p : op.params)
        if (p.name == a.name) type = p.type;
      WriteValue(call, a.name, paramNs, a.value, type);
    }
  }

  std::string Text() const {
    std::ostringstream out;
    // Raw format adds no indentation. The encoding is chosen by the same test as in the
    // constructor, so the bytes agree with the XML declaration.
    doc_.save(out, "", pugi::format_raw, IsLatin1(port_.encoding) ? pugi::encoding_latin1 : pugi::encoding_utf8);
    return out.str();
  }

 private:
  // Every namespace gets a prefix declared on the envelope, so that no default namespace leaks
  // into unqualified elements.
  std::string Prefix(const std::string& ns) {
    auto it = prefixes_.find(ns);
    if (it != prefixes_.end()) return it->second;
    // The map never shrinks, so size plus one is always a new number: the first namespace becomes
    // NS1, the second NS2, and asking for the first again returns NS1.
    std::string p = "NS" + std::to_string(prefixes_.size() + 1);
    envelope_.append_attribute(("xmlns:" + p).c_str()) = ns.c_str();
    return prefixes_[ns] = p;
  }
  std::string Qualified(const std::string& ns, const std::string& name) { return ns.empty() ? name : Prefix(ns) + ":" + name; }

  // A type that is unregistered, or registered without a namespace, falls back to the port's
  // namespace.
  std::string ClassNs(const TypeInfo* t) { return t && !t->ns.empty() ? t->ns : port_.ns; }
  std::string MemberNs(const TypeInfo* t) { return rpc_ || !port_.qualifiedElements ? std::string() : ClassNs(t); }

  void SetXsiType(pugi::xml_node el, const std::string& type) {
    if (rpc_) el.append_attribute("xsi:type") = type.c_str();
  }

  pugi::xml_node Child(pugi::xml_node parent, const std::string& name, const std::string& ns) {
    return parent.append_child(Qualified(ns, name).c_str());
  }

  void WriteScalar(pugi::xml_node parent, const std::string& name, const std::string& ns, XsType type, const std::string& text) {
    auto el = Child(parent, name, ns);
    // The value of a Base64 scalar is raw bytes until this point. Other types are written as their
    // text, with pugixml escaping the markup characters.
    el.text().set(type == XsType::Base64 ? Base64(text).c_str() : text.c_str());
    SetXsiType(el, XsdName(type));
  }

  // A null argument is written as an element with xsi:nil, whereas a typed member without text is
  // left out by MemberWriter. The declared type is used for arrays alone, where it supplies the
  // item name and namespace; other values are written by their own kind.
  void WriteValue(pugi::xml_node parent, const std::string& name, const std::string& ns, const Value& v, const std::string& declared) {
    if (v.IsNull()) {
      Child(parent, name, ns).append_attribute("xsi:nil") = "true";
    } else if (v.IsObject()) {
      auto el = Child(parent, name, ns);
      WriteObject(el, *v.AsObject());
    } else if (v.IsArray()) {
      const TypeInfo* t = reg_.Find(declared, port_.typeUnit);
      std::string itemName = t && !t->itemName.empty() ? t->itemName : std::string();
      WriteValueArray(parent, name, ns, itemName, t, v.Items());
    } else {
      WriteScalar(parent, name, ns, v.Type(), v.AsString());
    }
  }

  // An array whose item name equals the property name is written inline (repeated elements);
  // otherwise inside an element named after the property.
  void WriteValueArray(pugi::xml_node parent, const std::string& name, const std::string& ns, std::string itemName,
                       const TypeInfo* arrayType, const std::vector<Value>& items) {
    // With name and item name both "Item", two items become two Item elements directly under the
    // parent. With any other item name, or none, they go inside one element called name.
    const bool inlineItems = itemName == name;
    pugi::xml_node holder = inlineItems ? parent : Child(parent, name, ns);
    // RPC arrays state their item type and length on the holder, so inline items, which have no
    // holder, skip this.
    if (!inlineItems && rpc_) MarkRpcArray(holder, arrayType, items.empty() ? nullptr : &items.front(), items.size());
    for (const auto& item : items) {
      std::string n = rpc_ ? "item" : itemName;
      // Without a configured name, an object is named after its registered XML name and a simple
      // value after its type, so an Integer item becomes int.
      if (n.empty()) n = item.IsObject() ? XmlNameOf(item.AsObject()->ClassName()) : DefaultItemName(item.Type());
      WriteValue(holder, n, inlineItems ? ns : ItemNs(arrayType, item.IsObject() ? item.AsObject() : nullptr), item, {});
    }
  }

  // The choice runs from the array's namespace to that of the item's class, and for simple items
  // to the data contract arrays namespace or the port's. RPC and unqualified ports use none.
  std::string ItemNs(const TypeInfo* arrayType, const Remotable* item) {
    if (rpc_ || !port_.qualifiedElements) return {};
    // Items live in the array's namespace (a data contract's list is declared beside its item type).
    if (arrayType && !arrayType->ns.empty()) return arrayType->ns;
    if (item) return ClassNs(reg_.Find(item->ClassName(), port_.typeUnit));
    return port_.dataContracts ? kArraysNs : port_.ns;
  }

  // The first item decides the type for the whole array. An empty array falls back to the
  // registered item type if that is an object, and otherwise to xsd:string, giving
  // "xsd:string[0]".
  void MarkRpcArray(pugi::xml_node holder, const TypeInfo* arrayType, const Value* first, size_t n) {
    std::string itemType = "xsd:string";
    if (first && first->IsObject())
      itemType = RpcTypeName(first->AsObject()->ClassName());
    else if (first)
      itemType = XsdName(first->Type());
    else if (arrayType && XsTypeOfName(arrayType->itemType) == XsType::Object)
      itemType = RpcTypeName(arrayType->itemType);
    holder.append_attribute("xsi:type") = "SOAP-ENC:Array";
    holder.append_attribute("SOAP-ENC:arrayType") = (itemType + "[" + std::to_string(n) + "]").c_str();
  }

  std::string XmlNameOf(const std::string& className) {
    const TypeInfo* t = reg_.Find(className, port_.typeUnit);
    return t ? t->xmlName : className;
  }
  // Asking for the prefix may declare a new namespace on the envelope, so even a type name that
  // occurs just in an attribute value has its prefix declared.
  std::string RpcTypeName(const std::string& className) {
    const TypeInfo* t = reg_.Find(className, port_.typeUnit);
    return Prefix(ClassNs(t)) + ":" + (t ? t->xmlName : className);
  }

  void WriteObject(pugi::xml_node el, const Remotable& obj);

  class MemberWriter;

  const PortTypeInfo& port_;
  bool rpc_;
  RemotableTypeRegistry& reg_;
  pugi::xml_document doc_;
  pugi::xml_node envelope_, body_;
  // Maps a namespace to its prefix, so that a namespace is declared on the envelope once.
  std::map<std::string, std::string> prefixes_;
};

// Writes the declared members of a typed class, leaving out optional members never assigned.
class Writer::MemberWriter final : public PropertyVisitor {
 public:
  // The namespace of the members is worked out once per object, because it depends on the class
  // and not on the single member. An unregistered class has a null type, which ClassNs accepts.
  MemberWriter(Writer& w, pugi::xml_node el, const Remotable& obj, const TypeInfo* type)
      : w_(w), el_(el), className_(obj.ClassName()), ns_(w.MemberNs(type)) {}

  // A member is missing from the request in two cases: its flag exists and is false, or the field
  // does not convert to text.
  void Scalar(const char* name, ScalarRef ref, bool* specified) override {
    std::string text;
    if (Skipped(specified) || !ScalarToText(ref, text)) return;
    w_.WriteScalar(el_, name, ns_, ref.type, text);
  }
  void Object(const char* name, ObjectSlot& slot, bool* specified) override {
    if (Skipped(specified) || !slot.Get()) return;
    w_.WriteObject(w_.Child(el_, name, ns_), *slot.Get());
  }
  void Array(const char* name, ArraySlot& slot, bool* specified) override {
    // An array that is assigned but empty passes this test and still writes its holder element,
    // which differs from leaving the member out.
    if (Skipped(specified)) return;
    std::vector<Value> items;
    for (size_t i = 0; i < slot.Size(); ++i) {
      if (slot.HoldsObjects()) {
        items.push_back(Value::Borrow(*slot.ObjectAt(i)));
      } else {
        std::string text;
        ScalarRef r = slot.ScalarAt(i);
        ScalarToText(r, text);
        items.push_back(Value::Text(text, r.type));
      }
    }
    std::string itemName = w_.reg_.ItemNameOf(className_, name);
    // No array type is passed, so the items take the namespace of their own class, or the default
    // for simple values.
    w_.WriteValueArray(el_, name, ns_, itemName, nullptr, items);
  }

 private:
  static bool Skipped(const bool* specified) { return specified && !*specified; }
  Writer& w_;
  pugi::xml_node el_;
  std::string className_, ns_;
};

// Generic objects have no DefineProperties step here; their members are written in the order
// Members() yields them. Typed classes go through MemberWriter, which also applies the optional
// flags. In RPC style the element names its type before its members are added.
void Writer::WriteObject(pugi::xml_node el, const Remotable& obj) {
  const TypeInfo* type = reg_.Find(obj.ClassName(), port_.typeUnit);
  if (rpc_) SetXsiType(el, RpcTypeName(obj.ClassName()));
  if (auto* bag = dynamic_cast<const GenericRemotable*>(&obj)) {
    const std::string ns = MemberNs(type);
    // Arrays take a separate path because their item name is registered under class and member
    // name, which WriteValue does not know.
    for (const auto& [name, v] : bag->Members()) {
      if (v.IsArray())
        WriteValueArray(el, name, ns, reg_.ItemNameOf(obj.ClassName(), name), nullptr, v.Items());
      else
        WriteValue(el, name, ns, v, {});
    }
    return;
  }
  MemberWriter mw(*this, el, obj, type);
  const_cast<Remotable&>(obj).DefineProperties(mw);  // the writer only reads the fields
}

// ---- reading ----

bool IsNil(pugi::xml_node el) {
  // Both "true" and "1" count, being the two lexical forms of a true XML Schema boolean. The
  // prefix is ignored.
  for (auto a : el.attributes())
    if (LocalName(a.name()) == "nil" && (std::strcmp(a.value(), "true") == 0 || std::strcmp(a.value(), "1") == 0)) return true;
  return false;
}

std::string XsiType(pugi::xml_node el) {
  // A declaration such as xmlns:type has the local name type as well, so it is excluded. The value
  // loses its prefix: "xsd:int" gives "int".
  for (auto a : el.attributes())
    if (LocalName(a.name()) == "type" && std::strncmp(a.name(), "xmlns", 5) != 0) return LocalName(a.value());
  return {};
}

// A miss returns an empty node, which tests false and itself has no children, so lookups can be
// chained without checks in between.
pugi::xml_node FirstChild(pugi::xml_node parent, const std::string& local) {
  for (auto c : parent.children())
    if (c.type() == pugi::node_element && LocalName(c.name()) == local) return c;
  return {};
}

// With an empty local name, any element child qualifies. Text and comments are left out, so
// indentation between elements never counts as an item.
std::vector<pugi::xml_node> ElementChildren(pugi::xml_node parent, const std::string& local = {}) {
  std::vector<pugi::xml_node> out;
  for (auto c : parent.children())
    if (c.type() == pugi::node_element && (local.empty() || LocalName(c.name()) == local)) out.push_back(c);
  return out;
}

Value ScalarValue(XsType type, const std::string& lexical) {
  // Text types keep the lexical form as received; the others go through XsCollapse before
  // conversion.
  const std::string text = IsTextType(type) ? lexical : XsCollapse(lexical);
  switch (type) {
    case XsType::Integer:
    case XsType::Int64:
    case XsType::SmallInt:
    case XsType::Byte:
      return Value::Int(Value::Text(text).AsInteger(), type);
    case XsType::Boolean:
      return Value::Bool(Value::Text(text).AsBoolean());
    case XsType::Double:
      return Value::Double(Value::Text(text).AsFloat());
    case XsType::DateTime:
      // The temporary is thrown away and the text itself goes into the value. The call matters for
      // what XSToNative does with text it cannot read; the decimal case works the same way.
      XsDateTime().XSToNative(text);
      return Value::DateTime(text);
    case XsType::Decimal:
      XsDecimal().XSToNative(text);
      return Value::Decimal(text);
    case XsType::Base64:
      return Value::Bytes(FromBase64(text));
    default:
      return Value::Text(text, type);
  }
}

// The id an element is referenced by: href="#id" (SOAP 1.1 encoding) or enc:ref="id" (SOAP 1.2).
std::string ReferenceOf(pugi::xml_node el) {
  for (auto a : el.attributes()) {
    const char* name = a.name();
    // The leading # is required and dropped: "#id1" gives "id1". An href that holds an ordinary
    // address is therefore not taken for a reference.
    if (std::strcmp(name, "href") == 0 && a.value()[0] == '#') return a.value() + 1;
    // The colon is required, so a plain ref attribute is treated as data.
    if (std::strchr(name, ':') && LocalName(name) == "ref" && std::strncmp(name, "xmlns", 5) != 0) return a.value();
  }
  return {};
}

// The id a value is referenced by: id (SOAP 1.1) or enc:id (SOAP 1.2).
std::string IdOf(pugi::xml_node el) {
  for (auto a : el.attributes())
    if (LocalName(a.name()) == "id" && std::strncmp(a.name(), "xmlns", 5) != 0) return a.value();
  return {};
}

// Reads values out of one document. The id index and the stack of open elements belong to that
// document, so a Reader must not be reused for another.
class Reader {
 public:
  explicit Reader(const PortTypeInfo& port) : port_(port), reg_(RemotableTypes()) {}

  // The element that holds the value of `el`: itself, or the element its reference names. A value
  // is copied wherever it is referenced (results own their objects); a value that contains a
  // reference to itself has no such copy.
  pugi::xml_node Resolve(pugi::xml_node el) {
    for (int hops = 0;; ++hops) {
      const std::string id = ReferenceOf(el);
      if (id.empty()) return el;
      // The index is built at the first reference, so an answer without references never pays for
      // the walk.
      if (ids_.empty()) IndexIds(el.root());
      auto it = ids_.find(id);
      if (it == ids_.end()) throw SoapError("Resposta SOAP com referência a um valor inexistente: #" + id);
      // The hop count catches references that lead to each other without ever reaching a value;
      // the stack catches a reference to an element whose content is being read. With one id in
      // the document the index holds two entries, counting the marker, so an element that refers
      // to itself fails on the fourth pass.
      if (hops > static_cast<int>(ids_.size()) || std::find(open_.begin(), open_.end(), it->second) != open_.end())
        throw SoapError("Resposta SOAP com referência circular: #" + id);
      el = it->second;
    }
  }

  // Order matters: the reference is followed first, since nil, type and content belong to the
  // target. Then a simple declared type is converted directly, a registered one is used next,
  // xsi:type after that, and the bare structure of the XML comes last.
  Value ReadValue(pugi::xml_node el, const std::string& typeName) {
    el = Resolve(el);
    Reading reading(*this, el);
    if (IsNil(el)) return Value();
    XsType kind = XsTypeOfName(typeName);
    if (kind != XsType::Object && kind != XsType::Variant) return ScalarValue(kind, el.text().get());
    const TypeInfo* t = typeName.empty() ? nullptr : reg_.Find(typeName, port_.typeUnit);
    // A registered declared type wins over xsi:type. The attribute is consulted when the type is
    // unknown, unnamed or a Variant.
    if (!t || kind == XsType::Variant) t = TypeFromXsi(el);
    if (!t) return ReadUntyped(el, typeName);
    switch (t->kind) {
      case TypeKind::Array: {
        std::vector<Value> items;
        // Any element child counts as an item, whatever its name, so a service may name the items
        // differently from the registration.
        for (auto c : ElementChildren(el)) items.push_back(ReadValue(c, t->itemType));
        return Value::Array(std::move(items));
      }
      case TypeKind::Class: {
        auto obj = reg_.Create(t->name, port_.typeUnit);
        ReadObject(el, *obj);
        return Value::Object(std::move(obj));
      }
      case TypeKind::Enum:
        return Value::Enum(el.text().get());
      case TypeKind::SimpleAlias:
        return ScalarValue(XsTypeOfName(t->aliasOf), el.text().get());
    }
    return Value();
  }

  void ReadObject(pugi::xml_node el, Remotable& obj);

 private:
  // Marks an element as being read, so that a reference back to it is seen as a cycle.
  class Reading {
   public:
    // Scopes nest strictly, so popping the last entry in the destructor removes the one pushed
    // here, also when an exception unwinds. A copy would pop twice, hence the deleted copy
    // operations.
    Reading(Reader& r, pugi::xml_node el) : r_(r) { r_.open_.push_back(el); }
    ~Reading() { r_.open_.pop_back(); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

   private:
    Reader& r_;
  };

  void IndexIds(pugi::xml_node root) {
    ids_.emplace("", root);  // marks the index as built, even for a document without ids
    // An explicit stack keeps deeply nested documents off the call stack.
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
      pugi::xml_node n = pending.back();
      pending.pop_back();
      // emplace keeps the first entry for a duplicate id. The stack takes the last child first, so
      // of two siblings with the same id the later one is kept.
      if (std::string id = IdOf(n); !id.empty()) ids_.emplace(std::move(id), n);
      for (auto c : n.children())
        if (c.type() == pugi::node_element) pending.push_back(c);
    }
  }

  // RPC answers name their types (xsi:type); a SOAP-encoded array without a registered type
  // is read item by item.
  const TypeInfo* TypeFromXsi(pugi::xml_node el) {
    std::string xsi = XsiType(el);
    return xsi.empty() ? nullptr : reg_.FindByXml(xsi, port_.typeUnit);
  }

  // No registered type: an element with children becomes a generic object, repeated children
  // become arrays; text becomes a string.
  Value ReadUntyped(pugi::xml_node el, const std::string& typeName) {
    auto children = ElementChildren(el);
    // Tested before the children are examined, so an encoded array without items becomes an empty
    // array and not an empty text.
    if (XsiType(el) == "Array") {
      std::vector<Value> items;
      for (auto c : children) items.push_back(ReadValue(c, {}));
      return Value::Array(std::move(items));
    }
    if (const TypeInfo* array = ArrayOfItems(children)) {
      std::vector<Value> items;
      for (auto c : children) items.push_back(ReadValue(c, array->itemType));
      return Value::Array(std::move(items));
    }
    if (children.empty()) {
      std::string xsi = XsiType(el);
      // A childless element becomes text unless xsi:type says more: with xsi:type="xsd:int" it is
      // converted as an Integer.
      return xsi.empty() ? Value::Text(el.text().get()) : ScalarValue(XsTypeOfName(XsdToName(xsi)), el.text().get());
    }
    auto bag = std::make_unique<GenericRemotable>(typeName.empty() ? LocalName(el.name()) : typeName);
    ReadObject(el, *bag);
    return Value::Object(std::move(bag));
  }

  // Children all named as the items of a registered array type: the element is that array.
  const TypeInfo* ArrayOfItems(const std::vector<pugi::xml_node>& children) {
    // An element without children is left to the text case. A single child is enough to match, so
    // one item of a registered name gives an array of one.
    if (children.empty()) return nullptr;
    const std::string first = LocalName(children.front().name());
    for (auto c : children)
      if (LocalName(c.name()) != first) return nullptr;
    return reg_.FindArrayByItemName(first, port_.typeUnit);
  }

  static std::string XsdToName(const std::string& xsd) {
    static const std::map<std::string, std::string> names = {
        {"int", "Integer"},   {"long", "Int64"},          {"short", "SmallInt"},    {"unsignedByte", "Byte"},      {"boolean", "Boolean"},
        {"double", "Double"}, {"dateTime", "XsDateTime"}, {"decimal", "XsDecimal"}, {"base64Binary", "StreamBody"}};
    auto it = names.find(xsd);
    // Names outside the table are kept as text; "float", for example, comes back as a string.
    return it == names.end() ? "string" : it->second;
  }

  // Children A, B, A become an array A of two items and a single B, set in the order first seen;
  // the separate list keeps that order, because the map sorts by name. A name that occurs once is
  // stored as a plain value, so a list of one is not an array here.
  void ReadGeneric(pugi::xml_node el, GenericRemotable& bag) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<pugi::xml_node>> byName;
    for (auto c : ElementChildren(el)) {
      std::string n = LocalName(c.name());
      if (!byName.count(n)) order.push_back(n);
      byName[n].push_back(c);
    }
    for (const auto& n : order) {
      const auto& nodes = byName[n];
      if (nodes.size() == 1) {
        bag.Set(n, ReadValue(nodes.front(), {}));
      } else {
        std::vector<Value> items;
        for (auto c : nodes) items.push_back(ReadValue(c, {}));
        bag.Set(n, Value::Array(std::move(items)));
      }
    }
  }

  class MemberReader;

  const PortTypeInfo& port_;
  RemotableTypeRegistry& reg_;
  // Maps an id to its element. An empty map means the index has not been built, which is why
  // IndexIds adds an entry under the empty key.
  std::map<std::string, pugi::xml_node> ids_;
  // The elements being read, outermost first. One element may appear twice in a row, because
  // ReadValue and ReadObject both push it.
  std::vector<pugi::xml_node> open_;
};

class Reader::MemberReader final : public PropertyVisitor {
 public:
  MemberReader(Reader& r, pugi::xml_node el, const Remotable& obj) : r_(r), el_(el), className_(obj.ClassName()) {}

  void Scalar(const char* name, ScalarRef ref, bool* specified) override {
    auto c = Member(name);
    // A missing or nil element leaves the field and its flag as they were.
    if (!c || IsNil(c)) return;
    std::string text = c.text().get();
    ScalarFromText(ref, ref.type == XsType::Base64 ? FromBase64(text) : text);
    Mark(specified);
  }
  void Object(const char* name, ObjectSlot& slot, bool* specified) override {
    auto c = Member(name);
    if (!c || IsNil(c)) return;
    // The object is created after the nil test, so an absent member leaves its slot unchanged.
    r_.ReadObject(c, *slot.Create());
    Mark(specified);
  }
  void Array(const char* name, ArraySlot& slot, bool* specified) override {
    std::string itemName = r_.reg_.ItemNameOf(className_, name);
    const bool inlineItems = itemName == name;
    // Inline items sit directly in the object's own element, which always exists; otherwise the
    // holder may be missing and the slot stays untouched.
    pugi::xml_node holder = inlineItems ? el_ : Member(name);
    if (!holder) return;
    const std::vector<pugi::xml_node> items = inlineItems ? ElementChildren(el_, name) : ElementChildren(holder);
    // Keeps the holder on the stack, so an item that refers back to it is reported as a cycle.
    Reading reading(r_, holder);
    for (auto c : items) {
      if (slot.HoldsObjects())
        r_.ReadObject(c, *slot.AppendObject());
      else
        ScalarFromText(slot.AppendScalar(), r_.Resolve(c).text().get());
    }
    // Also reached with no items: an empty holder marks the array as specified, and so does an
    // inline array without elements.
    Mark(specified);
  }

 private:
  pugi::xml_node Member(const char* name) {
    auto c = FirstChild(el_, name);
    return c ? r_.Resolve(c) : c;
  }
  static void Mark(bool* specified) {
    if (specified) *specified = true;
  }
  Reader& r_;
  pugi::xml_node el_;
  std::string className_;
};

void Reader::ReadObject(pugi::xml_node el, Remotable& obj) {
  // Array items arrive here unresolved. For an element that ReadValue has already resolved, this
  // returns the same element.
  el = Resolve(el);
  Reading reading(*this, el);
  if (auto* bag = dynamic_cast<GenericRemotable*>(&obj)) {
    ReadGeneric(el, *bag);
    return;
  }
  MemberReader mr(*this, el, obj);
  // The object asks for its members by name, so element order does not matter and unknown elements
  // are ignored.
  obj.DefineProperties(mr);
}

// The namespace is not checked, so SOAP 1.1 and 1.2 envelopes both pass. Any other root yields an
// empty node, which callers test.
pugi::xml_node SoapBody(const pugi::xml_document& doc) {
  auto env = doc.document_element();
  if (LocalName(env.name()) != "Envelope") return {};
  return FirstChild(env, "Body");
}

void Load(pugi::xml_document& doc, const std::string& body) {
  // pugixml detects the encoding from the data, so the answer need not use the encoding of the
  // request.
  auto r = doc.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_auto);
  if (!r) throw SoapError(std::string("Resposta do serviço não é um XML válido: ") + r.description());
}

}  // namespace

// The pointer refers into outs and is valid while that list is unchanged. Null means the answer
// had no such element; a nil element is listed with a null value.
const Value* InvokeResult::Out(const std::string& name) const {
  for (const auto& o : outs)
    if (o.name == name) return &o.value;
  return nullptr;
}

std::string BuildRequest(const PortTypeInfo& port, const OperationInfo& op, const std::vector<NamedValue>& args) {
  Writer w(port);
  w.Operation(op, args);
  return w.Text();
}

bool ReadFault(const std::string& body, std::string& code, std::string& text, std::string& detail) {
  pugi::xml_document doc;
  // Content that is not XML counts as no fault, which leaves the caller to report its own error.
  // The three strings are untouched whenever false is returned.
  if (!doc.load_buffer(body.data(), body.size())) return false;
  auto fault = FirstChild(SoapBody(doc), "Fault");
  if (!fault) return false;
  // SOAP 1.1 names the parts faultcode, faultstring and detail; SOAP 1.2 Code/Value, Reason/Text and Detail.
  const bool v11 = FirstChild(fault, "faultcode") || FirstChild(fault, "faultstring");
  // A part that is absent gives an empty string, because empty nodes return empty text.
  code = v11 ? FirstChild(fault, "faultcode").text().get() : FirstChild(FirstChild(fault, "Code"), "Value").text().get();
  text = v11 ? FirstChild(fault, "faultstring").text().get() : FirstChild(FirstChild(fault, "Reason"), "Text").text().get();
  std::ostringstream d;
  // The children of the detail element are printed as XML and joined, without the detail element
  // itself.
  for (auto c : FirstChild(fault, v11 ? "detail" : "Detail").children()) c.print(d, "", pugi::format_raw);
  detail = d.str();
  return true;
}

InvokeResult ParseResponse(const PortTypeInfo& port, const OperationInfo& op, const std::string& body) {
  std::string code, text, detail;
  // Checked first, because a fault may also arrive with a successful HTTP status and would
  // otherwise be read as the result.
  if (ReadFault(body, code, text, detail)) throw SoapFault(code, text, detail);
  pugi::xml_document doc;
  Load(doc, body);
  auto soapBody = SoapBody(doc);
  if (!soapBody) throw SoapError("Resposta do serviço não é um envelope SOAP");
  auto wrapper = ElementChildren(soapBody);
  // The values an RPC answer references stand beside it in the body, each with an id.
  // (std::stable_partition rather than its ranges form, which clang's fuzz build cannot compile
  // against this standard library.)
  auto referenced = std::stable_partition(wrapper.begin(), wrapper.end(), [](pugi::xml_node n) { return IdOf(n).empty(); });
  // A body with r, x id=1 and y id=2 is reduced to r. If the elements all have ids, none is
  // removed, since the answer itself must be among them.
  if (referenced != wrapper.begin()) wrapper.erase(referenced, wrapper.end());
  if (wrapper.empty()) throw SoapError("Resposta SOAP sem conteúdo para a operação " + op.name);
  Reader reader(port);
  InvokeResult res;
  std::vector<pugi::xml_node> rest = ElementChildren(wrapper.front());
  for (const auto& p : op.params) {
    if (p.direction == ParamDirection::In) continue;
    if (auto c = FirstChild(wrapper.front(), p.name)) {
      res.outs.push_back({p.name, reader.ReadValue(c, p.type)});
      // Out parameters are taken off the list, so that a single element left over can be
      // recognised as the result.
      std::erase(rest, c);
    }
  }
  // Ends operations known to return nothing. When the parameters are not known, an empty result
  // type proves nothing and the search goes on.
  if (op.returnType.empty() && op.paramsKnown) return res;
  pugi::xml_node ret = FirstChild(wrapper.front(), op.returnName);
  // The return part of an RPC answer and the lone result of a wrapped answer may carry another name.
  if (!ret && (port.style == BindingStyle::Rpc || rest.size() == 1) && !rest.empty()) ret = rest.front();
  // With no matching element and no clear substitute the result stays at its default, and no error
  // is raised.
  if (ret) res.result = reader.ReadValue(ret, op.returnType);
  return res;
}

// The root element is itself the value, with no envelope around it, so no fault is looked for. The
// type name decides how it is read, and an unregistered one leads to a generic object, array or
// text.
Value ParseDocument(const PortTypeInfo& port, const std::string& typeName, const std::string& body) {
  pugi::xml_document doc;
  Load(doc, body);
  return Reader(port).ReadValue(doc.document_element(), typeName);
}

}  // namespace soap
