#pragma once
// The SOAP bindings of the outside services the system calls (cargo insurance, postal codes,
// invoices, route monitoring...): the registry of their port types and a client of any of them.
// Arguments and answers are SoapValue trees (Call); the older Invoke takes and gives text. The
// registry says what each operation takes, with the type names and wire names of the services.
#include <pesagemabate/Error.h>
#include <pesagemabate/Export.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pesagemabate {

struct SoapField;

// One value of a SOAP message: null, a simple value of an XML Schema type, a struct (its members
// by wire name, in order) or an array. Written as an argument, a simple value takes the type the
// registry declares for its parameter or member (the text "12" goes out as xsd:int for an Integer);
// a value that does not fit is a pesagemabate::UsageError before anything is sent.
class PESAGEMABATE_EXPORT SoapValue {
 public:
  enum class Kind { Null, String, Integer, Boolean, Double, Decimal, DateTime, Bytes, Struct, Array };

  SoapValue();                  // null (xsi:nil)
  SoapValue(std::string text);  // NOLINT(google-explicit-constructor): {"a", "b"} reads as text arguments
  SoapValue(const char* text);  // NOLINT(google-explicit-constructor)
  static SoapValue Integer(std::int64_t n);
  static SoapValue Boolean(bool b);
  static SoapValue Double(double d);
  static SoapValue Decimal(std::string digits);    // xsd:decimal, its digits kept ("10.50")
  static SoapValue DateTime(std::string lexical);  // xsd:dateTime as written ("2026-12-15T08:30:00-04:00")
  static SoapValue Bytes(std::string raw);         // xsd:base64Binary, the bytes themselves here
  // typeName: the registry's name of the struct's type; empty takes the declared one.
  static SoapValue Struct(std::string typeName = {});
  static SoapValue Struct(std::string typeName, std::vector<SoapField> members);
  static SoapValue Array(std::vector<SoapValue> items = {});

  SoapValue(const SoapValue&);
  SoapValue(SoapValue&&) noexcept;
  SoapValue& operator=(const SoapValue&);
  SoapValue& operator=(SoapValue&&) noexcept;
  ~SoapValue();

  Kind Type() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  // Each read throws pesagemabate::UsageError for a value of another kind.
  const std::string& Text() const;  // String, Decimal, DateTime, Bytes
  std::int64_t AsInteger() const;
  bool AsBoolean() const;
  double AsDouble() const;
  const std::string& TypeName() const;                     // Struct
  const std::vector<SoapField>& Members() const;           // Struct
  const SoapValue* Member(const std::string& name) const;  // Struct; null when it has no such member
  const std::vector<SoapValue>& Items() const;             // Array
  // Builders: a member of a struct, an item of an array; each returns *this.
  SoapValue& Add(std::string name, SoapValue value);
  SoapValue& Append(SoapValue item);

  bool operator==(const SoapValue& other) const;
  bool operator!=(const SoapValue& other) const { return !(*this == other); }

 private:
  SoapValue(Kind kind, std::string text, std::int64_t integer, double real);

  Kind kind_ = Kind::Null;
  std::string text_;  // the text of a simple value; a struct's type name
  std::int64_t integer_ = 0;
  double double_ = 0;
  std::vector<SoapField> members_;
  std::vector<SoapValue> items_;
};

struct SoapField {
  std::string name;
  SoapValue value;
};

enum class SoapDirection { In, InOut, Out };

struct SoapParameter {
  std::string name;
  std::string type;  // "string", "Integer", "XsDateTime"... or a registered struct or array type
  SoapDirection direction = SoapDirection::In;
};

struct SoapOperation {
  std::string name;
  std::vector<std::string> parameters;  // in parameter order; empty when the provider's service description names them
  std::string returnType;               // empty for a procedure
  // Every parameter with its type and direction, out ones included (parameters lists the names
  // of the in and in-out ones only); empty, with parametersKnown false, when the provider's
  // service description names them: the caller then passes them by name (CallNamed).
  std::vector<SoapParameter> signature;
  bool parametersKnown = true;
};

struct SoapPortType {
  std::string unit, name, targetNamespace;
  std::vector<SoapOperation> operations;
};

// Every registered port type (registered once, at first use).
PESAGEMABATE_EXPORT std::vector<SoapPortType> RegisteredSoapPortTypes();
// The default provider's host (e.g. "http://ws.example.com.br") of a unit's port types that leave
// it to the caller, for the services made afterwards; a service made before keeps its own. Prefer
// SoapEndpoint::providerHost, which belongs to one service.
PESAGEMABATE_EXPORT void SetSoapProviderHost(const std::string& unit, const std::string& host);

struct SoapEndpoint {
  std::string url;
  std::chrono::milliseconds connectTimeout{10000}, readTimeout{60000};
  // TLS: peers are always verified; an extra CA file and a client certificate may be given.
  std::string caFile, clientCertificate, clientKey, clientKeyPassword;
  std::string user, password;  // HTTP basic authentication when user is not empty
  // The provider's host (e.g. "http://ws.example.com.br") for the port types whose namespace
  // leaves it to the caller; empty: the one SetSoapProviderHost gave before the service was made.
  std::string providerHost;
};

struct SoapArgument {
  std::string name, value;
};

// The text form of an answer (Invoke): a null reads as "", and a struct or array result is an error.
struct SoapAnswer {
  std::string result;                 // the return value as text
  std::vector<SoapArgument> outputs;  // in-out and out parameters
};

struct PESAGEMABATE_EXPORT SoapReply {
  SoapValue result;                                        // null for a procedure
  std::vector<SoapField> outputs;                          // in-out and out parameters, by name
  const SoapValue* Output(const std::string& name) const;  // null when the answer has no such part
};

// Use one service on one thread at a time; services on different threads are independent. The
// registry functions above may be called from any thread. Diagnostics go to the Qt logging category
// "pesagem.soap": each call at debug level, failures at warning level; debug is off unless the
// program's own rules (QT_LOGGING_RULES) turn it on.
class PESAGEMABATE_EXPORT SoapService {
 public:
  // `unit` picks the declaration of a port type declared in more than one unit. Throws
  // pesagemabate::Error for a port type nobody registered.
  SoapService(const std::string& portType, const SoapEndpoint& endpoint, const std::string& unit = {});
  ~SoapService();
  // A moved-from service throws pesagemabate::UsageError on use, until another is assigned to it.
  SoapService(SoapService&&) noexcept;
  SoapService& operator=(SoapService&&) noexcept;

  // Arguments in parameter order (the in and in-out ones). Throws pesagemabate::UsageError for a
  // wrong call (nothing is sent), pesagemabate::Error for an unreachable service, a SOAP fault or
  // an answer that cannot be read.
  SoapReply Call(const std::string& operation, const std::vector<SoapValue>& arguments);
  // Arguments named by the caller, for operations whose parameters the provider's description names.
  SoapReply CallNamed(const std::string& operation, const std::vector<SoapField>& arguments);

  // The same with text: each argument is read as its parameter's declared type; an operation
  // whose result is a struct or an array throws pesagemabate::UsageError (use Call).
  SoapAnswer Invoke(const std::string& operation, const std::vector<std::string>& arguments);
  SoapAnswer InvokeNamed(const std::string& operation, const std::vector<SoapArgument>& arguments);

 private:
  struct Client;
  Client& Live() const;
  void RefuseStructuredResult(const std::string& operation) const;
  std::unique_ptr<Client> client_;
};

}  // namespace pesagemabate
