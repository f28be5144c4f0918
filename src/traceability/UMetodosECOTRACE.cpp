/*
 * Sends slaughter records to the ECOTRACE service and logs how the exchanges went. An operation
 * looks up its endpoint, turns dataset rows into JSON and usually hands the text to TentaEnviar,
 * which logs in, sends and logs up to three times. The steps share fields: FMetodo, FServico and
 * FIntegracao steer ExecutaHTTP, FMSGRetorno carries the answer, and the id of the last lookup
 * goes into the log row. SetDataBaseNameLog or SetSQLConexao must supply a database first, or
 * RecursoAPI throws. The sequence query alone uses the bearer-token path through ExecutaREST.
 */
#include "traceability/UMetodosECOTRACE.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/config/Settings.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/json/Json.h"
#include "traceability/FMXUtils.h"
#include "traceability/UFMXAutenticacao.h"
#include "traceability/UFMXRecursosAPI.h"
#include "traceability/UMapeamentoDadosParaJSON.h"

namespace {

// Attempts follow each other at once; the loops do not wait in between.
constexpr int kTentativas = 3;
const char* const kNomeAPI = "ECOTRACE";
const char* const kPrefixoEscala =
    "Não foi possível fechar a Escala de Abate porque houve falha na comunicação! Por favor, contacte o Setor de TI!\r";

std::string Maiusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The error text of a failed exchange. curl's failures to reach the server are named as the
// service's original client named them ("Socket Error"), because the log wording depends on it.
std::string TextoErro(const http::Response& r) {
  // An answer with an error status is reduced to its number, as in "HTTP 500"; callers that want
  // the service's own message read the body themselves.
  if (r.outcome == http::Response::Outcome::HttpError) return "HTTP " + std::to_string(r.status);
  const bool semServidor =
      r.refused || r.error.find("Connection timed out") != std::string::npos || r.error.find("Failed to connect") != std::string::npos;
  return semServidor ? "Socket Error - " + r.error : r.error;
}

// Recognises the prefix that TextoErro adds, so a refused or timed-out connection ends as one
// fixed text. Other errors pass through unchanged.
std::string DetalheErro(const std::string& texto) {
  return Maiusculas(texto).find("SOCKET ERROR") != std::string::npos ? "Socket Error - Servidor não Localizado" : texto;
}

// First of the members that is present, read back as text.
std::optional<std::string> PrimeiroMembro(const std::optional<json::Value>& objeto, std::initializer_list<const char*> nomes) {
  if (!objeto) return std::nullopt;
  for (const char* nome : nomes)
    if (auto texto = json::MemberText(*objeto, nome)) return texto;
  return std::nullopt;
}

// A body that is not a JSON object throws, but an object without "token" gives an empty string, so
// callers cannot take a normal return as proof of a token.
std::string Token(const std::string& corpo) {
  auto objeto = json::ParseObject(corpo);
  if (!objeto) throw std::runtime_error("Autenticação falhou: " + corpo);
  return json::MemberText(*objeto, "token").value_or("");
}

std::string DataHoraLog() {
  const std::time_t agora = std::time(nullptr);
  std::tm t{};
  // The _r form fills the local variable instead of a buffer shared with other threads.
  localtime_r(&agora, &t);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y  %H:%M:%S", &t);
  return buf;
}

// "yyyy-mm-ddThh..." -> "dd/mm/yyyy".
std::string ConverteDataAbate(const std::string& dtAbate) {
  std::string data = dtAbate.substr(0, dtAbate.find('T'));
  for (char& c : data)
    if (c == '-') c = '/';
  // The cuts below reach up to the tenth character, so a shorter date is refused with its original
  // text. "2024-03-05T00:00" is first cut to "2024/03/05" and then rearranged to "05/03/2024".
  if (data.size() < 10) throw std::runtime_error("Data de abate inválida no retorno: " + dtAbate);
  return data.substr(8, 2) + "/" + data.substr(5, 2) + "/" + data.substr(0, 4);
}

// For members the caller cannot do without: absence throws and names the member, instead of giving
// a default.
std::string Membro(const json::Value& objeto, const char* nome) {
  if (auto texto = json::MemberText(objeto, nome)) return *texto;
  throw std::runtime_error(std::string("Membro \"") + nome + "\" ausente no retorno do serviço");
}

// Runs while the constructor initialises its fields, so an exception let out here would prevent
// the object from being created. Unreadable settings are logged and give an empty path.
std::string CaFileDasConfiguracoes() {
  try {
    return config::Settings::Instance().Value("http/ca_file", "");
  } catch (const std::exception& e) {
    qCWarning(lcTrace) << "settings not read:" << e.what();
    return {};
  }
}

}  // namespace

