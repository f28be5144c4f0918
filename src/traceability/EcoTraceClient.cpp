/*
 * Sends slaughter and weighing data to the ECOTRACE service and records the outcome of its
 * exchanges in the integration log. SetDatabase has to come first, since addresses, credentials
 * and log rows all depend on its connection. Most operations build a JSON body and hand it to
 * TrySend, which gets a token, sends, logs and repeats on failure; barcodes and the sequence query
 * run their own loops because they log in differently and use the answer. The steps pass data
 * through members such as endpoint_, method_, call_ and lastResponse_, so their order matters and
 * one client cannot run two operations at once. A lost database connection is passed on to the
 * caller and is not retried here.
 */
#include "traceability/EcoTraceClient.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/config/Settings.h"
#include "platform/db/Batch.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Row.h"
#include "platform/json/Json.h"
#include "platform/text/Text.h"
#include "traceability/IntegrationCredentials.h"
#include "traceability/JsonMaps.h"
#include "traceability/ResourceRegistry.h"
#include "traceability/UnicodeEscapes.h"

namespace traceability {
namespace {

// The fixed count of LoginLogged, RequestBarcodes and QuerySequence; TrySend goes by attempts_
// instead.
constexpr int kAttempts = 3;
const char* const kApiName = "ECOTRACE";
const char* const kSchedulePrefix =
    "Não foi possível fechar a Escala de Abate porque houve falha na comunicação! Por favor, contacte o Setor de TI!\r";

// Resource names of the operations (NOME_RECURSO).
const char* const kAtualizaPeso = "AtualizaPeso";
const char* const kAtualizaPesoResgate = "AtualizaPesoResgate";
const char* const kCancelaPeso = "CancelaPeso";
const char* const kCancelaPesoMorto = "CancelaPesoMorto";
const char* const kConsultaSequencial = "ConsultaSequencial";
const char* const kEnviaClassificacaoAbate = "EnviaClassificacaoAbate";
const char* const kEnviaCorrelacionamentoAbate = "EnviaCorrelacionamentoAbate";
const char* const kEscalaAbate = "EscalaAbate";
const char* const kSolicitaCodigoBarras = "SolicitaCodigoBarras";

// The error text of a failed exchange. curl's failures to reach the server are named as the
// service's original client named them ("Socket Error"), because the log wording depends on it.
std::string ErrorText(const http::Response& r) {
  if (r.outcome == http::Response::Outcome::HttpError) return "HTTP " + std::to_string(r.status);
  const bool noServer =
      r.refused || r.error.find("Connection timed out") != std::string::npos || r.error.find("Failed to connect") != std::string::npos;
  // The prefix is what ErrorDetail looks for: "Failed to connect" becomes "Socket Error - Failed
  // to connect", which ErrorDetail then replaces with its fixed text.
  return noServer ? "Socket Error - " + r.error : r.error;
}

std::string ErrorDetail(const std::string& error) {
  return text::ToUpper(error).find("SOCKET ERROR") != std::string::npos ? "Socket Error - Servidor não Localizado" : error;
}

// First of the members that is present, read back as text.
std::optional<std::string> FirstMember(const std::optional<json::Value>& object, std::initializer_list<const char*> names) {
  // The order of `names` is the order of preference. A body that was not a JSON object arrives
  // here as nullopt and yields nullopt, so callers can fall back to the raw text.
  if (!object) return std::nullopt;
  for (const char* name : names)
    if (auto value = json::MemberText(*object, name)) return value;
  return std::nullopt;
}

// A body that is not an object throws, but an object without "token" gives an empty string, which
// CancelDeadWeight tests for.
std::string Token(const std::string& body) {
  auto object = json::ParseObject(body);
  if (!object) throw std::runtime_error("Autenticação falhou: " + body);
  return json::MemberText(*object, "token").value_or("");
}

std::string LogTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y  %H:%M:%S", &t);
  return buf;
}

// "yyyy-mm-ddThh..." -> "dd/mm/yyyy".
std::string SlaughterDateText(const std::string& dtAbate) {
  std::string date = dtAbate.substr(0, dtAbate.find('T'));
  for (char& c : date)
    if (c == '-') c = '/';
  // Checked before the cuts below, which take the day at position 8, the month at 5 and the year
  // at 0. The result has the DD/MM/YYYY form that the insert in StoreBarcode gives to TO_DATE.
  if (date.size() < 10) throw std::runtime_error("Data de abate inválida no retorno: " + dtAbate);
  return date.substr(8, 2) + "/" + date.substr(5, 2) + "/" + date.substr(0, 4);
}

std::string RequiredMember(const json::Value& object, const char* name) {
  if (auto value = json::MemberText(object, name)) return *value;
  throw std::runtime_error(std::string("Membro \"") + name + "\" ausente no retorno do serviço");
}

std::string ConfiguredCaFile() {
  try {
    return config::Settings::Instance().Value("http/ca_file", "");
  } catch (const std::exception& e) {
    // Unreadable settings must not keep the client from being constructed, so the failure is only
    // logged and the CA file stays empty.
    qCWarning(lcTrace) << "settings not read:" << e.what();
    return {};
  }
}

// The "message" of a failed REST answer, or the fixed text when there is no content.
std::string RestMessage(const http::Response& r, const char* unknown) {
  return r.body.empty() ? unknown : FirstMember(json::ParseObject(r.body), {"message"}).value_or(r.body);
}

}  // namespace

