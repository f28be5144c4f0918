/*
 * Carries a call from an operation name and arguments to a parsed result. Invoke pairs positional
 * arguments with the registered parameters, InvokeNamed takes the caller's names as they are, and
 * both end in Send, which chooses an envelope or a form by the binding style. The constructor
 * copies the port type from the registry, so registration has to come first. Misuse is raised
 * before anything is sent; transport errors and faults are raised after the answer.
 */
#include "soap/SoapClient.h"

#include <QLoggingCategory>

#include "platform/http/HttpClient.h"
#include "soap/RemotableTypeRegistry.h"

// Each call at debug level, off by default; the failures, which the caller gets as exceptions, at warning.
Q_LOGGING_CATEGORY(lcSoap, "pesagem.soap", QtWarningMsg)

namespace soap {
namespace {

// Compares the shape of a value, not its content: text passes for an Integer parameter, while an
// object or array does not. Null fits any parameter, and so does any value when the declared type
// is not in the registry.
bool Fits(const ParamInfo& p, const Value& v, const std::string& typeUnit) {
  if (v.IsNull()) return true;
  XsType declared = XsTypeOfName(p.type);
  if (declared == XsType::Variant) return !v.IsObject();
  if (declared != XsType::Object) return !v.IsObject() && !v.IsArray();
  const TypeInfo* t = RemotableTypes().Find(p.type, typeUnit);
  if (!t) return true;
  switch (t->kind) {
    case TypeKind::Array:
      return v.IsArray();
    case TypeKind::Class:
      return v.IsObject();
    default:
      return !v.IsObject() && !v.IsArray();
  }
}

http::Request BaseRequest(const ClientOptions& o) {
  http::Request req;
  req.url = o.url;
  req.connectTimeout = o.connectTimeout;
  req.readTimeout = o.readTimeout;
  req.caFile = o.caFile;
  req.clientCert = o.clientCert;
  req.clientKey = o.clientKey;
  req.clientKeyPassword = o.clientKeyPassword;
  req.basicAuth = o.basicAuth;
  return req;
}

// Network failures and HTTP errors without a SOAP fault; a fault in an error answer is raised as such.
void RaiseTransportError(const http::Response& res, const std::string& op) {
  if (res.outcome == http::Response::Outcome::HttpError) {
    std::string code, text, detail;
    // The body is tried as a fault first, so the caller gets the service's own message when there
    // is one and the bare HTTP status otherwise.
    if (ReadFault(res.body, code, text, detail)) throw SoapFault(code, text, detail);
    qCWarning(lcSoap) << "SOAP" << op.c_str() << "HTTP status" << res.status;
    throw SoapHttpError("O serviço respondeu com erro HTTP " + std::to_string(res.status) + " na operação " + op, res.status);
  }
  qCWarning(lcSoap) << "SOAP" << op.c_str() << "network failure:" << res.error.c_str();
  throw SoapHttpError("Falha de comunicação com o serviço na operação " + op + ": " + res.error, 0);
}

}  // namespace

namespace {

PortTypeInfo Registered(const std::string& portType, const std::string& unit) {
  std::optional<PortTypeInfo> port = Invocations().Copy(portType, unit);
  if (!port) throw SoapUsageError("Serviço SOAP não registrado: " + portType);
  return std::move(*port);
}

}  // namespace

// Taking the port type by copy lets ResolveProviderHost change it for this client alone. Without a
// providerHost the copy keeps what the registry held at this moment.
SoapClient::SoapClient(std::string portType, ClientOptions options, std::string unit)
    : port_(Registered(portType, unit)), options_(std::move(options)) {
  if (!options_.providerHost.empty()) port_.ResolveProviderHost(options_.providerHost);
}

// The returned reference points into port_, so it lives as long as the client.
const OperationInfo& SoapClient::Operation(const std::string& op) const {
  const OperationInfo* info = port_.FindOperation(op);
  if (!info) throw SoapUsageError("Operação " + op + " não existe no serviço " + port_.name);
  if (!port_.NamespaceResolved()) throw SoapUsageError("Endereço do provedor do serviço " + port_.name + " não informado");
  return *info;
}

InvokeResult SoapClient::Invoke(const std::string& op, std::vector<Value> args) {
  const OperationInfo& info = Operation(op);
  if (!info.paramsKnown) throw SoapUsageError("A operação " + op + " recebe os argumentos pelo nome");
  std::vector<const ParamInfo*> inputs;
  // Out parameters are not supplied by the caller, so positions count just the others: with In,
  // Out, In, the second argument belongs to the third parameter.
  for (const auto& p : info.params)
    if (p.direction != ParamDirection::Out) inputs.push_back(&p);
  if (inputs.size() != args.size()) throw SoapUsageError("Número de argumentos errado para " + op);
  std::vector<NamedValue> named;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!Fits(*inputs[i], args[i], port_.typeUnit))
      throw SoapUsageError("Argumento " + inputs[i]->name + " de " + op + " não é do tipo " + inputs[i]->type);
    // The argument is moved after its check; from here on args[i] must not be read.
    named.push_back({inputs[i]->name, std::move(args[i])});
  }
  return Send(info, named);
}

// Names and types are not compared with the registration here. The operation must still exist and
// the namespace be resolved.
InvokeResult SoapClient::InvokeNamed(const std::string& op, std::vector<NamedValue> args) { return Send(Operation(op), args); }

InvokeResult SoapClient::Send(const OperationInfo& op, const std::vector<NamedValue>& args) {
  if (port_.style == BindingStyle::HttpGet || port_.style == BindingStyle::HttpPost) return SendForm(op, args);
  http::Request req = BaseRequest(options_);
  req.method = "POST";
  // SOAP 1.1 carries the action in its own header, as a quoted string.
  req.headers = {{"Content-Type", "text/xml; charset=" + port_.encoding}, {"SOAPAction", "\"" + port_.SoapActionOf(op.name) + "\""}};
  req.body = BuildRequest(port_, op, args);
  qCDebug(lcSoap) << "SOAP" << port_.name.c_str() << op.name.c_str() << "to" << options_.url.c_str();
  http::Response res = http::HttpClient().Send(req);
  if (!res.Ok()) RaiseTransportError(res, op.name);
  return ParseResponse(port_, op, res.body);
}

// The plain HTTP GET and POST bindings: every argument as a form field, the answer an XML document.
InvokeResult SoapClient::SendForm(const OperationInfo& op, const std::vector<NamedValue>& args) {
  std::string form;
  // The separator is added once the form has content: Login a and Senha b give Login=a&Senha=b.
  for (const auto& a : args) form += (form.empty() ? "" : "&") + http::UrlEncode(a.name) + "=" + http::UrlEncode(a.value.AsString());
  http::Request req = BaseRequest(options_);
  std::string url = options_.url;
  while (!url.empty() && url.back() == '/') url.pop_back();
  // Trailing slashes were removed above, so an endpoint ending in Service.asmx or Service.asmx/
  // gives the same Service.asmx/Autenticar.
  req.url = url + "/" + op.name;
  if (port_.style == BindingStyle::HttpGet) {
    if (!form.empty()) req.url += "?" + form;
  } else {
    req.method = "POST";
    req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    req.body = form;
  }
  http::Response res = http::HttpClient().Send(req);
  if (!res.Ok()) RaiseTransportError(res, op.name);
  InvokeResult out;
  // For an operation without a result type, such as GravarLog, the body is not parsed and the
  // result stays at its default.
  if (!op.returnType.empty()) out.result = ParseDocument(port_, op.returnType, res.body);
  return out;
}

}  // namespace soap