TFMXEcoTrace::TFMXEcoTrace(const std::string&, int) : FCaFile(CaFileDasConfiguracoes()) {}

TFMXEcoTrace::~TFMXEcoTrace() = default;

void TFMXEcoTrace::SetDataBaseNameLog(const std::string& v) {
  if (v == FDataBaseNameLog) return;
  FDataBaseNameLog = v;
  // The old registry object may hold a query on the former connection, so it is replaced. It takes
  // FIdApiIntegracao as it is now; a later change of that field does not reach it.
  FRecursoAPI = std::make_unique<TFMXRecursosAPI>(v, kNomeAPI, FIdApiIntegracao);
  FSQLConnection = nullptr;
  FIsDBX = false;
}

void TFMXEcoTrace::SetSQLConexao(db::Connection* v) {
  if (v == FSQLConnection) return;
  // The name has to be cleared, because NovaAutenticacao and GravaLogIntegracao prefer it to the
  // connection object whenever it is not empty.
  FDataBaseNameLog.clear();
  FSQLConnection = v;
  FIsDBX = true;
  FRecursoAPI = std::make_unique<TFMXRecursosAPI>(v, kNomeAPI, FIdApiIntegracao);
}

TFMXRecursosAPI& TFMXEcoTrace::RecursoAPI() {
  if (!FRecursoAPI) throw std::runtime_error("Banco de dados da integração ECOTRACE não informado");
  return *FRecursoAPI;
}

// Reads the credentials from the database on each call, so a changed password is used from the
// next login on.
std::unique_ptr<TFMXAutenticacao> TFMXEcoTrace::NovaAutenticacao(int AIDAPI) const {
  if (!FDataBaseNameLog.empty()) return std::make_unique<TFMXAutenticacao>(FDataBaseNameLog, FCodigoEmpresaAutenticacao, kNomeAPI, AIDAPI);
  return std::make_unique<TFMXAutenticacao>(FSQLConnection, FCodigoEmpresaAutenticacao, kNomeAPI, AIDAPI);
}

http::Response TFMXEcoTrace::Envia(const std::string& AMetodo, const std::string& AUrl, const std::string& ACorpo) const {
  http::Request req;
  req.method = AMetodo;
  req.url = AUrl;
  // Takes the headers as they were last set, so MontaLogin or ExecutaHTTP must fill FCabecalhos
  // just before the call.
  req.headers = FCabecalhos;
  req.body = ACorpo;
  req.caFile = FCaFile;
  http::Response res = FRestClient.Send(req);
  // Never the body or the headers here: they carry passwords and tokens.
  qCDebug(lcTrace) << AMetodo.c_str() << AUrl.c_str() << "->" << res.status << res.error.c_str() << res.seconds << "s";
  return res;
}

// Steps shared by both ECOTRACE logins: headers, method, credentials read again, body.
TFMXEcoTrace::PedidoLogin TFMXEcoTrace::MontaLogin() {
  FCabecalhos = {{"Cache-Control", "no-cache"}, {"Content-Type", "application/json"}};
  // TentaEnviar relies on this side effect: it sets no method itself, so what follows the login
  // goes out as POST. An operation that needs another method must set it after logging in.
  FMetodo = "POST";
  const auto aut = NovaAutenticacao(0);  // always the row named ECOTRACE
  json::Writer corpo;
  corpo.BeginObject().Key("cnpj").String(aut->CNPJ()).Key("email").String(aut->EMAIL()).Key("password").String(aut->SENHA()).EndObject();
  return {aut->BASEURL() + "/Ecotrace/Autenticacao", corpo.Text()};
}