EcoTraceClient::EcoTraceClient() : caFile_(ConfiguredCaFile()) {}

EcoTraceClient::~EcoTraceClient() = default;

// Only the address of the connection is kept, so it must outlive the client's use of it. Calling
// this again with the same connection and mode changes nothing and keeps the registry; a new mode
// alone rebuilds the registry but leaves the token.
void EcoTraceClient::SetDatabase(db::Connection& connection, DatabaseMode mode) {
  if (&connection == connection_ && mode == mode_ && registry_) return;
  // Must run before connection_ is overwritten, or the change could no longer be seen.
  if (&connection != connection_) ForgetToken();  // another database may name another account
  connection_ = &connection;
  mode_ = mode;
  registry_ = std::make_unique<ResourceRegistry>(connection, kApiName, apiId_);
}

ResourceRegistry& EcoTraceClient::Registry() {
  if (!registry_) throw std::runtime_error("Banco de dados da integração ECOTRACE não informado");
  return *registry_;
}

// Builds a new object on each call, so nothing read from the credentials is held by the client
// between logins. `apiId` selects the row: the ECOTRACE logins pass 0, the sequence service passes
// apiId_.
std::unique_ptr<IntegrationCredentials> EcoTraceClient::Credentials(int apiId) const {
  if (!connection_) throw db::Error("Banco de dados da integração não informado");
  return std::make_unique<IntegrationCredentials>(*connection_, loginCompany_, kApiName, apiId);
}

// Sends with whatever headers_ holds at that moment, so PrepareLogin or SendHttp must have set
// them just before. An HTTP error status is not turned into an exception here; the caller judges
// the response.
http::Response EcoTraceClient::Send(const std::string& method, const std::string& url, const std::string& body) const {
  http::Request req;
  req.method = method;
  req.url = url;
  req.headers = headers_;
  req.body = body;
  req.caFile = caFile_;
  req.connectTimeout = connectTimeout_;
  req.readTimeout = readTimeout_;
  http::Response res = http_.Send(req);
  // Never the body or the headers here: they carry passwords and tokens.
  qCDebug(lcTrace) << method.c_str() << url.c_str() << "->" << res.status << res.error.c_str() << res.seconds << "s";
  return res;
}

// Steps shared by both ECOTRACE logins: headers, method, credentials read again, body.
EcoTraceClient::LoginRequest EcoTraceClient::PrepareLogin() {
  // Replaces the whole list, so the token header of an earlier send does not go out with a login.
  headers_ = {{"Cache-Control", "no-cache"}, {"Content-Type", "application/json"}};
  method_ = "POST";
  const auto credentials = Credentials(0);  // always the row named ECOTRACE
  json::Writer body;
  body.BeginObject()
      .Key("cnpj")
      .String(credentials->Cnpj())
      .Key("email")
      .String(credentials->Email())
      .Key("password")
      .String(credentials->Password())
      .EndObject();
  return {credentials->BaseUrl() + "/Ecotrace/Autenticacao", body.Text()};
}

