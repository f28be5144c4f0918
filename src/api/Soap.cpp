// The public SOAP API over the registry and client of src/soap.
#include <pesagemabate/Soap.h>

#include "api/Errors.h"
#include "platform/text/Text.h"
#include "soap/InvocationRegistry.h"
#include "soap/Remotable.h"
#include "soap/SoapClient.h"
#include "soap/SoapRegistration.h"

namespace pesagemabate {
namespace {

soap::InvocationRegistry& Registry() {
  soap::RegisterAll();  // once; later calls do nothing
  return soap::Invocations();
}

SoapAnswer Answer(const soap::InvokeResult& r) {
  SoapAnswer a;
  a.result = r.result.IsNull() ? std::string() : r.result.AsString();
  for (const soap::NamedValue& out : r.outs) a.outputs.push_back({out.name, out.value.IsNull() ? std::string() : out.value.AsString()});
  return a;
}

}  // namespace

std::vector<SoapPortType> RegisteredSoapPortTypes() {
  std::vector<SoapPortType> all;
  for (const soap::PortTypeInfo* p : Registry().PortTypes()) {
    SoapPortType t{p->unit, p->name, p->ns, {}};
    for (const soap::OperationInfo& op : p->operations) {
      SoapOperation o{op.name, {}, op.returnType};
      for (const soap::ParamInfo& param : op.params)
        if (param.direction != soap::ParamDirection::Out) o.parameters.push_back(param.name);
      t.operations.push_back(std::move(o));
    }
    all.push_back(std::move(t));
  }
  return all;
}

void SetSoapProviderHost(const std::string& unit, const std::string& host) { Registry().SetProviderHost(unit, host); }

struct SoapService::Client {
  soap::SoapClient client;
};

SoapService::SoapService(const std::string& portType, const SoapEndpoint& e, const std::string& unit) {
  Registry();
  soap::ClientOptions options{e.url, e.connectTimeout, e.readTimeout, e.caFile, e.clientCertificate, e.clientKey, e.clientKeyPassword, {}};
  if (!e.user.empty()) options.basicAuth = std::make_pair(e.user, e.password);
  client_ = api::Translated([&] { return std::make_unique<Client>(Client{soap::SoapClient(portType, std::move(options), unit)}); });
}

SoapService::Client& SoapService::Live() const {
  if (!client_) throw UsageError(text::Translate("SoapService", "O serviço SOAP foi movido para outro objeto e não pode mais ser usado."));
  return *client_;
}

SoapService::~SoapService() = default;
SoapService::SoapService(SoapService&&) noexcept = default;
SoapService& SoapService::operator=(SoapService&&) noexcept = default;

SoapAnswer SoapService::Invoke(const std::string& operation, const std::vector<std::string>& arguments) {
  std::vector<soap::Value> values;
  for (const std::string& a : arguments) values.push_back(soap::Value::Text(a));
  return api::Translated([&] { return Answer(Live().client.Invoke(operation, std::move(values))); });
}

SoapAnswer SoapService::InvokeNamed(const std::string& operation, const std::vector<SoapArgument>& arguments) {
  std::vector<soap::NamedValue> values;
  for (const SoapArgument& a : arguments) values.push_back({a.name, soap::Value::Text(a.value)});
  return api::Translated([&] { return Answer(Live().client.InvokeNamed(operation, std::move(values))); });
}

}  // namespace pesagemabate