// Makes a single attempt and throws when it fails, leaving repetition to the caller's loop. A
// successful answer with an empty body gives an empty token.
std::string TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO() {
  const PedidoLogin pedido = MontaLogin();
  const http::Response r = Envia("POST", pedido.url, pedido.corpo);
  if (r.Ok()) return r.body.empty() ? std::string() : Token(r.body);
  if (r.outcome == http::Response::Outcome::HttpError) {
    // The service's own text goes out alone, with "error" preferred to "message"; only without
    // either is the whole body quoted behind a prefix.
    if (auto msg = PrimeiroMembro(json::ParseObject(r.body), {"error", "message"})) throw std::runtime_error(*msg);
    throw std::runtime_error("Autenticação falhou: " + r.body);
  }
  throw std::runtime_error("Autenticação falhou: " + DetalheErro(TextoErro(r)));
}

// Unlike the throwing login, this one repeats the request itself, logs each failed attempt and
// returns an empty string after the third. A successful answer whose body is not a JSON object
// still throws, through Token, and ends the loop.
std::string TFMXEcoTrace::AutenticacaoEcoTraceMETODO() {
  const PedidoLogin pedido = MontaLogin();
  for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
    const http::Response r = Envia("POST", pedido.url, pedido.corpo);
    if (r.Ok()) return r.body.empty() ? std::string() : Token(r.body);
    GravaLogIntegracao("Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. ",
                       "{\"msg\": \"" + DetalheErro(TextoErro(r)) + "\", \"success\": false}");
  }
  return {};
}

http::Response TFMXEcoTrace::EnviaREST(http::Request req) const {
  req.caFile = FCaFile;
  http::Response r = FRestClient.Send(req);
  qCDebug(lcTrace) << req.method.c_str() << req.url.c_str() << "->" << r.status << r.error.c_str() << r.seconds << "s";
  // Status 0 means that no HTTP answer came, which becomes an exception here. Other statuses,
  // errors included, go back to the caller to judge.
  if (r.status == 0) throw std::runtime_error(DetalheErro(TextoErro(r)));
  return r;
}

// The "message" of a failed REST answer, or the fixed text when there is no content.
static std::string MensagemREST(const http::Response& r, const char* desconhecido) {
  // A body without "message", or one that is not a JSON object, is quoted whole.
  return r.body.empty() ? desconhecido : PrimeiroMembro(json::ParseObject(r.body), {"message"}).value_or(r.body);
}

std::string TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO_IA() {
  // Uses the registry row of FIdApiIntegracao, where MontaLogin passes 0; an id of 0 falls back to
  // the search by name. This login sends no CNPJ, and only status 200 counts as success.
  const auto aut = NovaAutenticacao(FIdApiIntegracao);
  json::Writer corpo;
  corpo.BeginObject().Key("email").String(aut->EMAIL()).Key("password").String(aut->SENHA()).EndObject();
  http::Request req{.method = "POST", .url = aut->BASEURL() + "/auth/get-token", .headers = {{"Content-Type", "application/json"}}};
  req.body = corpo.Text();
  const http::Response r = EnviaREST(req);
  if (r.status == 200) return Token(r.body);
  throw std::runtime_error("Autenticação falhou. Código: " + std::to_string(r.status) +
                           " Mensagem: " + MensagemREST(r, " Erro desconhecido"));
}