// Makes one attempt and throws on failure, leaving repetition and logging to the caller's loop.
// LoginLogged is the variant that does both itself. A successful answer with an empty body gives
// an empty token, not an exception.
std::string EcoTraceClient::Login() {
  const LoginRequest login = PrepareLogin();
  const http::Response r = Send("POST", login.url, login.body);
  if (r.Ok()) return r.body.empty() ? std::string() : Token(r.body);
  if (r.outcome == http::Response::Outcome::HttpError) {
    // The service's own words are preferred, "error" before "message"; the raw body is used only
    // when neither can be read.
    if (auto message = FirstMember(json::ParseObject(r.body), {"error", "message"})) throw std::runtime_error(*message);
    throw std::runtime_error("Autenticação falhou: " + r.body);
  }
  throw std::runtime_error("Autenticação falhou: " + ErrorDetail(ErrorText(r)));
}

// Reads the credentials once and sends the same request up to three times, writing a log row for
// each failure. When all fail it returns an empty string. A successful answer that is not a JSON
// object throws out of Token at once, without another attempt.
std::string EcoTraceClient::LoginLogged() {
  const LoginRequest login = PrepareLogin();
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    const http::Response r = Send("POST", login.url, login.body);
    if (r.Ok()) return r.body.empty() ? std::string() : Token(r.body);
    WriteLog("Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. ",
             "{\"msg\": \"" + ErrorDetail(ErrorText(r)) + "\", \"success\": false}");
  }
  return {};
}

http::Response EcoTraceClient::SendRest(http::Request req) const {
  req.caFile = caFile_;
  req.connectTimeout = connectTimeout_;
  req.readTimeout = readTimeout_;
  http::Response r = http_.Send(req);
  qCDebug(lcTrace) << req.method.c_str() << req.url.c_str() << "->" << r.status << r.error.c_str() << r.seconds << "s";
  // Status 0 means that no HTTP answer came. Any other status, errors included, goes back to the
  // caller, which builds its own message from it.
  if (r.status == 0) throw std::runtime_error(ErrorDetail(ErrorText(r)));
  return r;
}

// The sequence service has its own address, account and token, apart from the ECOTRACE login. Its
// token is returned and not stored in token_, so the two cannot be mixed up. Only status 200
// counts as success.
std::string EcoTraceClient::LoginSequenceService() {
  const auto credentials = Credentials(apiId_);
  json::Writer body;
  body.BeginObject().Key("email").String(credentials->Email()).Key("password").String(credentials->Password()).EndObject();
  http::Request req{.method = "POST", .url = credentials->BaseUrl() + "/auth/get-token", .headers = {{"Content-Type", "application/json"}}};
  req.body = body.Text();
  const http::Response r = SendRest(req);
  if (r.status == 200) return Token(r.body);
  throw std::runtime_error("Autenticação falhou. Código: " + std::to_string(r.status) +
                           " Mensagem: " + RestMessage(r, " Erro desconhecido"));
}

void EcoTraceClient::KeepToken(bool keep) {
  keepToken_ = keep;
  // Switching off takes effect at once: a token already held is dropped, not used for one more
  // send.
  if (!keep) ForgetToken();
}

// Overwrites the characters before releasing the string. Copies handed out by SessionToken belong
// to their callers and are not touched.
void EcoTraceClient::ForgetToken() {
  if (token_) std::fill(token_->begin(), token_->end(), '\0');
  token_.reset();
}

// Returns the kept token or logs in for a new one. `fresh` tells which: SendWithSessionToken needs
// it to decide whether a refusal may just mean an old token. The result is a copy, so it stays
// valid after ForgetToken.
std::string EcoTraceClient::SessionToken(bool& fresh) {
  fresh = !token_;
  if (token_) return *token_;
  std::string token = Login();
  if (keepToken_) token_ = token;
  return token;
}

