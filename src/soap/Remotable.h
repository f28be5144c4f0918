#pragma once
// The remotable object model. Each complex type is a class with one property per element, backed
// by a field name + "_"; optional elements carry name + "Specified_" and are written only once
// assigned. An object owns its nested objects, arrays, date-time and decimal objects.
// Classes describe their members to the runtime through DefineProperties, in schema order.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "soap/SoapTypes.h"

namespace soap {

class Remotable;

// A typed simple member as the runtime sees it: its kind and the address of the field.
struct ScalarRef {
  XsType type;
  void* field;  // std::string, int32_t, int64_t, int16_t, uint8_t, bool, double,
                // std::unique_ptr<XsDateTime> or std::unique_ptr<XsDecimal>
};

inline ScalarRef Ref(std::string& f) { return {XsType::String, &f}; }
inline ScalarRef WideRef(std::string& f) { return {XsType::WideString, &f}; }
inline ScalarRef Ref(int32_t& f) { return {XsType::Integer, &f}; }
inline ScalarRef Ref(int64_t& f) { return {XsType::Int64, &f}; }
inline ScalarRef Ref(int16_t& f) { return {XsType::SmallInt, &f}; }
inline ScalarRef Ref(uint8_t& f) { return {XsType::Byte, &f}; }
inline ScalarRef Ref(bool& f) { return {XsType::Boolean, &f}; }
inline ScalarRef Ref(double& f) { return {XsType::Double, &f}; }
inline ScalarRef Ref(std::unique_ptr<XsDateTime>& f) { return {XsType::DateTime, &f}; }
inline ScalarRef Ref(std::unique_ptr<XsDecimal>& f) { return {XsType::Decimal, &f}; }

// Lexical form of a scalar field; false when the field holds no value (an absent object).
bool ScalarToText(const ScalarRef& ref, std::string& text);
// Stores a lexical form into a scalar field; throws SoapError when the text does not fit.
void ScalarFromText(const ScalarRef& ref, const std::string& text);

// A nested object field.
class ObjectSlot {
 public:
  virtual ~ObjectSlot() = default;
  virtual Remotable* Get() const = 0;
  virtual Remotable* Create() = 0;  // replaces the held object with a fresh one
};

// An array field: items are scalars (ArrayOfstring, ArrayOfint) or objects.
class ArraySlot {
 public:
  virtual ~ArraySlot() = default;
  virtual size_t Size() const = 0;
  virtual bool HoldsObjects() const = 0;
  virtual ScalarRef ScalarAt(size_t i) = 0;
  virtual Remotable* ObjectAt(size_t i) = 0;
  virtual ScalarRef AppendScalar() = 0;
  virtual Remotable* AppendObject() = 0;
};

class PropertyVisitor {
 public:
  virtual ~PropertyVisitor() = default;
  // specified is null for a required member.
  virtual void Scalar(const char* name, ScalarRef ref, bool* specified) = 0;
  virtual void Object(const char* name, ObjectSlot& slot, bool* specified) = 0;
  virtual void Array(const char* name, ArraySlot& slot, bool* specified) = 0;
};

class Remotable {
 public:
  Remotable() { ++live_; }
  Remotable(const Remotable&) = delete;
  Remotable& operator=(const Remotable&) = delete;
  virtual ~Remotable() { --live_; }
  // Registered class name of the object (the XML name comes from the type registry).
  virtual std::string ClassName() const = 0;
  virtual void DefineProperties(PropertyVisitor& v) = 0;
  // Objects alive in the process: lets a test see that a result freed everything it held.
  static long LiveCount() { return live_.load(); }

 private:
  static inline std::atomic<long> live_{0};
};

template <class T>
class TypedObjectSlot final : public ObjectSlot {
 public:
  explicit TypedObjectSlot(std::unique_ptr<T>& f) : f_(f) {}
  Remotable* Get() const override { return f_.get(); }
  Remotable* Create() override {
    f_ = std::make_unique<T>();
    return f_.get();
  }

 private:
  std::unique_ptr<T>& f_;
};

template <class T>
class ObjectArraySlot final : public ArraySlot {
 public:
  explicit ObjectArraySlot(std::vector<std::unique_ptr<T>>& f) : f_(f) {}
  size_t Size() const override { return f_.size(); }
  bool HoldsObjects() const override { return true; }
  ScalarRef ScalarAt(size_t) override { return {XsType::Null, nullptr}; }
  Remotable* ObjectAt(size_t i) override { return f_[i].get(); }
  ScalarRef AppendScalar() override { return {XsType::Null, nullptr}; }
  Remotable* AppendObject() override { return f_.emplace_back(std::make_unique<T>()).get(); }