// Failure is reported by exception, never by returning false. On success the answer is left in
// FMSGRetorno, where the callers pick it up. The login headers are replaced here by a set that
// carries the token.
bool TFMXEcoTrace::ExecutaHTTP(const std::string& AToken, const std::string& ACorpo) {
  FCabecalhos = {{"Cache-Control", "no-cache"}, {"Content-type", "application/json"}, {"x-access-token", AToken}};
  // A GET carries the body as its query string, as it stands.
  const http::Response r = FMetodo == "GET" ? Envia("GET", FServico + "?" + ACorpo, {}) : Envia(FMetodo, FServico, ACorpo);
  if (r.Ok()) {
    FMSGRetorno = r.body;
    return true;
  }
  std::string mensagem = r.outcome == http::Response::Outcome::HttpError
                             ? PrimeiroMembro(json::ParseObject(r.body), {"error", "message", "code"}).value_or(r.body)
                             : DetalheErro(TextoErro(r));
  // Depends on FIntegracao having been set before the call; the prefix goes only to errors of the
  // slaughter scale.
  if (FIntegracao == TIntegracao::tiEscalaAbate) mensagem = kPrefixoEscala + mensagem;
  throw std::runtime_error(mensagem);
}

bool TFMXEcoTrace::ExecutaREST(const std::string& AToken, const std::string& AMetodo, const std::string& ACorpo) {
  const auto aut = NovaAutenticacao(FIdApiIntegracao);
  // FServico is added to the base URL here, so it must be a path, while ExecutaHTTP uses it as the
  // whole URL.
  http::Request req{.method = AMetodo, .url = aut->BASEURL() + FServico, .headers = {{"Authorization", "Bearer " + AToken}}};
  if (AMetodo == "GET") {
    req.url += "?" + ACorpo;
  } else {
    req.headers.push_back({"Content-Type", "application/json"});
    req.body = ACorpo;
  }
  const http::Response r = EnviaREST(req);
  if (r.status != 200)
    throw std::runtime_error("O Serviço (" + FServico + ") falhou. Código: " + std::to_string(r.status) +
                             " Mensagem: " + MensagemREST(r, "Erro desconhecido"));
  FMSGRetorno = r.body;
  return true;
}

// Has the members GravaLogIntegracao looks for: "msg" becomes the stored message and "success"
// marks the row as failed.
std::string TFMXEcoTrace::MontaJSONFalha(const std::string& AMensagem) { return "{\"msg\":\"" + AMensagem + "\"," + "\"success\":false}"; }

// Exceptions end inside this method. TentaEnviar calls it right after a successful send and within
// the same try, so an exception let out here would make it send the record again.
void TFMXEcoTrace::GravaLogIntegracao(const std::string& AEnvio, const std::string& ARetorno) {
  try {
    // A blank answer leaves no row, whether the call succeeded or not.
    if (TrimTexto(ARetorno).empty()) return;
    db::Connection* conexao = nullptr;
    const bool nomeado = !FDataBaseNameLog.empty();
    if (nomeado)
      conexao = &ConexaoDoModo(FDataBaseNameLog, nullptr);
    else if (FIsDBX && FSQLConnection)
      conexao = FSQLConnection;
    else
      return;

    // These values stand when the answer is not a JSON object: the text is stored as the message,
    // json_retorno stays empty and the row counts as failed.
    std::string jsonRetorno, mensagem = ARetorno, sucesso = "false";
    if (auto objeto = json::ParseObject(ARetorno)) {
      jsonRetorno = ARetorno;
      // Without "msg" (nor "error" on the named database) the whole answer is the message.
      mensagem = (nomeado ? PrimeiroMembro(objeto, {"msg", "error"}) : PrimeiroMembro(objeto, {"msg"})).value_or(ARetorno);
      // Read as text, so the string "false" is treated like the literal. A missing or empty member
      // also counts as failure, and only the exact text "false" gives a failed row.
      sucesso = json::MemberText(*objeto, "success").value_or("");
      if (sucesso.empty()) sucesso = "false";
    }
    // Belongs to the most recent lookup, so an operation must look up its resource before it logs;
    // 0 stands for no registry object or a lookup that found nothing.
    const int id = FRecursoAPI ? FRecursoAPI->ULTIMOIDINTEGRACAO() : 0;
    std::string identificador = FIdentificador;
    if (FIntegracao == TIntegracao::tiCodigoDeBarra) {
      // Joins the parts stored by MontaParametrosCodigoBarras, for example "Sequência: 12 Banda: 1
      // Lote: 7".
      identificador = FSeqCodBarras + FBandaCodBarras + FLoteCodBarras;
      if (sucesso != "false") mensagem = "Código Solicitado com Sucesso";
    }

    const std::string rotina = db::CurrentDialect().Routine("orvex_mat", "pkg_integracao_log", "inserir_log_ecotrace");
    db::Query q(*conexao, "SELECT /*ECOTRACELOG*/ " + rotina +
                              "(:id_integracao_recurso, :datahora, :identificador, :chave, :situacao, :json_envio, :json_retorno, "
                              ":mensagem_retorno)");
    q.Bind("id_integracao_recurso", id).Bind("datahora", DataHoraLog()).Bind("identificador", identificador).Bind("chave", id);
    q.Bind("situacao", sucesso == "false" ? "Falha na Execução" : "Executada").Bind("json_envio", AEnvio);
    q.Bind("json_retorno", jsonRetorno).Bind("mensagem_retorno", mensagem);
    q.Open();
  } catch (const std::exception& e) {
    qCWarning(lcTrace) << "call log row lost:" << e.what();
  }
}

