/*
 * Answers Pix API requests over loopback TLS for the tests and checks BR Code texts. Certificates
 * has openssl write the key and certificate files, which the FakePixProvider constructor loads
 * before it registers the routes, binds a free port and starts the listening thread. Requests that
 * reach a route are recorded first and answered afterwards. The tests change the charges and
 * canned answers while the server's threads read them, so that state and the call list sit behind
 * mutex_.
 */
#include "FakePixProvider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "pix/DynamicQrCode.h"

namespace pixtest {
namespace {

using Json = nlohmann::ordered_json;

// Walks a text of two-character ids, two-digit lengths and values: "52040000" gives id 52, length
// 4, value "0000", and the next field starts 8 characters on. A repeated id keeps its last value,
// an empty text is valid, and on failure `out` keeps what was read up to there.
bool ParseFields(const std::string& s, const std::string& prefix, std::map<std::string, std::string>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (i + 4 > s.size()) return false;
    const std::string id = s.substr(i, 2), length = s.substr(i + 2, 2);
    // Without this check std::stoul would throw on letters and accept a sign or a leading space as
    // part of the length.
    if (!std::isdigit(static_cast<unsigned char>(length[0])) || !std::isdigit(static_cast<unsigned char>(length[1]))) return false;
    const std::size_t n = std::stoul(length);
    if (i + 4 + n > s.size()) return false;
    out[prefix + id] = s.substr(i + 4, n);
    i += 4 + n;
  }
  return true;
}

// application/x-www-form-urlencoded body, decoded.
std::map<std::string, std::string> DecodeForm(const std::string& body) {
  std::map<std::string, std::string> out;
  std::size_t i = 0;
  // After the last field `i` becomes body.size() + 1, which ends the loop; an empty body still
  // gets one pass and yields a single empty name.
  while (i <= body.size()) {
    std::size_t end = body.find('&', i);
    if (end == std::string::npos) end = body.size();
    const std::string field = body.substr(i, end - i);
    const std::size_t equals = field.find('=');
    std::string value;
    // A field without '=' starts at its own end and so gets an empty value; below, substr(0, npos)
    // then takes the whole field as the name.
    for (std::size_t k = equals == std::string::npos ? field.size() : equals + 1; k < field.size(); ++k) {
      if (field[k] == '%' && k + 2 < field.size()) {
        value += static_cast<char>(std::stoi(field.substr(k + 1, 2), nullptr, 16));
        k += 2;
      } else {
        value += field[k] == '+' ? ' ' : field[k];
      }
    }
    out[field.substr(0, equals)] = value;
    i = end + 1;
  }
  return out;
}

// The output of openssl is discarded, so the command line in the exception is what a failed test
// run has to go by.
void Run(const std::string& command) {
  const int rc = std::system((command + " >/dev/null 2>&1").c_str());
  if (rc != 0) throw std::runtime_error("openssl failed: " + command);
}

}  // namespace

bool IsValidBrCode(const std::string& payload, std::map<std::string, std::string>* fieldsOut) {
  std::map<std::string, std::string> c;
  if (!ParseFields(payload, "", c)) return false;
  // The checksum must be the last field: "6304" has to stand exactly eight characters before the
  // end.
  if (payload.size() < 8 || payload.compare(payload.size() - 8, 4, "6304") != 0) return false;
  // The CRC covers the id and length of field 63 itself, but not its four digits.
  if (pix::CRC16Hex(payload.substr(0, payload.size() - 4)) != c["63"]) return false;
  for (unsigned char ch : payload)
    if (ch < 0x20 || ch > 0x7E) return false;
  // Looking up an absent id with [] inserts an empty string, so a missing field fails these
  // comparisons like a wrong one.
  if (c["00"] != "01" || c["52"] != "0000" || c["53"] != "986" || c["58"] != "BR") return false;
  if (c["59"].empty() || c["59"].size() > 25 || c["60"].empty() || c["60"].size() > 15) return false;
  // The nested fields go into the same map under prefixed keys. The text being read is itself an
  // element of that map, which works because std::map insertions leave references to existing
  // elements valid.
  if (!ParseFields(c["26"], "26.", c) || !ParseFields(c["62"], "62.", c)) return false;
  if (c["26.00"] != "br.gov.bcb.pix" || c["26.25"].empty() || c["26.25"].find("://") != std::string::npos) return false;
  if (c["62.05"].empty() || c["62.05"].size() > 25) return false;
  if (fieldsOut) *fieldsOut = c;
  return true;
}

