#pragma once
// A Pix provider on loopback for the tests: https with a client certificate demanded (mutual TLS),
// an OAuth2 token endpoint and the /loc, /cob and /cobv endpoints, every request recorded.
#include <httplib.h>

#include <QTemporaryDir>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace pixteste {

// The EMV layout walks cleanly (ids, lengths, nested 26 and 62), the CRC of field 63 checks and
// name and city are within their limits. Fields go to `campos` as "59", "26.25", "62.05" ...
bool BRCodeValido(const std::string& payload, std::map<std::string, std::string>* campos = nullptr);

// CA, server and client certificates made with the openssl command in a temporary folder.
struct Certificados {
  Certificados();
  QTemporaryDir dir;
  std::string ca, serverCert, serverKey, clientCert, clientKey, outraCa;
  static constexpr const char* kSenhaChave = "senha-da-chave-cliente";
  std::string Caminho(const char* nome) const { return dir.filePath(nome).toStdString(); }
};

struct Chamada {
  std::string metodo, caminho, alvo, corpo, autorizacao, tipoConteudo;
};

class FakePixProvider {
 public:
  static constexpr const char* kClientId = "cliente-pix";
  static constexpr const char* kClientSecret = "segredo-do-cliente-pix";
  static constexpr const char* kToken = "token-de-acesso-0123";
  static constexpr const char* kLocation = "pix.example.com/qr/v2/9d36b84fc70b478fb95c12729b90ca25";

  explicit FakePixProvider(const Certificados& c);
  ~FakePixProvider();
  int Porta() const { return porta_; }
  std::string URL() const { return "https://127.0.0.1:" + std::to_string(porta_); }

  std::vector<Chamada> Chamadas() const;
  std::vector<Chamada> ChamadasApi() const;  // all but the token requests

  // Charges the PSP knows, by txid: the JSON it answers to GET /cob/{txid}.
  void DefinirCobranca(const std::string& txid, nlohmann::ordered_json cob);
  // Answer of POST /loc and PATCH /cobv: status and body (default 201 / 200 with a normal body).
  void DefinirRespostaLoc(int status, std::string corpo);
  void DefinirRespostaRevisaoCobV(int status, std::string corpo);

 private:
  void Registrar(const httplib::Request& r);
  void Rotas();
  httplib::SSLServer server_;
  int porta_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Chamada> chamadas_;
  std::map<std::string, nlohmann::ordered_json> cobrancas_;
  int statusLoc_ = 201, statusRevisao_ = 200;
  std::string corpoLoc_, corpoRevisao_;
};

}  // namespace pixteste