// The row written instead of a send when no request text could be made. `ASuccess` is the
// JSON text of the "success" member (one operation writes it as a string).
void TFMXEcoTrace::GravaFalhaGeracaoJSON(const std::string& ANome, const std::string& ASuccess) {
  GravaLogIntegracao("Problema com a geração do JSON em " + ANome,
                     "{\"msg\":\"Não foi possível gerar o JSON em " + ANome + ".\",\"success\":" + ASuccess + "}");
}

// An attempt covers the whole path of login, lookup, send and log, so each one uses a fresh token.
// Failed attempts are logged one by one. After the third the result is false, or the exception
// goes on to the caller when ARelancaUltimaFalha is set.
bool TFMXEcoTrace::TentaEnviar(TIntegracao AIntegracao, Recurso ARecurso, const std::string& ACorpo, bool ARelancaUltimaFalha) {
  for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
    try {
      const std::string token = AutenticacaoExceptionEcoTraceMETODO();
      // Set before the send because ExecutaHTTP chooses its error prefix by it and the log chooses
      // how to identify the row.
      FIntegracao = AIntegracao;
      SetServico((RecursoAPI().*ARecurso)());
      ExecutaHTTP(token, ACorpo);
      GravaLogIntegracao(ACorpo, FMSGRetorno);
      return true;
    } catch (const std::exception& e) {
      GravaLogIntegracao(ACorpo, MontaJSONFalha(e.what()));
      if (ARelancaUltimaFalha && tentativa == kTentativas) throw;
    }
  }
  return false;
}

// The first lookup is made for its effects, as its result is dropped: an unregistered resource
// throws before any login, and the id is in place should the row about the missing JSON be
// written.
bool TFMXEcoTrace::ExecutaOperacao(TIntegracao AIntegracao, Recurso ARecurso, const std::string& ANome, db::DataSet* ADataSet,
                                   const TListaDadosParaJSON& AMapa) {
  (RecursoAPI().*ARecurso)();
  const std::string corpo = RegistroParaJSON(ADataSet, AMapa);
  // Empty text means there was no dataset. Only the current record is converted, so the caller
  // decides the row by placing the cursor.
  if (corpo.empty()) {
    GravaFalhaGeracaoJSON(ANome);
    return false;
  }
  return TentaEnviar(AIntegracao, ARecurso, corpo);
}

bool TFMXEcoTrace::AtualizaPesoEcotraceMETODO(db::DataSet* ADataSet) {
  return ExecutaOperacao(TIntegracao::tiAtualizaPeso, &TFMXRecursosAPI::AtualizaPeso, "AtualizaPesoEcotraceMETODO", ADataSet,
                         MapaAtualizaPeso);
}