// Gives a kept token that the service refuses one replacement within the same attempt, so expiry
// alone costs no attempt and writes no failure row. If the second send fails too, its exception
// goes to TrySend, which logs it.
void EcoTraceClient::SendWithSessionToken(const std::string& token, bool fresh, const std::string& body) {
  try {
    SendHttp(token, body);
  } catch (const std::runtime_error&) {
    // 401 is how the service refuses a token (expired, or handed out before it restarted).
    if (answerStatus_ != 401 || fresh) throw;  // a token just given and refused: a failure the attempt logs
    // Without this SessionToken would hand back the refused token.
    ForgetToken();
    SendHttp(SessionToken(fresh), body);
  }
}

// Returns true or throws; it has no false result. call_, method_ and endpoint_ must be set before,
// and endpoint_ is the complete address here, unlike in SendRestRequest. On failure lastResponse_
// keeps its earlier content.
bool EcoTraceClient::SendHttp(const std::string& token, const std::string& body) {
  headers_ = {{"Cache-Control", "no-cache"}, {"Content-type", "application/json"}, {"x-access-token", token}};
  // A GET carries the body as its query string, as it stands.
  const http::Response r = method_ == "GET" ? Send("GET", endpoint_ + "?" + body, {}) : Send(method_, endpoint_, body);
  // Stored before the outcome is judged, because after the throw it is the only way for
  // SendWithSessionToken to recognise a 401.
  answerStatus_ = r.status;
  if (r.Ok()) {
    lastResponse_ = r.body;
    return true;
  }
  std::string message = r.outcome == http::Response::Outcome::HttpError
                            ? FirstMember(json::ParseObject(r.body), {"error", "message", "code"}).value_or(r.body)
                            : ErrorDetail(ErrorText(r));
  // Only failures of the send itself get the prefix; a login failure is thrown before SendHttp is
  // reached.
  if (call_ == EcoTraceCall::SlaughterSchedule) message = kSchedulePrefix + message;
  throw std::runtime_error(message);
}

// Here endpoint_ is only the path, appended to the base address of the apiId_ credentials. The
// token travels as a Bearer header, not as x-access-token.
bool EcoTraceClient::SendRestRequest(const std::string& token, const std::string& method, const std::string& body) {
  const auto credentials = Credentials(apiId_);
  http::Request req{.method = method, .url = credentials->BaseUrl() + endpoint_, .headers = {{"Authorization", "Bearer " + token}}};
  if (method == "GET") {
    req.url += "?" + body;
  } else {
    req.headers.push_back({"Content-Type", "application/json"});
    req.body = body;
  }
  const http::Response r = SendRest(req);
  if (r.status != 200)
    throw std::runtime_error("O Serviço (" + endpoint_ + ") falhou. Código: " + std::to_string(r.status) +
                             " Mensagem: " + RestMessage(r, "Erro desconhecido"));
  lastResponse_ = r.body;
  return true;
}

std::string EcoTraceClient::FailureJson(const std::string& message) { return "{\"msg\":\"" + message + "\"," + "\"success\":false}"; }

