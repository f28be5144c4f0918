/*
 * Carries an API call from an endpoint to the provider over HTTP and back into the endpoint's
 * result fields. An endpoint clears its result, serialises its request and runs Call, which goes
 * through CallApi, where login happens on demand, and Send, which performs the exchange. An
 * unexpected status or unreadable body ends as false with Problema filled; a lost connection or
 * refused login is thrown as PixError. PixClient holds the shared settings and is tied to one
 * provider at a time by pointers in both directions, so SetPSP must come before an endpoint call.
 */
#include "pix/PixClient.h"

#include "pix/DynamicQrCode.h"

Q_LOGGING_CATEGORY(lcPix, "pesagem.pix", QtInfoMsg)

namespace pix {
namespace {

const char* const kDefaultLocBody = "{\"tipoCob\" : \"cob\"}";

// Only the values are encoded, since the names are fixed literals. The separator is added from the
// second pair on, as in grant_type=client_credentials&client_id=abc.
std::string EncodeForm(std::initializer_list<std::pair<const char*, std::string>> fields) {
  std::string out;
  for (const auto& [name, value] : fields) out += (out.empty() ? "" : "&") + std::string(name) + "=" + http::UrlEncode(value);
  return out;
}

}  // namespace

std::string EnvironmentName(int environment) {
  switch (environment) {
    case ambTeste:
      return "teste";
    case ambProducao:
      return "producao";
    case ambPreProducao:
      return "preproducao";
  }
  throw PixError("Ambiente Pix inválido: " + std::to_string(environment));
}

// ---- endpoints ----

std::optional<Json> PixEndpoint::Call(const std::string& method, const std::string& parameter, const std::string& body, long expectedStatus,
                                      const std::string& query) {
  Problema.Clear();
  std::string path = path_;
  if (!parameter.empty()) path += "/" + http::EncodePathSegment(parameter);  // caller data never changes the path
  if (!query.empty()) path += "?" + query;
  const http::Response resp = psp_.CallApi(method, path, body);
  if (resp.status != expectedStatus) {
    Problema.ReadAnswer(resp.status, resp.body);
    qCWarning(lcPix) << method.c_str() << path.c_str() << "HTTP" << resp.status << Problema.title.c_str() << Problema.detail.c_str();
    return std::nullopt;
  }
  // Parsing without exceptions yields a discarded value for a broken body, and the object test
  // catches that as well as arrays and bare numbers.
  Json j = Json::parse(resp.body, nullptr, false);
  if (!j.is_object()) {
    Problema.ReadAnswer(resp.status, resp.body);
    Problema.title = "Resposta inválida do PSP";
    qCWarning(lcPix) << method.c_str() << path.c_str() << "answer is not a JSON object";
    return std::nullopt;
  }
  return j;
}

void PixEndpoint::LogOperation(const std::string& operation, const std::string& argument) const {
  psp_.PixCD().Log(operation + "( " + argument + " )", 2);
}

bool LocationEndpoint::CreateLocation(const std::string& txId) {
  LogOperation("CriarLocation", txId);
  LocCompleta.Clear();
  CopiaECola.clear();
  std::string body = LocSolicitada.AsJSON();
  // An unset tipoCob serialises to "{}"; the default body then asks for the location of an
  // immediate charge.
  if (body == "{}") body = kDefaultLocBody;
  auto j = Call("POST", {}, body, 201);
  if (!j) return false;
  LocCompleta.ReadJson(*j);
  const PixReceiver& r = psp_.PixCD().Recebedor;
  if (CopiaECola.empty() && !LocCompleta.location.empty() && !r.Nome.empty() && !r.Cidade.empty()) {
    // The location already exists at the provider by now, so a QR code that cannot be built must
    // not turn the result into a failure.
    try {
      CopiaECola = psp_.PixCD().BuildDynamicQrCode(LocCompleta.location);
    } catch (const PixError& e) {
      qCInfo(lcPix) << "dynamic QR code not built:" << e.what();
    }
  }
  return true;
}

bool LocationEndpoint::QueryLocation(const std::string& locationId) {
  if (locationId.empty()) return false;
  LogOperation("ConsultarLocation", locationId);
  LocCompleta.Clear();
  auto j = Call("GET", locationId, {}, 200);
  if (!j) return false;
  LocCompleta.ReadJson(*j);
  return true;
}

bool ChargeEndpoint::CreateImmediateCharge(const std::string& txId) {
  LogOperation("CriarCobrancaImediata", txId);
  CobGerada.Clear();
  // Without a txid the provider picks one (POST); otherwise the caller's txid becomes part of the
  // path (PUT).
  auto j = txId.empty() ? Call("POST", {}, CobSolicitada.AsJSON(), 201) : Call("PUT", txId, CobSolicitada.AsJSON(), 201);
  if (!j) return false;
  CobGerada.ReadJson(*j);
  return true;
}

bool ChargeEndpoint::QueryImmediateCharge(const std::string& txId, int revision) {
  if (txId.empty()) return false;
  LogOperation("ConsultarCobrancaImediata", txId + ", " + std::to_string(revision));
  CobCompleta.Clear();
  // Revision 0 asks for the current state and sends no query; revision 2 sends "?revisao=2".
  auto j = Call("GET", txId, {}, 200, revision > 0 ? "revisao=" + std::to_string(revision) : std::string());
  if (!j) return false;
  CobCompleta.ReadJson(*j);
  return true;
}

bool DueDateChargeEndpoint::CreateCharge(const std::string& txId) {
  if (txId.empty()) return false;
  LogOperation("CriarCobranca", txId);
  CobVGerada.Clear();
  auto j = Call("PUT", txId, CobVSolicitada.AsJSON(), 201);
  if (!j) return false;
  CobVGerada.ReadJson(*j);
  return true;
}

// The body holds the status alone, for example {"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"}. After
// a refused call revised is left cleared, not with its former content.
bool PixEndpoint::Revise(const std::string& txId, PixChargeStatus status, PixCharge& revised) {
  if (txId.empty()) return false;
  LogOperation("RevisarCobranca", txId);
  revised.Clear();
  auto j = Call("PATCH", txId, Json{{"status", FormatChargeStatus(status)}}.dump(), 200);
  if (!j) return false;
  revised.ReadJson(*j);
  return true;
}

// ---- provider ----

PixProvider::PixProvider()
    : loc_(std::make_unique<LocationEndpoint>(*this)),
      cob_(std::make_unique<ChargeEndpoint>(*this)),
      cobV_(std::make_unique<DueDateChargeEndpoint>(*this)) {}

PixProvider::~PixProvider() {
  // Without this the client would keep a pointer to a destroyed provider.
  if (client_) client_->SetPSP(nullptr);
}

PixClient& PixProvider::PixCD() const {
  if (!client_) throw PixError("PSP não associado ao componente Pix");
  return *client_;
}

http::Request PixProvider::NewRequest(const std::string& method, const std::string& url) const {
  const PixClient& client = PixCD();
  const ProviderAccess access = Access(client.Ambiente);
  http::Request req;
  req.method = method;
  req.url = url;
  // Zero or less means that the caller made no choice: 0 becomes 90000 ms, 5000 stays 5000.
  // Connecting and reading each get the full time.
  const std::chrono::milliseconds timeout(client.TimeOut > 0 ? client.TimeOut : kDefaultTimeOut);
  req.connectTimeout = timeout;
  req.readTimeout = timeout;
  req.caFile = access.ArqCA;
  req.clientCert = ArqCertificado;
  req.clientKey = ArqChavePrivada;
  req.clientKeyPassword = access.SenhaChavePrivada;
  return req;
}

http::Response PixProvider::Send(const http::Request& req, bool logBody) const {
  const PixClient& client = PixCD();
  if (logBody) client.Log(req.method + " " + req.url + " " + req.body, 4);
  http::Response resp = http::HttpClient().Send(req);
  // Status 0 means that no HTTP answer came. Real statuses, errors included, are returned for the
  // caller to judge.
  if (resp.status == 0) {
    qCWarning(lcPix) << req.method.c_str() << req.url.c_str() << "failed:" << resp.error.c_str();
    throw PixError("Falha de comunicação com o PSP Pix");
  }
  client.Log(req.method + " " + req.url + " -> HTTP " + std::to_string(resp.status), 3);
  if (logBody) client.Log(resp.body, 4);
  return resp;
}

// OAuth2 client credentials; the certificate of the request proves the client (mutual TLS).
void PixProvider::Authenticate() {
  // Dropped first, so that a failed login leaves no old token behind and the next call logs in
  // again.
  token_.clear();
  const ProviderAccess access = Access(PixCD().Ambiente);
  http::Request req = NewRequest("POST", access.URLToken);
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
  req.body = EncodeForm({{"grant_type", "client_credentials"}, {"client_id", ClientID}, {"client_secret", ClientSecret}});
  const http::Response resp = Send(req, false);  // the body holds the secret, the answer the token
  const Json j = Json::parse(resp.body, nullptr, false);
  if (resp.status != 200 || !j.is_object() || !j.contains("access_token") || !j["access_token"].is_string()) {
    qCWarning(lcPix) << "token request refused: HTTP" << resp.status;
    throw PixError("Falha na autenticação com o PSP Pix (HTTP " + std::to_string(resp.status) + ")");
  }
  token_ = j["access_token"].get<std::string>();
  // A lifetime of 300 seconds is kept as 270, while 60 or less is kept whole. A missing or
  // non-integer value counts as 0: the token serves the current call and the next one logs in
  // again.
  const int seconds = j.contains("expires_in") && j["expires_in"].is_number_integer() ? j["expires_in"].get<int>() : 0;
  // Renew a little early so that a token never expires in the middle of a call.
  tokenExpiry_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds > 60 ? seconds - 30 : seconds);
}