bool TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO(db::DataSet* ADataSet) {
  return ExecutaOperacao(TIntegracao::tiPesoResgate, &TFMXRecursosAPI::AtualizaPesoResgate, "AtualizaPesoResgateMETODO", ADataSet,
                         MapaAtualizaPesoResgate);
}

bool TFMXEcoTrace::CancelaPesoEcotraceMETODO(db::DataSet* ADataSet) {
  // The operation converts just the current record, so this makes the last row the one that is
  // cancelled.
  if (ADataSet) ADataSet->Last();
  return ExecutaOperacao(TIntegracao::tiCancelaPeso, &TFMXRecursosAPI::CancelaPeso, "CancelaPesoEcotraceMETODO", ADataSet, MapaCancelaPeso);
}

// Needs no dataset and sends an empty body. The login repeats itself, but the send is made once,
// and its failure reaches the caller as an exception.
bool TFMXEcoTrace::CancelaPesoMortoEcotraceMETODO() {
  RecursoAPI().CancelaPesoMorto();
  FMetodo = "POST";
  const std::string token = AutenticacaoEcoTraceMETODO();
  if (!token.empty()) {
    FIntegracao = TIntegracao::tiCancelaPesoMorto;
    SetServico(RecursoAPI().CancelaPesoMorto());
    ExecutaHTTP(token, {});
  } else {
    GravaLogIntegracao("Problema com a geração do Token", FMSGRetorno);
  }
  return true;
}

bool TFMXEcoTrace::EnviaClassificaoAbateEcotraceMETODO(db::DataSet* ADataSet) {
  RecursoAPI().EnviaClassificacaoAbate();
  FMetodo = "POST";
  if (!ADataSet) return false;
  bool resultado = false;
  // Starts at the current row, without First, so rows before the cursor are not sent.
  for (; !ADataSet->Eof(); ADataSet->Next()) {
    const std::string corpo = RegistroParaJSON(ADataSet, MapaClassificacaoAbate);
    // The call stands left of the || so that it runs for each row; the other way round, the first
    // success would stop later rows from being sent. The result is true once one row got through,
    // and a failed row does not hold back the next.
    resultado = TentaEnviar(TIntegracao::tiClassificacaoAbate, &TFMXRecursosAPI::EnviaClassificacaoAbate, corpo) || resultado;
  }
  return resultado;
}

bool TFMXEcoTrace::EnviaCorrelacionamentoAbateEcotraceMETODO(db::DataSet* ADataSet) {
  const std::string nome = "EnviaCorrelacionamentoAbateMETODO";
  std::string corpo;
  try {
    RecursoAPI().EnviaCorrelacionamentoAbate();
    FMetodo = "POST";
    corpo = RegistroParaJSON(ADataSet, MapaCorrelacionamentoAbate);
  } catch (const std::exception& e) {
    // A failed lookup or conversion is logged and gives false, while failures of the send itself
    // are treated differently below.
    GravaLogIntegracao("Problema com a geração do JSON em " + nome, "{\"msg\":\"" + std::string(e.what()) + "\",\"success\":\"false\"}");
    return false;
  }
  if (corpo.empty()) {
    GravaFalhaGeracaoJSON(nome, "\"false\"");
    return false;
  }
  // The last argument makes the third failed attempt throw to the caller instead of returning
  // false.
  return TentaEnviar(TIntegracao::tiCorrelacionamento, &TFMXRecursosAPI::EnviaCorrelacionamentoAbate, corpo, true);
}

bool TFMXEcoTrace::EscalaAbateEcotraceMETODO(db::DataSet* ADataSet, db::DataSet* ANotaFiscalDS) {
  RecursoAPI().EscalaAbate();
  std::string texto;
  bool algum = false;
  if (ADataSet) {
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
      if (!texto.empty()) texto += ",";
      // Converted anew for each scale row; DataSetParaJSONArray begins with First, so the end
      // position left by the previous turn does not matter.
      const std::string notas = DataSetParaJSONArray(ANotaFiscalDS, MapaNotaFiscalEscala);
      texto += RegistroParaJSON(ADataSet, MapaEscalaAbate, notas, true);
      algum = true;
    }
  }
  texto = TrimTexto(texto);
  if (!texto.empty() && texto.back() == ',') texto.pop_back();
  // A missing dataset and one without rows are treated alike: the failure is logged and no empty
  // array is sent.
  if (!algum) {
    GravaFalhaGeracaoJSON("EscalaAbateEcotraceMETODO");
    return false;
  }
  // The rows were joined as bare objects, so two rows become "[{...},{...}]" and travel in one
  // request.
  return TentaEnviar(TIntegracao::tiEscalaAbate, &TFMXRecursosAPI::EscalaAbate, "[" + TFMXUtils::ReplaceHexToString(texto) + "]");
}