 private:
  std::vector<std::unique_ptr<T>>& f_;
};

template <class T>
class ScalarArraySlot final : public ArraySlot {
 public:
  explicit ScalarArraySlot(std::vector<T>& f) : f_(f) {}
  size_t Size() const override { return f_.size(); }
  bool HoldsObjects() const override { return false; }
  ScalarRef ScalarAt(size_t i) override { return Ref(f_[i]); }
  Remotable* ObjectAt(size_t) override { return nullptr; }
  ScalarRef AppendScalar() override { return Ref(f_.emplace_back()); }
  Remotable* AppendObject() override { return nullptr; }

 private:
  std::vector<T>& f_;
};

// Helpers for DefineProperties.
template <class T>
void VisitObject(PropertyVisitor& v, const char* name, std::unique_ptr<T>& f, bool* specified = nullptr) {
  TypedObjectSlot<T> slot(f);
  v.Object(name, slot, specified);
}
template <class T>
void VisitArray(PropertyVisitor& v, const char* name, std::vector<std::unique_ptr<T>>& f, bool* specified = nullptr) {
  ObjectArraySlot<T> slot(f);
  v.Array(name, slot, specified);
}
template <class T>
void VisitArray(PropertyVisitor& v, const char* name, std::vector<T>& f, bool* specified = nullptr) {
  ScalarArraySlot<T> slot(f);
  v.Array(name, slot, specified);
}

// A remotable class whose members are named after the provider's service description and
// filled by the caller: members keep the order in which they were first set.
class GenericRemotable : public Remotable {
 public:
  explicit GenericRemotable(std::string className) : className_(std::move(className)) {}
  std::string ClassName() const override { return className_; }
  void DefineProperties(PropertyVisitor&) override {}  // members are values, walked by the runtime

  void Set(const std::string& name, Value v);
  const Value* Get(const std::string& name) const;
  // Takes a member out (the caller owns what it held); null when absent.
  Value Detach(const std::string& name);
  const std::vector<std::pair<std::string, Value>>& Members() const { return members_; }

 private:
  std::string className_;
  std::vector<std::pair<std::string, Value>> members_;
};

}  // namespace soap

// Property declarations of typed remotable classes: field name + "_" (and name + "Specified_" for
// optional members), a reader with the member's name and a writer Set + name.
#define SOAP_PROPERTY(Type, Name)              \
 private:                                      \
  Type Name##_{};                              \
                                               \
 public:                                       \
  const Type& Name() const { return Name##_; } \
  void Set##Name(Type v) { Name##_ = std::move(v); }

#define SOAP_OPTIONAL(Type, Name)                            \
 private:                                                    \
  Type Name##_{};                                            \
  bool Name##Specified_ = false;                             \
                                                             \
 public:                                                     \
  const Type& Name() const { return Name##_; }               \
  bool Name##_Specified() const { return Name##Specified_; } \
  void Set##Name(Type v) {                                   \
    Name##_ = std::move(v);                                  \
    Name##Specified_ = true;                                 \
  }

// Owned object members (date-time and decimal objects included): Detach + name hands it over.
#define SOAP_OBJECT(Type, Name)                                       \
 private:                                                             \
  std::unique_ptr<Type> Name##_;                                      \
                                                                      \
 public:                                                              \
  Type* Name() const { return Name##_.get(); }                        \
  void Set##Name(std::unique_ptr<Type> v) { Name##_ = std::move(v); } \
  std::unique_ptr<Type> Detach##Name() { return std::move(Name##_); }

#define SOAP_OPTIONAL_ARRAY(Type, Name)                                      \
 private:                                                                    \
  std::vector<std::unique_ptr<Type>> Name##_;                                \
  bool Name##Specified_ = false;                                             \
                                                                             \
 public:                                                                     \
  const std::vector<std::unique_ptr<Type>>& Name() const { return Name##_; } \
  bool Name##_Specified() const { return Name##Specified_; }                 \
  void Set##Name(std::vector<std::unique_ptr<Type>> v) {                     \
    Name##_ = std::move(v);                                                  \
    Name##Specified_ = true;                                                 \
  }                                                                          \
  std::vector<std::unique_ptr<Type>> Detach##Name() { return std::exchange(Name##_, {}); }

// A class registered by name whose members follow the provider's service description.
#define SOAP_GENERIC_CLASS(Name)                 \
  class Name : public ::soap::GenericRemotable { \
   public:                                       \
    Name() : ::soap::GenericRemotable(#Name) {}  \
  };