// Logging must not undo or repeat the work it describes: an error while writing the row ends as a
// warning. Only a lost connection is passed on, since the caller's own database work is affected
// by it. A blank answer, or no connection, writes no row.
void EcoTraceClient::WriteLog(const std::string& request, const std::string& answer) {
  try {
    if (text::IsBlank(answer) || !connection_) return;
    db::Connection* connection = connection_;
    const bool session = mode_ == DatabaseMode::SessionDatabase;

    // The server takes UTF-8 only; an answer in another encoding is kept with its odd bytes marked.
    const std::string response = text::ValidUtf8(answer);
    // These starting values are the outcome for an answer that is not a JSON object: the whole
    // text is the message, the JSON column stays empty and the call counts as failed.
    std::string responseJson, message = response, success = "false";
    if (auto object = json::ParseObject(response)) {
      responseJson = response;
      // Without "msg" (nor "error" on the session's database) the whole answer is the message.
      message = (session ? FirstMember(object, {"msg", "error"}) : FirstMember(object, {"msg"})).value_or(response);
      success = json::MemberText(*object, "success").value_or("");
      // An answer without "success" is logged as a failure; with "success" present, only the text
      // "false" is.
      if (success.empty()) success = "false";
    }
    // The id comes from the registry's last lookup. That is why operations look up their resource
    // before doing anything that may write a log row, even where the address is not yet needed.
    const int id = registry_ ? registry_->LastResourceId() : 0;
    std::string identifier = identifier_;
    if (call_ == EcoTraceCall::Barcode) {
      identifier = barcodeSequence_ + barcodeBanda_ + barcodeLot_;
      // On success "msg" holds the barcode's data, which StoreBarcode parses, so a readable text
      // takes its place in the message column.
      if (success != "false") message = "Código Solicitado com Sucesso";
    }

    const std::string routine = db::CurrentDialect().Routine("orvex_mat", "pkg_integracao_log", "inserir_log_ecotrace");
    db::Query q(*connection, "SELECT /*ECOTRACELOG*/ " + routine +
                                 "(:id_integracao_recurso, :datahora, :identificador, :chave, :situacao, :json_envio, :json_retorno, "
                                 ":mensagem_retorno)");
    q.Bind("id_integracao_recurso", id).Bind("datahora", LogTime()).Bind("identificador", identifier).Bind("chave", id);
    q.Bind("situacao", success == "false" ? "Falha na Execução" : "Executada").Bind("json_envio", text::ValidUtf8(request));
    q.Bind("json_retorno", responseJson).Bind("mensagem_retorno", message);
    // With no transaction open there is nothing of the caller's to protect, so the statement runs
    // alone.
    if (connection->TransactionDepth() == 0) {
      q.Open();
      return;
    }
    // Inside the caller's transaction the row goes under a savepoint: a row the server refuses is
    // undone alone, and the caller's work (a delivery and its mark) goes on. One round trip.
    db::Batch batch(*connection);
    batch.Add("SAVEPOINT integracao_log", true);
    const size_t row = batch.Add(q);
    batch.Add("RELEASE SAVEPOINT integracao_log");
    batch.Run();
    // The batch reports the row's error instead of throwing it. The savepoint is then rolled back
    // and released by hand, which makes the caller's transaction usable again, and the rethrown
    // error ends as the warning below.
    if (std::exception_ptr failure = batch.Error(row)) {
      connection->ExecuteSimple("ROLLBACK TO SAVEPOINT integracao_log; RELEASE SAVEPOINT integracao_log");
      std::rethrow_exception(failure);
    }
  } catch (const db::ConnectionLost&) {
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcTrace) << "call log row lost:" << e.what();
  }
}

// The row written instead of a send when no request text could be made. `success` is the JSON
// text of the "success" member (one operation writes it as a string).
void EcoTraceClient::WriteJsonFailure(const std::string& name, const std::string& success) {
  WriteLog("Problema com a geração do JSON em " + name,
           "{\"msg\":\"Não foi possível gerar o JSON em " + name + ".\",\"success\":" + success + "}");
}

// Runs up to attempts_ rounds of token, address, send and log. Each failed round writes its own
// row, so three failures leave three rows, and lastFailure_ keeps the latest text. After the last
// failure the result is false, or the exception itself with `reraiseLastFailure`.
bool EcoTraceClient::TrySend(EcoTraceCall call, const char* resource, const std::string& body, bool reraiseLastFailure) {
  for (int attempt = 1; attempt <= attempts_; ++attempt) {
    // Cleared so that a failing login does not leave the status of an earlier exchange behind.
    answerStatus_ = 0;
    try {
      bool fresh = false;
      const std::string token = SessionToken(fresh);
      call_ = call;
      endpoint_ = Registry().Endpoint(resource);
      SendWithSessionToken(token, fresh, body);
      // Stands inside the try, yet a log row that cannot be written does not cause a second send:
      // WriteLog lets only ConnectionLost out, and that is passed on below.
      WriteLog(body, lastResponse_);
      return true;
    } catch (const db::ConnectionLost&) {
      throw;
    } catch (const std::exception& e) {
      // After a failure the next attempt starts with a login, as every attempt of a client that
      // keeps no token does.
      ForgetToken();
      lastFailure_ = e.what();
      WriteLog(body, FailureJson(lastFailure_));
      // Comes after WriteLog, so the last failure has its row before the caller sees the
      // exception.
      if (reraiseLastFailure && attempt == attempts_) throw;
    }
  }
  return false;
}

