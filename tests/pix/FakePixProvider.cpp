#include "FakePixProvider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "pix/DynamicQrCode.h"

namespace pixteste {
namespace {

using Json = nlohmann::ordered_json;

bool Campos(const std::string& s, const std::string& prefixo, std::map<std::string, std::string>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 4 > s.size()) return false;
    const std::string id = s.substr(i, 2), tam = s.substr(i + 2, 2);
    if (!std::isdigit(static_cast<unsigned char>(tam[0])) || !std::isdigit(static_cast<unsigned char>(tam[1]))) return false;
    const std::size_t n = std::stoul(tam);
    if (i + 4 + n > s.size()) return false;
    out[prefixo + id] = s.substr(i + 4, n);
    i += 4 + n;
  }
  return true;
}

// application/x-www-form-urlencoded body, decoded.
std::map<std::string, std::string> Formulario(const std::string& corpo) {
  std::map<std::string, std::string> out;
  std::size_t i = 0;
  while (i <= corpo.size()) {
    std::size_t fim = corpo.find('&', i);
    if (fim == std::string::npos) fim = corpo.size();
    const std::string par = corpo.substr(i, fim - i);
    const std::size_t igual = par.find('=');
    std::string valor;
    for (std::size_t k = igual == std::string::npos ? par.size() : igual + 1; k < par.size(); ++k) {
      if (par[k] == '%' && k + 2 < par.size()) {
        valor += static_cast<char>(std::stoi(par.substr(k + 1, 2), nullptr, 16));
        k += 2;
      } else {
        valor += par[k] == '+' ? ' ' : par[k];
      }
    }
    out[par.substr(0, igual)] = valor;
    i = fim + 1;
  }
  return out;
}

void Executar(const std::string& comando) {
  const int rc = std::system((comando + " >/dev/null 2>&1").c_str());
  if (rc != 0) throw std::runtime_error("openssl failed: " + comando);
}

}  // namespace

bool BRCodeValido(const std::string& payload, std::map<std::string, std::string>* saida) {
  std::map<std::string, std::string> c;
  if (!Campos(payload, "", c)) return false;
  if (payload.size() < 8 || payload.compare(payload.size() - 8, 4, "6304") != 0) return false;
  if (pix::CRC16Hex(payload.substr(0, payload.size() - 4)) != c["63"]) return false;
  for (unsigned char ch : payload)
    if (ch < 0x20 || ch > 0x7E) return false;
  if (c["00"] != "01" || c["52"] != "0000" || c["53"] != "986" || c["58"] != "BR") return false;
  if (c["59"].empty() || c["59"].size() > 25 || c["60"].empty() || c["60"].size() > 15) return false;
  if (!Campos(c["26"], "26.", c) || !Campos(c["62"], "62.", c)) return false;
  if (c["26.00"] != "br.gov.bcb.pix" || c["26.25"].empty() || c["26.25"].find("://") != std::string::npos) return false;
  if (c["62.05"].empty() || c["62.05"].size() > 25) return false;
  if (saida) *saida = c;
  return true;
}

Certificados::Certificados() {
  if (!dir.isValid()) throw std::runtime_error("no temporary folder");
  ca = Caminho("ca.crt");
  serverCert = Caminho("server.crt");
  serverKey = Caminho("server.key");
  clientCert = Caminho("client.crt");
  clientKey = Caminho("client.key");
  outraCa = Caminho("outra-ca.crt");
  const std::string d = dir.path().toStdString() + "/";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 ";
  Executar("openssl req -x509" + ec + "-nodes -keyout " + d + "ca.key -out " + ca + " -days 2 -subj /CN=PSP-Teste-CA");
  Executar("openssl req -x509" + ec + "-nodes -keyout " + d + "outra-ca.key -out " + outraCa + " -days 2 -subj /CN=Outra-CA");
  Executar("openssl req" + ec + "-nodes -keyout " + serverKey + " -out " + d + "server.csr -subj /CN=127.0.0.1");
  std::ofstream(d + "server.ext") << "subjectAltName=IP:127.0.0.1\n";
  Executar("openssl x509 -req -in " + d + "server.csr -CA " + ca + " -CAkey " + d + "ca.key -CAcreateserial -out " + serverCert +
           " -days 2 -extfile " + d + "server.ext");
  // The client's key is encrypted: the key password must reach TLS.
  Executar("openssl req" + ec + "-keyout " + clientKey + " -passout pass:" + kSenhaChave + " -out " + d +
           "client.csr -subj /CN=" + FakePixProvider::kClientId);
  Executar("openssl x509 -req -in " + d + "client.csr -CA " + ca + " -CAkey " + d + "ca.key -CAcreateserial -out " + clientCert +
           " -days 2");
}