Certificates::Certificates() {
  if (!dir.isValid()) throw std::runtime_error("no temporary folder");
  ca = PathOf("ca.crt");
  serverCert = PathOf("server.crt");
  serverKey = PathOf("server.key");
  clientCert = PathOf("client.crt");
  clientKey = PathOf("client.key");
  otherCa = PathOf("outra-ca.crt");
  const std::string d = dir.path().toStdString() + "/";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 ";
  Run("openssl req -x509" + ec + "-nodes -keyout " + d + "ca.key -out " + ca + " -days 2 -subj /CN=PSP-Teste-CA");
  // This second CA signs nothing here; a client told to trust only this one must reject the
  // server's certificate.
  Run("openssl req -x509" + ec + "-nodes -keyout " + d + "outra-ca.key -out " + otherCa + " -days 2 -subj /CN=Outra-CA");
  Run("openssl req" + ec + "-nodes -keyout " + serverKey + " -out " + d + "server.csr -subj /CN=127.0.0.1");
  // Clients connect to an IP address, so the certificate needs it as a subjectAltName. The
  // temporary stream closes at the end of the statement, before openssl reads the file.
  std::ofstream(d + "server.ext") << "subjectAltName=IP:127.0.0.1\n";
  Run("openssl x509 -req -in " + d + "server.csr -CA " + ca + " -CAkey " + d + "ca.key -CAcreateserial -out " + serverCert +
      " -days 2 -extfile " + d + "server.ext");
  // The client's key is encrypted: the key password must reach TLS.
  Run("openssl req" + ec + "-keyout " + clientKey + " -passout pass:" + kKeyPassword + " -out " + d +
      "client.csr -subj /CN=" + FakePixProvider::kClientId);
  Run("openssl x509 -req -in " + d + "client.csr -CA " + ca + " -CAkey " + d + "ca.key -CAcreateserial -out " + clientCert + " -days 2");
}

FakePixProvider::FakePixProvider(const Certificates& c) : server_(c.serverCert.c_str(), c.serverKey.c_str(), c.ca.c_str()) {
  if (!server_.is_valid()) throw std::runtime_error("SSL server not valid");
  AddRoutes();
  // Binding comes before the thread starts, so port_ is already set when listening begins. The
  // constructor then waits for the server to run, and a test can send its first request as soon as
  // it has the object.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::yield();
}

FakePixProvider::~FakePixProvider() {
  // listen_after_bind() returns only once the server is stopped, so joining first would wait
  // forever.
  server_.stop();
  thread_.join();
}

// Takes mutex_ itself, and the mutex is not recursive: call it before a handler takes the lock.
void FakePixProvider::Record(const httplib::Request& r) {
  std::lock_guard lock(mutex_);
  calls_.push_back({r.method, r.path, r.target, r.body, r.get_header_value("Authorization"), r.get_header_value("Content-Type")});
}

std::vector<RecordedCall> FakePixProvider::Calls() const {
  std::lock_guard lock(mutex_);
  // The copy is made under the lock, so a test can walk it while the server records more calls.
  return calls_;
}

std::vector<RecordedCall> FakePixProvider::ApiCalls() const {
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : Calls())
    if (c.path != "/token") out.push_back(c);
  return out;
}

void FakePixProvider::SetCharge(const std::string& txid, Json cob) {
  std::lock_guard lock(mutex_);
  charges_[txid] = std::move(cob);
}

void FakePixProvider::SetLocAnswer(int status, std::string body) {
  std::lock_guard lock(mutex_);
  // The status applies even with an empty body, which selects the normal location answer.
  locStatus_ = status;
  locBody_ = std::move(body);
}

void FakePixProvider::SetCobVRevisionAnswer(int status, std::string body) {
  std::lock_guard lock(mutex_);
  revisionStatus_ = status;
  revisionBody_ = std::move(body);
}

