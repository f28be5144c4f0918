// The public SOAP API over the registry and client of src/soap.
#include <pesagemabate/Soap.h>

#include "api/Errors.h"
#include "api/WireValues.h"
#include "platform/text/Text.h"
#include "soap/InvocationRegistry.h"
#include "soap/Remotable.h"
#include "soap/RemotableTypeRegistry.h"
#include "soap/SoapClient.h"
#include "soap/SoapRegistration.h"

namespace pesagemabate {
namespace {

// The functions here reach the registry through this one, so the port types are registered before
// the first lookup or change.
soap::InvocationRegistry& Registry() {
  soap::RegisterAll();  // once; later calls do nothing
  return soap::Invocations();
}

// Whatever is neither InOut nor Out counts as In.
SoapDirection DirectionOf(soap::ParamDirection d) {
  switch (d) {
    case soap::ParamDirection::InOut:
      return SoapDirection::InOut;
    case soap::ParamDirection::Out:
      return SoapDirection::Out;
    default:
      return SoapDirection::In;
  }
}

// The outputs keep their names and the order in which the client returned them.
SoapReply Reply(const soap::InvokeResult& r) {
  SoapReply reply{api::WireValues::Result(r.result), {}};
  for (const soap::NamedValue& out : r.outs) reply.outputs.push_back({out.name, api::WireValues::Result(out.value)});
  return reply;
}

[[noreturn]] void RefuseText(const std::string& operation) {
  throw UsageError(text::FillArgs(
      text::Translate("SoapService", "A operação %1 responde com uma estrutura ou lista, que não cabe em um texto: use Call."),
      {operation}));
}

// The text form of a value: a null is "", and a struct or an array has none.
std::string TextOf(const SoapValue& v, const std::string& operation) {
  // Checked before the conversion, since Lexical is meant for values that have a text form.
  if (v.Type() == SoapValue::Kind::Struct || v.Type() == SoapValue::Kind::Array) RefuseText(operation);
  return api::WireValues::Lexical(v);
}

// The result and each output must have a text form: a single struct or array among the outputs
// refuses the whole answer.
SoapAnswer Answer(const SoapReply& r, const std::string& operation) {
  SoapAnswer a{TextOf(r.result, operation), {}};
  for (const SoapField& out : r.outputs) a.outputs.push_back({out.name, TextOf(out.value, operation)});
  return a;
}

// Names must match exactly; an unknown one gives null. The pointer leads into op.params, so it is
// valid only as long as the operation's description is.
const std::string* DeclaredType(const soap::OperationInfo& op, const std::string& parameter) {
  for (const soap::ParamInfo& p : op.params)
    if (p.name == parameter) return &p.type;
  return nullptr;
}

}  // namespace

std::vector<SoapPortType> RegisteredSoapPortTypes() {
  std::vector<SoapPortType> all;
  for (const soap::PortTypeInfo* p : Registry().PortTypes()) {
    SoapPortType t{p->unit, p->name, p->ns, {}};
    for (const soap::OperationInfo& op : p->operations) {
      SoapOperation o{op.name, {}, op.returnType, {}, op.paramsKnown};
      for (const soap::ParamInfo& param : op.params) {
        // parameters lists what a caller has to send, signature the whole declaration. For In a,
        // Out b and InOut c, parameters holds a and c, while signature holds a, b and c.
        if (param.direction != soap::ParamDirection::Out) o.parameters.push_back(param.name);
        o.signature.push_back({param.name, param.type, DirectionOf(param.direction)});
      }
      t.operations.push_back(std::move(o));
    }
    all.push_back(std::move(t));
  }
  return all;
}

// Going through Registry() means the unit is already registered when its host is set, even if this
// is the program's first SOAP call.
void SetSoapProviderHost(const std::string& unit, const std::string& host) { Registry().SetProviderHost(unit, host); }

struct SoapService::Client {
  soap::SoapClient client;
};

SoapService::SoapService(const std::string& portType, const SoapEndpoint& e, const std::string& unit) {
  // Called for its effect alone: the port types must be registered before SoapClient is given one
  // by name.
  Registry();
  // The options are filled by position, so a field added to or moved within ClientOptions silently
  // shifts the values after it unless this list follows.
  soap::ClientOptions options{e.url, e.connectTimeout, e.readTimeout, e.caFile, e.clientCertificate, e.clientKey, e.clientKeyPassword,
                              {},    e.providerHost};
  // Without a user no basic authentication is set up, even if a password was given.
  if (!e.user.empty()) options.basicAuth = std::make_pair(e.user, e.password);
  client_ = api::Translated([&] { return std::make_unique<Client>(Client{soap::SoapClient(portType, std::move(options), unit)}); });
}

// Calls go through here to reach the client, so a moved-from service, which has none, ends in a
// UsageError and not in a null dereference.
SoapService::Client& SoapService::Live() const {
  if (!client_) throw UsageError(text::Translate("SoapService", "O serviço SOAP foi movido para outro objeto e não pode mais ser usado."));
  return *client_;
}

SoapService::~SoapService() = default;
SoapService::SoapService(SoapService&&) noexcept = default;
SoapService& SoapService::operator=(SoapService&&) noexcept = default;

// Arguments are matched by position to the In and InOut parameters only. With In a, Out b and
// InOut c, the first argument is a and the second is c.
SoapReply SoapService::Call(const std::string& operation, const std::vector<SoapValue>& arguments) {
  soap::SoapClient& client = Live().client;
  return api::Translated([&] {
    const soap::OperationInfo& op = client.Operation(operation);
    std::vector<const soap::ParamInfo*> inputs;
    for (const soap::ParamInfo& p : op.params)
      if (p.direction != soap::ParamDirection::Out) inputs.push_back(&p);
    // The client refuses a wrong count; each argument takes its parameter's declared type.
    const api::WireValues wire(client.PortType());
    std::vector<soap::Value> values;
    for (size_t i = 0; i < arguments.size(); ++i) {
      // An argument beyond the declared inputs is still converted, with no type and its position
      // counted from 1 as its name: a third argument to an operation with two inputs is called
      // "3". The count itself is left for Invoke to refuse.
      const bool declared = i < inputs.size();
      values.push_back(
          wire.Argument(arguments[i], declared ? inputs[i]->type : std::string(), declared ? inputs[i]->name : std::to_string(i + 1)));
    }
    return Reply(client.Invoke(operation, std::move(values)));
  });
}

SoapReply SoapService::CallNamed(const std::string& operation, const std::vector<SoapField>& arguments) {
  soap::SoapClient& client = Live().client;
  return api::Translated([&] {
    const soap::OperationInfo& op = client.Operation(operation);
    const api::WireValues wire(client.PortType());
    std::vector<soap::NamedValue> values;
    for (const SoapField& a : arguments) {
      // A name the operation doesn't declare is converted without a type and still handed to
      // InvokeNamed, under the name the caller gave.
      const std::string* type = DeclaredType(op, a.name);
      values.push_back({a.name, wire.Argument(a.value, type ? *type : std::string(), a.name)});
    }
    return Reply(client.InvokeNamed(operation, std::move(values)));
  });
}

SoapAnswer SoapService::Invoke(const std::string& operation, const std::vector<std::string>& arguments) {
  // Must come before Call: afterwards the operation would already have run at the service, and
  // only its answer would be refused.
  RefuseStructuredResult(operation);
  return Answer(Call(operation, std::vector<SoapValue>(arguments.begin(), arguments.end())), operation);
}

SoapAnswer SoapService::InvokeNamed(const std::string& operation, const std::vector<SoapArgument>& arguments) {
  RefuseStructuredResult(operation);
  std::vector<SoapField> fields;
  // Each text becomes a SoapValue, and CallNamed then gives it the type declared for its
  // parameter.
  for (const SoapArgument& a : arguments) fields.push_back({a.name, SoapValue(a.value)});
  return Answer(CallNamed(operation, fields), operation);
}

// The text calls of an operation declared to answer a struct or an array are refused before
// anything is sent: the answer would not fit their text.
void SoapService::RefuseStructuredResult(const std::string& operation) const {
  soap::SoapClient& client = Live().client;
  const soap::OperationInfo* op = client.PortType().FindOperation(operation);
  // An unknown operation or one without a declared return type isn't refused here. The call that
  // follows deals with the unknown name, and Answer checks the values that really came back.
  if (!op || op->returnType.empty()) return;
  // The type name is looked up together with the port type's own type unit. A type not found there
  // passes too, again leaving the check to Answer.
  const soap::TypeInfo* type = soap::RemotableTypes().Find(op->returnType, client.PortType().typeUnit);
  if (type && (type->kind == soap::TypeKind::Class || type->kind == soap::TypeKind::Array)) RefuseText(operation);
}

}  // namespace pesagemabate