FakePixProvider::FakePixProvider(const Certificados& c) : server_(c.serverCert.c_str(), c.serverKey.c_str(), c.ca.c_str()) {
  if (!server_.is_valid()) throw std::runtime_error("SSL server not valid");
  Rotas();
  porta_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

FakePixProvider::~FakePixProvider() {
  server_.stop();
  thread_.join();
}

void FakePixProvider::Registrar(const httplib::Request& r) {
  std::lock_guard lock(mutex_);
  chamadas_.push_back({r.method, r.path, r.target, r.body, r.get_header_value("Authorization"), r.get_header_value("Content-Type")});
}

std::vector<Chamada> FakePixProvider::Chamadas() const {
  std::lock_guard lock(mutex_);
  return chamadas_;
}

std::vector<Chamada> FakePixProvider::ChamadasApi() const {
  std::vector<Chamada> out;
  for (const Chamada& c : Chamadas())
    if (c.caminho != "/token") out.push_back(c);
  return out;
}

void FakePixProvider::DefinirCobranca(const std::string& txid, Json cob) {
  std::lock_guard lock(mutex_);
  cobrancas_[txid] = std::move(cob);
}

void FakePixProvider::DefinirRespostaLoc(int status, std::string corpo) {
  std::lock_guard lock(mutex_);
  statusLoc_ = status;
  corpoLoc_ = std::move(corpo);
}

void FakePixProvider::DefinirRespostaRevisaoCobV(int status, std::string corpo) {
  std::lock_guard lock(mutex_);
  statusRevisao_ = status;
  corpoRevisao_ = std::move(corpo);
}

void FakePixProvider::Rotas() {
  using httplib::Request;
  using httplib::Response;
  const Json loc{{"id", 1234}, {"location", kLocation}, {"tipoCob", "cob"}, {"criacao", "2024-05-02T10:00:00Z"}};
  auto json = [](Response& res, int status, const Json& j) {
    res.status = status;
    res.set_content(j.dump(), "application/json");
  };
  auto problema = [json](Response& res, int status, const char* title) {
    json(res, status, Json{{"type", "https://pix.bcb.gov.br/api/v2/error/Erro"}, {"title", title}, {"status", status}});
  };
  server_.Post("/token", [=, this](const Request& r, Response& res) {
    Registrar(r);
    auto form = Formulario(r.body);
    const bool ok = r.get_header_value("Content-Type") == "application/x-www-form-urlencoded" &&
                    form["grant_type"] == "client_credentials" && form["client_id"] == kClientId && form["client_secret"] == kClientSecret;
    if (!ok) return problema(res, 401, "Credenciais inválidas");
    json(res, 200, Json{{"access_token", kToken}, {"token_type", "Bearer"}, {"expires_in", 300}});
  });
  // The API answers only with the token handed out above.
  auto api = [=, this](auto handler) {
    return [=, this](const Request& r, Response& res) {
      Registrar(r);
      if (r.get_header_value("Authorization") != std::string("Bearer ") + kToken) return problema(res, 401, "Não autorizado");
      handler(r, res);
    };
  };
  server_.Post("/loc", api([=, this](const Request&, Response& res) {
                 std::lock_guard lock(mutex_);
                 res.status = statusLoc_;
                 res.set_content(corpoLoc_.empty() ? loc.dump() : corpoLoc_, "application/json");
               }));
  server_.Get(R"(/loc/(\d+))", api([=, this](const Request& r, Response& res) {
                Json l = loc;
                l["id"] = std::stoll(r.matches[1].str());
                std::lock_guard lock(mutex_);
                for (const auto& [txid, cob] : cobrancas_) l["txid"] = txid;  // the location of the charge the PSP knows
                json(res, 200, l);
              }));
  server_.Get(R"(/cob/([^/]+))", api([=, this](const Request& r, Response& res) {
                std::lock_guard lock(mutex_);
                auto it = cobrancas_.find(r.matches[1].str());
                if (it == cobrancas_.end()) return problema(res, 404, "Cobrança não encontrada");
                json(res, 200, it->second);
              }));
  auto criada = [=](const Request& r, Response& res, const char* copiaECola) {
    Json cob = Json::parse(r.body);
    cob["txid"] = r.matches[1].str();
    cob["revisao"] = 0;
    cob["loc"] = loc;
    cob["location"] = kLocation;
    cob["status"] = "ATIVA";
    cob["pixCopiaECola"] = copiaECola;
    json(res, 201, cob);
  };
  server_.Put(R"(/cob/([^/]+))", api([=](const Request& r, Response& res) { criada(r, res, "  00020101021226830014copia-e-cola  "); }));
  server_.Put(R"(/cobv/([^/]+))", api([=](const Request& r, Response& res) { criada(r, res, ""); }));
  server_.Patch(R"(/cobv/([^/]+))", api([=, this](const Request& r, Response& res) {
                  std::lock_guard lock(mutex_);
                  res.status = statusRevisao_;
                  Json cob{{"txid", r.matches[1].str()}, {"status", "REMOVIDA_PELO_USUARIO_RECEBEDOR"}};
                  res.set_content(corpoRevisao_.empty() ? cob.dump() : corpoRevisao_, "application/json");
                }));
  // Last: a request no route takes is counted too.
  auto nenhuma = [=, this](const Request& r, Response& res) {
    Registrar(r);
    problema(res, 404, "Recurso inexistente");
  };
  server_.Get(".*", nenhuma);
  server_.Post(".*", nenhuma);
  server_.Put(".*", nenhuma);
  server_.Patch(".*", nenhuma);
}

}  // namespace pixteste