void FakePixProvider::AddRoutes() {
  using httplib::Request;
  using httplib::Response;
  // The handlers below capture the local values and helper lambdas by copy, because they run long
  // after this function has returned.
  const Json loc{{"id", 1234}, {"location", kLocation}, {"tipoCob", "cob"}, {"criacao", "2024-05-02T10:00:00Z"}};
  auto json = [](Response& res, int status, const Json& j) {
    res.status = status;
    res.set_content(j.dump(), "application/json");
  };
  auto problem = [json](Response& res, int status, const char* title) {
    json(res, status, Json{{"type", "https://pix.bcb.gov.br/api/v2/error/Erro"}, {"title", title}, {"status", status}});
  };
  server_.Post("/token", [=, this](const Request& r, Response& res) {
    Record(r);
    auto form = DecodeForm(r.body);
    const bool ok = r.get_header_value("Content-Type") == "application/x-www-form-urlencoded" &&
                    form["grant_type"] == "client_credentials" && form["client_id"] == kClientId && form["client_secret"] == kClientSecret;
    if (!ok) return problem(res, 401, "Credenciais inválidas");
    json(res, 200, Json{{"access_token", kToken}, {"token_type", "Bearer"}, {"expires_in", 300}});
  });
  // The API answers only with the token handed out above.
  auto api = [=, this](auto handler) {
    // Recording comes before the token check, so requests refused with 401 are listed too. Record
    // releases the mutex before the handler takes it.
    return [=, this](const Request& r, Response& res) {
      Record(r);
      if (r.get_header_value("Authorization") != std::string("Bearer ") + kToken) return problem(res, 401, "Não autorizado");
      handler(r, res);
    };
  };
  server_.Post("/loc", api([=, this](const Request&, Response& res) {
                 std::lock_guard lock(mutex_);
                 res.status = locStatus_;
                 res.set_content(locBody_.empty() ? loc.dump() : locBody_, "application/json");
               }));
  server_.Get(R"(/loc/(\d+))", api([=, this](const Request& r, Response& res) {
                Json l = loc;
                l["id"] = std::stoll(r.matches[1].str());
                std::lock_guard lock(mutex_);
                // With several charges the last txid in key order wins; with none the answer has
                // no txid.
                for (const auto& [txid, cob] : charges_) l["txid"] = txid;  // the location of the charge the PSP knows
                json(res, 200, l);
              }));
  server_.Get(R"(/cob/([^/]+))", api([=, this](const Request& r, Response& res) {
                std::lock_guard lock(mutex_);
                auto it = charges_.find(r.matches[1].str());
                if (it == charges_.end()) return problem(res, 404, "Cobrança não encontrada");
                json(res, 200, it->second);
              }));
  // Echoes the request with the provider's own members added. The new charge is not put in
  // charges_, so a later GET finds it only if the test calls SetCharge.
  auto created = [=](const Request& r, Response& res, const char* copyAndPaste) {
    Json cob = Json::parse(r.body);
    cob["txid"] = r.matches[1].str();
    cob["revisao"] = 0;
    cob["loc"] = loc;
    cob["location"] = kLocation;
    cob["status"] = "ATIVA";
    cob["pixCopiaECola"] = copyAndPaste;
    json(res, 201, cob);
  };
  // The spaces around the text let a test see that the client trims it; the empty text for /cobv
  // makes the client build the code from the location.
  server_.Put(R"(/cob/([^/]+))", api([=](const Request& r, Response& res) { created(r, res, "  00020101021226830014copia-e-cola  "); }));
  server_.Put(R"(/cobv/([^/]+))", api([=](const Request& r, Response& res) { created(r, res, ""); }));
  // A known charge still active is removed; any other is refused, as a provider does.
  server_.Patch(R"(/cob/([^/]+))", api([=, this](const Request& r, Response& res) {
                  std::lock_guard lock(mutex_);
                  auto it = charges_.find(r.matches[1].str());
                  // The end check must come first, since the second operand dereferences the
                  // iterator.
                  if (it == charges_.end() || it->second.value("status", "") != "ATIVA")
                    return problem(res, 400, "Cobrança não pode ser removida");
                  it->second["status"] = Json::parse(r.body).value("status", "");
                  json(res, 200, it->second);
                }));
  server_.Patch(R"(/cobv/([^/]+))", api([=, this](const Request& r, Response& res) {
                  std::lock_guard lock(mutex_);
                  res.status = revisionStatus_;
                  // Unlike /cob, this route does not look into charges_: the test decides the
                  // result through SetCobVRevisionAnswer.
                  Json cob{{"txid", r.matches[1].str()}, {"status", "REMOVIDA_PELO_USUARIO_RECEBEDOR"}};
                  res.set_content(revisionBody_.empty() ? cob.dump() : revisionBody_, "application/json");
                }));
  // Last: a request no route takes is counted too.
  auto unmatched = [=, this](const Request& r, Response& res) {
    Record(r);
    problem(res, 404, "Recurso inexistente");
  };
  server_.Get(".*", unmatched);
  server_.Post(".*", unmatched);
  server_.Put(".*", unmatched);
  server_.Patch(".*", unmatched);
}

}  // namespace pixtest