// The common path of operations that send one body. `name` appears only in log texts; `resource`
// selects the address. An exception from `body` reaches the caller unlogged, while an empty text,
// such as RecordToJson gives for a null dataset, is logged and nothing is sent.
bool EcoTraceClient::RunOperation(EcoTraceCall call, const char* resource, const std::string& name,
                                  const std::function<std::string()>& body) {
  // The address is not used here; the lookup gives WriteJsonFailure the right resource id.
  Registry().Endpoint(resource);
  const std::string text = body();
  if (text.empty()) {
    WriteJsonFailure(name);
    return false;
  }
  return TrySend(call, resource, text);
}

bool EcoTraceClient::SendWeight(const WeightMessage& message) {
  return RunOperation(EcoTraceCall::WeightUpdate, kAtualizaPeso, "AtualizaPesoEcotraceMETODO", [&] { return WeightUpdateJson(message); });
}

bool EcoTraceClient::SendResgateWeight(db::DataSet* dataSet) {
  return RunOperation(EcoTraceCall::ResgateWeight, kAtualizaPesoResgate, "AtualizaPesoResgateMETODO",
                      [&] { return RecordToJson(dataSet, kResgateWeightUpdateMap); });
}

bool EcoTraceClient::CancelWeight(const WeightMessage& message) {
  return RunOperation(EcoTraceCall::WeightCancel, kCancelaPeso, "CancelaPesoEcotraceMETODO", [&] { return WeightCancelJson(message); });
}

// Repeats only the login, through LoginLogged, and does not use a kept token. The cancel goes out
// once with an empty body, and if it fails the exception of SendHttp reaches the caller.
bool EcoTraceClient::CancelDeadWeight() {
  Registry().Endpoint(kCancelaPesoMorto);
  method_ = "POST";
  const std::string token = LoginLogged();
  if (!token.empty()) {
    call_ = EcoTraceCall::DeadWeightCancel;
    endpoint_ = Registry().Endpoint(kCancelaPesoMorto);
    SendHttp(token, {});
  } else {
    WriteLog("Problema com a geração do Token", lastResponse_);
  }
  return true;
}

// Sends one message per record from the cursor's current position to the end; it does not rewind,
// so the caller must place the cursor. The result is true when at least one record was accepted.
bool EcoTraceClient::SendSlaughterClassification(db::DataSet* dataSet) {
  Registry().Endpoint(kEnviaClassificacaoAbate);
  method_ = "POST";
  if (!dataSet) return false;
  bool result = false;
  for (; !dataSet->Eof(); dataSet->Next()) {
    const std::string body = RecordToJson(dataSet, kSlaughterClassificationMap);
    // TrySend stands on the left of || so that it runs for every record; the other way round, the
    // first success would stop the remaining sends.
    result = TrySend(EcoTraceCall::SlaughterClassification, kEnviaClassificacaoAbate, body) || result;
  }
  return result;
}

// Sends only the record at the cursor. Errors while preparing the body are logged and give false,
// but the last failure of the send is thrown, so the caller has to expect both.
bool EcoTraceClient::SendSlaughterCorrelation(db::DataSet* dataSet) {
  const std::string name = "EnviaCorrelacionamentoAbateMETODO";
  std::string body;
  try {
    Registry().Endpoint(kEnviaCorrelacionamentoAbate);
    method_ = "POST";
    body = RecordToJson(dataSet, kSlaughterCorrelationMap);
  } catch (const db::ConnectionLost&) {
    throw;
  } catch (const std::exception& e) {
    WriteLog("Problema com a geração do JSON em " + name, "{\"msg\":\"" + std::string(e.what()) + "\",\"success\":\"false\"}");
    return false;
  }
  if (body.empty()) {
    WriteJsonFailure(name, "\"false\"");
    return false;
  }
  return TrySend(EcoTraceCall::SlaughterCorrelation, kEnviaCorrelacionamentoAbate, body, true);
}