// Turns the JSON body back into a query string, writing "null" for a missing member. It also
// stores the three labels that identify the log row and repeats the lookup, so the log has the
// right resource id.
std::string TFMXEcoTrace::MontaParametrosCodigoBarras(const std::string& ACorpo) {
  RecursoAPI().SolicitaCodigoBarras();
  const json::Value corpo = json::ParseObject(ACorpo).value_or(json::Value::object());
  auto texto = [&](const char* nome) { return json::MemberText(corpo, nome).value_or("null"); };
  FSeqCodBarras = "Sequência: " + texto("in_nr_sequencial");
  FLoteCodBarras = " Lote: " + texto("in_nr_lote_abate");
  FBandaCodBarras = " Banda: " + texto("in_nr_lado");
  return "in_dt_abate=" + texto("in_dt_abate") + "&in_nr_sequencial=" + texto("in_nr_sequencial") +
         "&in_nr_lote_abate=" + texto("in_nr_lote_abate") + "&in_nr_lado=" + texto("in_nr_lado");
}

void TFMXEcoTrace::GravaCodigoBarras(const std::string& ARetorno, int64_t AIdCarcacaPesagem) {
  // The barcode is stored only when the database is known by name; with a connection object the
  // method returns without inserting.
  if (FDataBaseNameLog.empty()) return;
  const auto resposta = json::ParseObject(ARetorno);
  if (!resposta) throw std::runtime_error("Retorno do serviço não é um objeto JSON");
  // The barcode data is a JSON object carried in the text of "msg", hence the second parse.
  const auto codigo = json::ParseObject(Membro(*resposta, "msg"));
  if (!codigo) throw std::runtime_error("Código de barras inválido no retorno do serviço");
  // Weights may come back in the quoted two-decimal text form; the quotes are stripped here.
  db::Query q(ConexaoDoModo(FDataBaseNameLog, nullptr),
              "INSERT /*ECOTRACECODBARRAS*/ INTO ORVEX_PEC.CARCACA_PESAGEM_ECOTRACE (ID_CARCACA_PESAGEM, CODIGO_BARRA, DATA_ABATE,"
              " SEQUENCIAL, NUMERO_LOTE_ABATE, TIPO_SELO, PESO_VIVO, PESO_CARCACA, PESO_PAGADORIA, NUMERO_LADO)"
              " VALUES (:ID_CARCACA_PESAGEM, :CODIGO_BARRA, TO_DATE(:DATA_ABATE, 'DD/MM/YYYY'), CAST(:SEQUENCIAL AS INTEGER),"
              " :NUMERO_LOTE_ABATE, :TIPO_SELO, CAST(TRIM(BOTH '\"' FROM :PESO_VIVO) AS NUMERIC),"
              " CAST(TRIM(BOTH '\"' FROM :PESO_CARCACA) AS NUMERIC), CAST(TRIM(BOTH '\"' FROM :PESO_PAGADORIA) AS NUMERIC),"
              " CAST(:NUMERO_LADO AS INTEGER))");
  q.Bind("ID_CARCACA_PESAGEM", AIdCarcacaPesagem).Bind("CODIGO_BARRA", Membro(*codigo, "cod_barra"));
  // Rearranged to day/month/year to match the TO_DATE mask of the statement.
  q.Bind("DATA_ABATE", ConverteDataAbate(Membro(*codigo, "dt_abate"))).Bind("SEQUENCIAL", Membro(*codigo, "nr_sequencial"));
  q.Bind("NUMERO_LOTE_ABATE", Membro(*codigo, "nr_lote_abate")).Bind("TIPO_SELO", Membro(*codigo, "tipo_selo"));
  // The carcass weight alone may be missing and then counts as 0. The other members throw when
  // absent, before ExecSQL, so no partial row is written.
  q.Bind("PESO_VIVO", Membro(*codigo, "pesoVivo")).Bind("PESO_CARCACA", json::MemberText(*codigo, "pesoCarcaca").value_or("0"));
  q.Bind("PESO_PAGADORIA", Membro(*codigo, "pesoPagadoria")).Bind("NUMERO_LADO", Membro(*codigo, "nr_lado"));
  q.ExecSQL();
}

