#include "pix/PixClient.h"

#include "pix/DynamicQrCode.h"

Q_LOGGING_CATEGORY(lcPix, "pesagem.pix", QtInfoMsg)

namespace pix {
namespace {

const char* const kCorpoLocPadrao = "{\"tipoCob\" : \"cob\"}";

std::string FormCodificado(std::initializer_list<std::pair<const char*, std::string>> campos) {
  std::string out;
  for (const auto& [nome, valor] : campos) out += (out.empty() ? "" : "&") + std::string(nome) + "=" + http::UrlEncode(valor);
  return out;
}

}  // namespace

std::string NomeAmbiente(int ambiente) {
  switch (ambiente) {
    case ambTeste:
      return "teste";
    case ambProducao:
      return "producao";
    case ambPreProducao:
      return "preproducao";
  }
  throw PixError("Ambiente Pix inválido: " + std::to_string(ambiente));
}

// ---- endpoints ----

std::optional<Json> PixEndpoint::Executar(const std::string& metodo, const std::string& parametro, const std::string& corpo,
                                          long statusEsperado, const std::string& consulta) {
  Problema.Clear();
  std::string caminho = path_;
  if (!parametro.empty()) caminho += "/" + http::UrlEncode(parametro);  // caller data never changes the path
  if (!consulta.empty()) caminho += "?" + consulta;
  const http::Response resp = psp_.Acessar(metodo, caminho, corpo);
  if (resp.status != statusEsperado) {
    Problema.LerResposta(resp.status, resp.body);
    qCWarning(lcPix) << metodo.c_str() << caminho.c_str() << "HTTP" << resp.status << Problema.title.c_str() << Problema.detail.c_str();
    return std::nullopt;
  }
  Json j = Json::parse(resp.body, nullptr, false);
  if (!j.is_object()) {
    Problema.LerResposta(resp.status, resp.body);
    Problema.title = "Resposta inválida do PSP";
    qCWarning(lcPix) << metodo.c_str() << caminho.c_str() << "answer is not a JSON object";
    return std::nullopt;
  }
  return j;
}

void PixEndpoint::RegistrarLog(const std::string& operacao, const std::string& argumento) const {
  psp_.PixCD().RegistrarLog(operacao + "( " + argumento + " )", 2);
}

bool LocationEndpoint::CriarLocation(const std::string& TxId) {
  RegistrarLog("CriarLocation", TxId);
  LocCompleta.Clear();
  CopiaECola.clear();
  std::string corpo = LocSolicitada.AsJSON();
  if (corpo == "{}") corpo = kCorpoLocPadrao;
  auto j = Executar("POST", {}, corpo, 201);
  if (!j) return false;
  LocCompleta.LerJSON(*j);
  const PixReceiver& r = psp_.PixCD().Recebedor;
  if (CopiaECola.empty() && !LocCompleta.location.empty() && !r.Nome.empty() && !r.Cidade.empty()) {
    try {
      CopiaECola = psp_.PixCD().GerarQRCodeDinamico(LocCompleta.location);
    } catch (const PixError& e) {
      qCInfo(lcPix) << "dynamic QR code not built:" << e.what();
    }
  }
  return true;
}

bool LocationEndpoint::ConsultarLocation(const std::string& idLocation) {
  if (idLocation.empty()) return false;
  RegistrarLog("ConsultarLocation", idLocation);
  LocCompleta.Clear();
  auto j = Executar("GET", idLocation, {}, 200);
  if (!j) return false;
  LocCompleta.LerJSON(*j);
  return true;
}

bool ChargeEndpoint::CriarCobrancaImediata(const std::string& TxId) {
  RegistrarLog("CriarCobrancaImediata", TxId);
  CobGerada.Clear();
  auto j = TxId.empty() ? Executar("POST", {}, CobSolicitada.AsJSON(), 201) : Executar("PUT", TxId, CobSolicitada.AsJSON(), 201);
  if (!j) return false;
  CobGerada.LerJSON(*j);
  return true;
}

bool ChargeEndpoint::ConsultarCobrancaImediata(const std::string& TxId, int Revisao) {
  if (TxId.empty()) return false;
  RegistrarLog("ConsultarCobrancaImediata", TxId + ", " + std::to_string(Revisao));
  CobCompleta.Clear();
  auto j = Executar("GET", TxId, {}, 200, Revisao > 0 ? "revisao=" + std::to_string(Revisao) : std::string());
  if (!j) return false;
  CobCompleta.LerJSON(*j);
  return true;
}

bool DueDateChargeEndpoint::CriarCobranca(const std::string& TxId) {
  if (TxId.empty()) return false;
  RegistrarLog("CriarCobranca", TxId);
  CobVGerada.Clear();
  auto j = Executar("PUT", TxId, CobVSolicitada.AsJSON(), 201);
  if (!j) return false;
  CobVGerada.LerJSON(*j);
  return true;
}

bool DueDateChargeEndpoint::RevisarCobranca(const std::string& TxId, PixChargeStatus Status) {
  if (TxId.empty()) return false;
  RegistrarLog("RevisarCobranca", TxId);
  CobVRevisada.Clear();
  auto j = Executar("PATCH", TxId, Json{{"status", StatusCobrancaParaTexto(Status)}}.dump(), 200);
  if (!j) return false;
  CobVRevisada.LerJSON(*j);
  return true;
}

// ---- provider ----

PixProvider::PixProvider()
    : loc_(std::make_unique<LocationEndpoint>(*this)),
      cob_(std::make_unique<ChargeEndpoint>(*this)),
      cobV_(std::make_unique<DueDateChargeEndpoint>(*this)) {}

PixProvider::~PixProvider() {
  if (client_) client_->SetPSP(nullptr);
}

PixClient& PixProvider::PixCD() const {
  if (!client_) throw PixError("PSP não associado ao componente Pix");
  return *client_;
}

http::Request PixProvider::NovaRequisicao(const std::string& metodo, const std::string& url) const {
  const PixClient& pix = PixCD();
  const ProviderAccess acesso = Acesso(pix.Ambiente);
  http::Request req;
  req.method = metodo;
  req.url = url;
  const std::chrono::milliseconds limite(pix.TimeOut > 0 ? pix.TimeOut : kTimeOutPadrao);
  req.connectTimeout = limite;
  req.readTimeout = limite;
  req.caFile = acesso.ArqCA;
  req.clientCert = ArqCertificado;
  req.clientKey = ArqChavePrivada;
  req.clientKeyPassword = acesso.SenhaChavePrivada;
  return req;
}

http::Response PixProvider::Enviar(const http::Request& req, bool registrarCorpo) const {
  const PixClient& pix = PixCD();
  if (registrarCorpo) pix.RegistrarLog(req.method + " " + req.url + " " + req.body, 4);
  http::Response resp = http::HttpClient().Send(req);
  if (resp.status == 0) {
    qCWarning(lcPix) << req.method.c_str() << req.url.c_str() << "failed:" << resp.error.c_str();
    throw PixError("Falha de comunicação com o PSP Pix");
  }
  pix.RegistrarLog(req.method + " " + req.url + " -> HTTP " + std::to_string(resp.status), 3);
  if (registrarCorpo) pix.RegistrarLog(resp.body, 4);
  return resp;
}

// OAuth2 client credentials; the certificate of the request proves the client (mutual TLS).
void PixProvider::Autenticar() {
  token_.clear();
  const ProviderAccess acesso = Acesso(PixCD().Ambiente);
  http::Request req = NovaRequisicao("POST", acesso.URLToken);
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
  req.body = FormCodificado({{"grant_type", "client_credentials"}, {"client_id", ClientID}, {"client_secret", ClientSecret}});
  const http::Response resp = Enviar(req, false);  // the body holds the secret, the answer the token
  const Json j = Json::parse(resp.body, nullptr, false);
  if (resp.status != 200 || !j.is_object() || !j.contains("access_token") || !j["access_token"].is_string()) {
    qCWarning(lcPix) << "token request refused: HTTP" << resp.status;
    throw PixError("Falha na autenticação com o PSP Pix (HTTP " + std::to_string(resp.status) + ")");
  }
  token_ = j["access_token"].get<std::string>();
  const int segundos = j.contains("expires_in") && j["expires_in"].is_number_integer() ? j["expires_in"].get<int>() : 0;
  // Renew a little early so that a token never expires in the middle of a call.
  tokenExpiry_ = std::chrono::steady_clock::now() + std::chrono::seconds(segundos > 60 ? segundos - 30 : segundos);
}

http::Response PixProvider::Acessar(const std::string& metodo, const std::string& caminho, const std::string& corpo) {
  if (token_.empty() || std::chrono::steady_clock::now() >= tokenExpiry_) Autenticar();
  http::Request req = NovaRequisicao(metodo, Acesso(PixCD().Ambiente).URLPix + caminho);
  req.headers = {{"Authorization", "Bearer " + token_}, {"Accept", "application/json"}};
  if (!corpo.empty()) req.headers.push_back({"Content-Type", "application/json"});
  req.body = corpo;
  return Enviar(req, true);
}

// ---- component ----

void PixClient::SetPSP(PixProvider* psp) {
  if (psp == psp_) return;
  if (psp_) psp_->client_ = nullptr;
  if (psp && psp->client_) psp->client_->psp_ = nullptr;
  psp_ = psp;
  if (psp_) psp_->client_ = this;
}

std::string PixClient::GerarQRCodeDinamico(const std::string& location, const std::string& txid) const {
  DynamicQrCode qr;
  qr.MerchantName = Recebedor.Nome;
  qr.MerchantCity = Recebedor.Cidade;
  qr.PostalCode = Recebedor.CEP;
  qr.URL = location;
  qr.TxId = txid;
  return qr.AsString();
}

void PixClient::RegistrarLog(const std::string& linha, int nivel) const {
  if (NivelLog >= nivel) qCInfo(lcPix).noquote() << QString::fromStdString(linha);
}

}  // namespace pix