// Joins all records into one JSON array, so the schedule is accepted or refused as a single
// message. Both datasets are moved: the schedule from its first record to its end, and the
// invoices once through for each schedule record.
bool EcoTraceClient::SendSlaughterSchedule(db::DataSet* dataSet, db::DataSet* invoices) {
  Registry().Endpoint(kEscalaAbate);
  std::string records;
  bool any = false;
  if (dataSet) {
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
      if (!records.empty()) records += ",";
      // Read again for each record, so it picks up whatever the invoice dataset holds while the
      // cursor stands on that record.
      const std::string invoiceArray = DataSetToJsonArray(invoices, kScheduleInvoiceMap);
      records += RecordToJson(dataSet, kSlaughterScheduleMap, invoiceArray, true);
      any = true;
    }
  }
  records = text::Trim(records);
  if (!records.empty() && records.back() == ',') records.pop_back();
  // Without records nothing is sent; the log gets a row saying that no JSON could be made.
  if (!any) {
    WriteJsonFailure("EscalaAbateEcotraceMETODO");
    return false;
  }
  return TrySend(EcoTraceCall::SlaughterSchedule, kEscalaAbate, "[" + ReplaceUnicodeEscapes(records) + "]");
}

// Turns the JSON request into the query string of the GET and, on the way, sets the three texts
// from which WriteLog builds the identifier. Sequence 12, side 1 and lot 7 are logged as
// "Sequência: 12 Banda: 1 Lote: 7". A missing member, or a body that is not an object, gives the
// word "null".
std::string EcoTraceClient::BarcodeQuery(const std::string& body) {
  Registry().Endpoint(kSolicitaCodigoBarras);
  const json::Value object = json::ParseObject(body).value_or(json::Value::object());
  auto member = [&](const char* name) { return json::MemberText(object, name).value_or("null"); };
  barcodeSequence_ = "Sequência: " + member("in_nr_sequencial");
  barcodeLot_ = " Lote: " + member("in_nr_lote_abate");
  barcodeBanda_ = " Banda: " + member("in_nr_lado");
  return "in_dt_abate=" + member("in_dt_abate") + "&in_nr_sequencial=" + member("in_nr_sequencial") +
         "&in_nr_lote_abate=" + member("in_nr_lote_abate") + "&in_nr_lado=" + member("in_nr_lado");
}

// Stores the barcode against its weighing, on the session's database only; in another mode the
// answer is left unstored. Any missing required member throws before the insert runs, and
// RequestBarcodes then counts the attempt as failed.
void EcoTraceClient::StoreBarcode(const std::string& response, int64_t carcassWeighingId) {
  if (mode_ != DatabaseMode::SessionDatabase) return;
  const auto answer = json::ParseObject(response);
  if (!answer) throw std::runtime_error("Retorno do serviço não é um objeto JSON");
  // "msg" is read back as text and parsed a second time, since the barcode's data is an object of
  // its own inside the answer.
  const auto barcode = json::ParseObject(RequiredMember(*answer, "msg"));
  if (!barcode) throw std::runtime_error("Código de barras inválido no retorno do serviço");
  // Weights may come back in the quoted two-decimal text form; the quotes are stripped here.
  db::Query q(*connection_,
              "INSERT /*ECOTRACECODBARRAS*/ INTO ORVEX_PEC.CARCACA_PESAGEM_ECOTRACE (ID_CARCACA_PESAGEM, CODIGO_BARRA, DATA_ABATE,"
              " SEQUENCIAL, NUMERO_LOTE_ABATE, TIPO_SELO, PESO_VIVO, PESO_CARCACA, PESO_PAGADORIA, NUMERO_LADO)"
              " VALUES (:ID_CARCACA_PESAGEM, :CODIGO_BARRA, TO_DATE(:DATA_ABATE, 'DD/MM/YYYY'), CAST(:SEQUENCIAL AS INTEGER),"
              " :NUMERO_LOTE_ABATE, :TIPO_SELO, CAST(TRIM(BOTH '\"' FROM :PESO_VIVO) AS NUMERIC),"
              " CAST(TRIM(BOTH '\"' FROM :PESO_CARCACA) AS NUMERIC), CAST(TRIM(BOTH '\"' FROM :PESO_PAGADORIA) AS NUMERIC),"
              " CAST(:NUMERO_LADO AS INTEGER))");
  q.Bind("ID_CARCACA_PESAGEM", carcassWeighingId).Bind("CODIGO_BARRA", RequiredMember(*barcode, "cod_barra"));
  q.Bind("DATA_ABATE", SlaughterDateText(RequiredMember(*barcode, "dt_abate")));
  q.Bind("SEQUENCIAL", RequiredMember(*barcode, "nr_sequencial"));
  q.Bind("NUMERO_LOTE_ABATE", RequiredMember(*barcode, "nr_lote_abate")).Bind("TIPO_SELO", RequiredMember(*barcode, "tipo_selo"));
  // The carcass weight is the one member that may be missing; it is then stored as 0.
  q.Bind("PESO_VIVO", RequiredMember(*barcode, "pesoVivo")).Bind("PESO_CARCACA", json::MemberText(*barcode, "pesoCarcaca").value_or("0"));
  q.Bind("PESO_PAGADORIA", RequiredMember(*barcode, "pesoPagadoria")).Bind("NUMERO_LADO", RequiredMember(*barcode, "nr_lado"));
  q.ExecSQL();
}