// Gives each row up to three attempts, and a row that fails them all does not stop the next one.
// The result is true when at least one barcode was obtained and GravaCodigoBarras did not throw.
bool TFMXEcoTrace::SolicitaCodigoBarrasEcotraceMETODO(db::DataSet* ADataSet) {
  bool resultado = false;
  if (!ADataSet) return false;
  for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
    try {
      const std::string corpo = RegistroParaJSON(ADataSet, MapaCodigoBarras);
      for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
        // Declared outside the try so that the handler can log the service's answer when the
        // failure came after it, as when the barcode cannot be stored. If it is still empty, the
        // query is logged instead.
        std::string resposta;
        try {
          const std::string token = AutenticacaoExceptionEcoTraceMETODO();
          // Must follow the login, which leaves FMetodo at POST.
          FMetodo = "GET";
          std::string consulta = MontaParametrosCodigoBarras(corpo);
          FIntegracao = TIntegracao::tiCodigoDeBarra;
          SetServico(RecursoAPI().SolicitaCodigoBarras());
          ExecutaHTTP(token, consulta);
          resposta = FMSGRetorno;
          GravaCodigoBarras(resposta, ADataSet->FieldByName("ID_CARCACA_PESAGEM").AsInteger());
          consulta = MontaParametrosCodigoBarras(corpo);
          GravaLogIntegracao(consulta, FMSGRetorno);
          resultado = true;
          break;
        } catch (const std::exception& e) {
          if (resposta.empty()) resposta = MontaParametrosCodigoBarras(corpo);
          GravaLogIntegracao(resposta, MontaJSONFalha(e.what()));
        }
      }
    } catch (const std::exception& e) {
      // Reached when the row could not be converted or the inner handler itself threw. The break
      // leaves the row loop, so the remaining rows are not requested.
      GravaLogIntegracao("Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". ", MontaJSONFalha(e.what()));
      break;
    }
  }
  return resultado;
}

bool TFMXEcoTrace::ConsultaSequencialMETODO_IA(const db::DateTime& ADataAbate, const std::string& ASequencia, int ABanda,
                                               std::string& ARetorno) {
  // Made outside the try, so an unregistered resource throws to the caller at once instead of
  // using up the attempts.
  RecursoAPI().ConsultaSequencialIA();
  ARetorno.clear();
  const std::string consulta =
      "sequenceNr=" + ASequencia + "&sideNr=" + std::to_string(ABanda) + "&slaughterDt=" + db::FormatDate(ADataAbate.date);
  for (int tentativa = 1; tentativa <= kTentativas; ++tentativa) {
    try {
      const std::string token = AutenticacaoExceptionEcoTraceMETODO_IA();
      FIntegracao = TIntegracao::tiConsultaSequencialIA;
      SetServico(RecursoAPI().ConsultaSequencialIA());
      ExecutaREST(token, "GET", consulta);
      GravaLogIntegracao(consulta, FMSGRetorno);
      // Filled only on success; after three failures it is still empty from the clear above, and
      // the result is false.
      ARetorno = FMSGRetorno;
      return true;
    } catch (const std::exception& e) {
      GravaLogIntegracao(consulta, MontaJSONFalha(e.what()));
    }
  }
  return false;
}