http::Response PixProvider::CallApi(const std::string& method, const std::string& path, const std::string& body) {
  // Calls through one provider share a login until it expires. The steady clock keeps that check
  // independent of changes to the system time.
  if (token_.empty() || std::chrono::steady_clock::now() >= tokenExpiry_) Authenticate();
  http::Request req = NewRequest(method, Access(PixCD().Ambiente).URLPix + path);
  req.headers = {{"Authorization", "Bearer " + token_}, {"Accept", "application/json"}};
  if (!body.empty()) req.headers.push_back({"Content-Type", "application/json"});
  req.body = body;
  return Send(req, true);
}

// ---- component ----

void PixClient::SetPSP(PixProvider* psp) {
  if (psp == psp_) return;
  // Both sides are kept in step: the old provider forgets this client, and a provider taken over
  // from another client is removed from that one. Otherwise a later destructor could write through
  // a dangling pointer.
  if (psp_) psp_->client_ = nullptr;
  if (psp && psp->client_) psp->client_->psp_ = nullptr;
  psp_ = psp;
  if (psp_) psp_->client_ = this;
}

std::string PixClient::BuildDynamicQrCode(const std::string& location, const std::string& txid) const {
  DynamicQrCode qr;
  qr.MerchantName = Recebedor.Nome;
  qr.MerchantCity = Recebedor.Cidade;
  qr.PostalCode = Recebedor.CEP;
  qr.URL = location;
  qr.TxId = txid;
  return qr.AsString();
}

void PixClient::Log(const std::string& line, int level) const {
  // Higher levels are more detailed: with NivelLog 2, a line of level 2 is written and those of
  // levels 3 and 4 are dropped.
  if (NivelLog >= level) qCInfo(lcPix).noquote() << QString::fromStdString(line);
}

}  // namespace pix