// Asks for a barcode for every record from the first, with up to three attempts each. A record
// whose attempts all fail does not stop the following ones, and the result is true when at least
// one barcode was obtained. An error outside the attempts, such as while building the body, ends
// the whole run.
bool EcoTraceClient::RequestBarcodes(db::DataSet* dataSet) {
  bool result = false;
  if (!dataSet) return false;
  for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
    try {
      const std::string body = RecordToJson(dataSet, kBarcodeRequestMap);
      const db::Row request = db::RowSet::View(*dataSet)[static_cast<size_t>(dataSet->RecNo())];
      for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        std::string reply;
        try {
          const std::string token = Login();
          // Must follow Login, which sets method_ to POST; set earlier, the request would go out
          // as a POST.
          method_ = "GET";
          std::string query = BarcodeQuery(body);
          call_ = EcoTraceCall::Barcode;
          endpoint_ = Registry().Endpoint(kSolicitaCodigoBarras);
          SendHttp(token, query);
          reply = lastResponse_;
          // Part of the attempt: if the answer cannot be stored, the service is asked again.
          StoreBarcode(reply, request.Get<int64_t>("ID_CARCACA_PESAGEM"));
          query = BarcodeQuery(body);
          WriteLog(query, lastResponse_);
          result = true;
          break;
        } catch (const db::ConnectionLost&) {
          throw;
        } catch (const std::exception& e) {
          // An empty reply means the attempt failed before an answer came, so the query is logged.
          // Otherwise the row shows the answer that could not be processed.
          if (reply.empty()) reply = BarcodeQuery(body);
          WriteLog(reply, FailureJson(e.what()));
        }
      }
    } catch (const db::ConnectionLost&) {
      throw;
    } catch (const std::exception& e) {
      WriteLog("Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". ", FailureJson(e.what()));
      break;
    }
  }
  return result;
}

// Logs in to the sequence service anew for each attempt. `response` is emptied first and filled
// only on success, so after false it holds nothing from an earlier query. Each attempt leaves a
// log row with the query text.
bool EcoTraceClient::QuerySequence(const db::DateTime& slaughterDate, const std::string& sequence, int banda, std::string& response) {
  Registry().Endpoint(kConsultaSequencial);
  response.clear();
  const std::string query =
      "sequenceNr=" + sequence + "&sideNr=" + std::to_string(banda) + "&slaughterDt=" + db::FormatDate(slaughterDate.date);
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    try {
      const std::string token = LoginSequenceService();
      call_ = EcoTraceCall::SequenceQuery;
      endpoint_ = Registry().Endpoint(kConsultaSequencial);
      SendRestRequest(token, "GET", query);
      WriteLog(query, lastResponse_);
      response = lastResponse_;
      return true;
    } catch (const db::ConnectionLost&) {
      // A lost connection ends the query at once; further attempts would need the same connection
      // for credentials and log rows.
      throw;
    } catch (const std::exception& e) {
      WriteLog(query, FailureJson(e.what()));
    }
  }
  return false;
}

}  // namespace traceability
