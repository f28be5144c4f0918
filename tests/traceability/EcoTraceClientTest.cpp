// The traceability client against the loopback service simulator and the real database.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "EcoTraceSim.h"
#include "platform/db/Query.h"
#include "platform/json/Json.h"
#include "support/PgTestDb.h"
#include "traceability/EcoTraceClient.h"
#include "traceability/IntegrationCredentials.h"
#include "traceability/ResourceRegistry.h"

namespace traceability {
namespace {

using db::FieldKind;
using Clock = std::chrono::steady_clock;

// The CNPJ here is bare digits, while SetUp() stores the company's as 12.345.678/0001-95; the
// login matches only if the client strips the punctuation.
const ecotracesim::Credenciais kCred{"12345678000195", "abate@frigorifico.com.br", "s3nha-de-teste"};

// One row of the call log as the tests compare it. retornoNulo is kept apart from retorno because
// a reply that is not a JSON object is stored as SQL NULL, which the text alone would not show.
struct Linha {
  std::string situacao, envio, retorno, mensagem, identificador;
  int64_t recurso = 0;
  bool retornoNulo = false;
};

// A port that was free a moment ago: nothing listens there.
int PortaFechada() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is zero, so the system picks a free one and getsockname reads it back.
  // The socket never listens and is closed before returning, so a connection to that port is
  // refused at once instead of timing out.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Starts each test from emptied tables, a fresh simulator, one company, one API row and nine
// resources. A test calls the client, then compares two records of the call: what the simulator
// received, and the rows the client wrote to integracao_log.
class EcoTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& pg = testsupport::PgTestDb::Instance();
    pg.Truncate();
    conn_ = pg.Connect("DBEcotrace");
    sim_.Start();
    Exec("INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (1, 'Frigorífico Boa Vista', '12.345.678/0001-95')");
    // The values go in by position, with no column list, so a change to the table's column order
    // must be followed here and in Recurso().
    db::Query(*conn_, "INSERT INTO orvex_mat.integracao_api VALUES (10, 'Ecotrace', :u, :s, :url)")
        .Bind("u", kCred.email)
        .Bind("s", kCred.password)
        .Bind("url", sim_.BaseUrl())
        .ExecSQL();
    // The eight names of the loop take ids 100 to 107 and ConsultaSequencial takes 108. The eight
    // have full addresses; the last has just a path, which the client must join to the service's
    // address.
    int id = 100;
    for (const char* nome : {"AtualizaPeso", "AtualizaPesoResgate", "CancelaPeso", "CancelaPesoMorto", "EnviaClassificacaoAbate",
                             "EnviaCorrelacionamentoAbate", "EscalaAbate", "SolicitaCodigoBarras"})
      Recurso(id++, nome, sim_.BaseUrl() + "/Ecotrace/" + nome);
    Recurso(id, "ConsultaSequencial", "/ia/consulta-sequencial");
    cliente_.SetLoginCompany(1);
    // The mode changes how a reply without "msg" is logged: here "error" becomes the message,
    // while CallerConnection logs the whole reply. LogRowRules checks both.
    cliente_.SetDatabase(*conn_, DatabaseMode::SessionDatabase);
  }
  void TearDown() override { sim_.Stop(); }

  void Exec(const std::string& sql) { db::Query(*conn_, sql).ExecSQL(); }
  void Recurso(int id, const std::string& nome, const std::string& endpoint, int api = 10) {
    db::Query(*conn_, "INSERT INTO orvex_mat.integracao_recurso VALUES (:id, :api, :nome, :ep)")
        .Bind("id", id)
        .Bind("api", api)
        .Bind("nome", nome)
        .Bind("ep", endpoint)
        .ExecSQL();
  }
  // Looks up by name alone, so it suits tests where the name exists under one API; a second API
  // with the same resource makes the answer ambiguous.
  int64_t IdRecurso(const std::string& nome) {
    db::Query q(*conn_, "SELECT id_integracao_recurso FROM orvex_mat.integracao_recurso WHERE nome_recurso = :n");
    q.Bind("n", nome).Open();
    return q.FieldByName("id_integracao_recurso").AsInteger();
  }
  // Reads the log in the order written, and checks on the way what holds for every row: chave
  // repeats the resource id, and the time is set. Tests that call it get these checks without
  // asking.
  std::vector<Linha> Log() {
    db::Query q(*conn_,
                "SELECT situacao, json_envio, json_retorno, mensagem_retorno, identificador, id_integracao_recurso, chave, datahora"
                " FROM orvex_mat.integracao_log ORDER BY id_integracao_log");
    q.Open();
    std::vector<Linha> linhas;
    for (; !q.Eof(); q.Next()) {
      EXPECT_EQ(q.FieldByName("chave").AsInteger(), q.FieldByName("id_integracao_recurso").AsInteger());
      EXPECT_FALSE(q.FieldByName("datahora").IsNull());
      linhas.push_back({q.FieldByName("situacao").AsString(), q.FieldByName("json_envio").AsString(),
                        q.FieldByName("json_retorno").AsString(), q.FieldByName("mensagem_retorno").AsString(),
                        q.FieldByName("identificador").AsString(), q.FieldByName("id_integracao_recurso").AsInteger(),
                        q.FieldByName("json_retorno").IsNull()});
    }
    return linhas;
  }
  // What the simulator received, less the two login paths: one for the weight service, one for the
  // consultation. Tests use it to count sends apart from logins.
  std::vector<ecotracesim::Recebido> Operacoes() {
    std::vector<ecotracesim::Recebido> r;
    for (auto& x : sim_.Received())
      if (x.path != "/Ecotrace/Autenticacao" && x.path != "/auth/get-token") r.push_back(x);
    return r;
  }
  // Moves both the API row and the resources, as a login and a send take their addresses from
  // different tables. The replacement finds just addresses that still begin with the simulator's,
  // so a second call would change the API row but not the resources.
  void ApontaApiPara(const std::string& url) {
    db::Query(*conn_, "UPDATE orvex_mat.integracao_api SET url = :url").Bind("url", url).ExecSQL();
    db::Query(*conn_, "UPDATE orvex_mat.integracao_recurso SET stored_procedure = replace(stored_procedure, :de, :para)")
        .Bind("de", sim_.BaseUrl())
        .Bind("para", url)
        .ExecSQL();
  }

  // The lot is derived from the sequence: Pesagem(37, 2, 132.75) is lot 4512-37, side 2, sequence
  // 37, on 2 May 2024, weighing 132.75.
  static WeightMessage Pesagem(int seq, int banda, double peso) { return {"4512-" + std::to_string(seq), banda, seq, {2024, 5, 2}, peso}; }

  static db::DataSet PedidoCodigoBarras() {
    db::DataSet ds({{"ID_CARCACA_PESAGEM", FieldKind::Integer},
                    {"dt_abate", FieldKind::Date},
                    {"nr_sequencial", FieldKind::Integer},
                    {"nr_lote_abate", FieldKind::String},
                    {"nr_lado", FieldKind::Integer}});
    ds.Append();
    ds.SetField("ID_CARCACA_PESAGEM", 5001);
    ds.SetField("dt_abate", db::Date{2024, 5, 2});
    ds.SetField("nr_sequencial", 37);
    ds.SetField("nr_lote_abate", "4512-1");
    ds.SetField("nr_lado", 2);
    return ds;
  }

  // Members are destroyed in reverse order, so the client goes first, then the connection it was
  // given, then the simulator.
  ecotracesim::EcoTraceSim sim_{kCred};
  std::unique_ptr<db::Connection> conn_;
  EcoTraceClient cliente_;
};

// The body expected for Pesagem(37, 2, 132.75). The weight is quoted with two decimals, and the
// lot is absent: the cancellation sends it, this message does not.
const char* kCorpoPeso = R"({"in_dt_abate":"2024-05-02","in_nr_sequencial":37,"in_nr_banda":2,"in_peso":"132.75"})";

TEST_F(EcoTrace, WeightUpdateSendsTheExactBodyAndLogsOneRow) {
  const WeightMessage mensagem = Pesagem(37, 2, 132.75);
  cliente_.SetIdentifier("Lote 4512-37 - Banda B - Sequência 37");
  EXPECT_TRUE(cliente_.SendWeight(mensagem));

  const auto recebidos = sim_.Received();
  // One login and one send. The token from the first must come back in the x-access-token header
  // of the second.
  ASSERT_EQ(recebidos.size(), 2u);
  EXPECT_EQ(recebidos[0].path, "/Ecotrace/Autenticacao");
  EXPECT_EQ(recebidos[0].body, R"({"cnpj":"12345678000195","email":"abate@frigorifico.com.br","password":"s3nha-de-teste"})");
  EXPECT_EQ(recebidos[1].method, "POST");
  EXPECT_EQ(recebidos[1].path, "/Ecotrace/AtualizaPeso");
  EXPECT_EQ(recebidos[1].body, kCorpoPeso);
  EXPECT_EQ(recebidos[1].headers.at("x-access-token"), sim_.Token());
  EXPECT_EQ(recebidos[1].headers.at("content-type"), "application/json");

  const auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].situacao, "Executada");
  EXPECT_EQ(log[0].envio, kCorpoPeso);
  // The reply is logged as received, with its spaces after the colons; a parsed and rewritten text
  // would lose them.
  EXPECT_EQ(log[0].retorno, R"({"msg": "Registro recebido com sucesso", "success": true})");
  EXPECT_EQ(log[0].mensagem, "Registro recebido com sucesso");
  EXPECT_EQ(log[0].identificador, "Lote 4512-37 - Banda B - Sequência 37");
  EXPECT_EQ(log[0].recurso, IdRecurso("AtualizaPeso"));
  EXPECT_EQ(cliente_.LastResponse(), log[0].retorno);
}

// Three attempts unless told otherwise; a caller that spaces its attempts itself makes one a call.
TEST_F(EcoTrace, FailedAttemptsLogOneRowEachAndReturnFalse) {
  const WeightMessage mensagem = Pesagem(37, 2, 132.75);
  // Three comes first because it tests the default: SetAttempts() is not called for it, and once
  // set to 1 the count would stay on this client.
  for (const int tentativas : {3, 1}) {
    SCOPED_TRACE(tentativas);
    Exec("DELETE FROM orvex_mat.integracao_log");
    sim_.ClearReceived();
    if (tentativas != 3) cliente_.SetAttempts(tentativas);
    // No path is given, so the logins fail, and 1000 is far more than the attempts can use up.
    sim_.FailNext(1000, 500, R"({"error":"Serviço indisponível"})");
    bool resultado = true;
    // Starts as true so that the false checked below must come from the call.
    EXPECT_NO_THROW(resultado = cliente_.SendWeight(mensagem));
    EXPECT_FALSE(resultado);
    EXPECT_EQ(sim_.ReceivedCount(), static_cast<size_t>(tentativas)) << "one login an attempt, each refused";
    EXPECT_TRUE(Operacoes().empty()) << "every login failed";
    EXPECT_EQ(cliente_.LastFailure(), "Serviço indisponível");
    const auto log = Log();
    ASSERT_EQ(log.size(), static_cast<size_t>(tentativas));
    for (const auto& l : log) {
      EXPECT_EQ(l.situacao, "Falha na Execução");
      EXPECT_EQ(l.envio, kCorpoPeso);
      // The service answered with "error", yet the log has "msg" and "success":false: on a failure
      // the client stores a reply of its own making, with the service's wording in it.
      EXPECT_EQ(l.retorno, R"({"msg":"Serviço indisponível","success":false})");
      EXPECT_EQ(l.mensagem, "Serviço indisponível");
    }
  }
}

TEST_F(EcoTrace, FailedSendIsRetriedWithANewLogin) {
  const WeightMessage mensagem = Pesagem(37, 2, 132.75);
  sim_.FailNext(1, 400, R"({"code":"E42"})", "/Ecotrace/AtualizaPeso");
  EXPECT_TRUE(cliente_.SendWeight(mensagem));
  // Login, refused send, new login, accepted send: a failed attempt is repeated as a whole, not
  // just its second half.
  EXPECT_EQ(sim_.ReceivedCount(), 4u);
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  // The reply has neither "msg" nor "error", so its "code" serves as the message.
  EXPECT_EQ(log[0].mensagem, "E42");
  EXPECT_EQ(log[0].situacao, "Falha na Execução");
  EXPECT_EQ(log[1].situacao, "Executada");
}

// A client that keeps its token (the outbox's sender) logs in once for many messages, on one kept
// connection; a token the service refuses costs one login and the same message once more, and
// the call log still has one row per attempt. A client that keeps none logs in before each one.
TEST_F(EcoTrace, AKeptTokenIsUsedUntilTheServiceRefusesIt) {
  const std::string refused = R"({"error":"Token inválido ou expirado"})";
  struct Caso {
    const char* nome;
    bool keep;
    std::function<void(int message)> before;  // what happens at the service before message n (0, 1, 2)
    size_t logins;
    std::vector<std::string> situacoes;  // the call log's rows
  };
  // The login counts follow from the three messages. Expiry before message 1: login and send, then
  // a refused send, login and send again, then a send on the new token, so two logins. No row is
  // written for the refusal of a kept token, as the message is repeated within the same attempt.
  const Caso casos[] = {
      {"kept across messages", true, [](int) {}, 1, {"Executada", "Executada", "Executada"}},
      {"not kept: a login before each message", false, [](int) {}, 3, {"Executada", "Executada", "Executada"}},
      {"expired between messages: a login and the message again",
       true,
       [&](int n) {
         // Before message 1 the client already holds a token from message 0, so this one expires
         // while kept.
         if (n == 1) sim_.ExpireToken();
       },
       2,
       {"Executada", "Executada", "Executada"}},
      {"expired twice in a row",
       true,
       [&](int n) {
         if (n > 0) sim_.ExpireToken();
       },
       3,
       {"Executada", "Executada", "Executada"}},
      // A token the login has just given and the service refuses is the attempt's failure, as it
      // always was: its row, then an attempt with a new login.
      {"a new token refused",
       true,
       [&](int n) {
         if (n == 0) sim_.FailNext(1, 401, refused, "/Ecotrace/AtualizaPeso");
       },
       2,
       {"Falha na Execução", "Executada", "Executada", "Executada"}},
      {"a kept token refused and the new one too",
       true,
       [&](int n) {
         // Two refusals: the first meets the kept token and costs a login, the second meets the
         // new token and ends the attempt with a failure row. The next attempt logs in again and
         // succeeds, which makes three logins and four rows.
         if (n == 1) sim_.FailNext(2, 401, refused, "/Ecotrace/AtualizaPeso");
       },
       3,
       {"Executada", "Falha na Execução", "Executada", "Executada"}},
      // Any other failure: the next attempt logs in first, as without a kept token.
      {"a failure that is not the token's",
       true,
       [&](int n) {
         // The token was still good, but a failed attempt drops it all the same: hence two logins,
         // and a failure row between the successes.
         if (n == 1) sim_.FailNext(1, 503, R"({"error":"Serviço indisponível"})", "/Ecotrace/AtualizaPeso");
       },
       2,
       {"Executada", "Falha na Execução", "Executada", "Executada"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("TRUNCATE orvex_mat.integracao_log");
    sim_.ClearReceived();
    // The simulator counts connections since it started, so the case is judged by the difference.
    const size_t conexoes = sim_.Connections();
    std::vector<std::string> aceitos;  // weights the service answered 200, in order
    sim_.SetAnswered([&](const ecotracesim::Recebido& r, int status, const std::string&) {
      if (status == 200 && r.path == "/Ecotrace/AtualizaPeso") aceitos.push_back(r.body);
    });
    // A new client for each case, so none starts with a token or a connection left by the case
    // before.
    EcoTraceClient cliente;
    cliente.SetLoginCompany(1);
    cliente.SetDatabase(*conn_, DatabaseMode::CallerConnection);
    cliente.KeepToken(c.keep);
    std::vector<std::string> esperados;
    for (int n = 0; n < 3; ++n) {
      c.before(n);
      // Sequences 40, 41 and 42, sides 1, 2 and 1, weights 150 to 152: the three bodies differ, so
      // a lost, repeated or swapped message shows in the comparison with esperados.
      const WeightMessage mensagem = Pesagem(40 + n, 1 + n % 2, 150.0 + n);
      EXPECT_TRUE(cliente.SendWeight(mensagem)) << n;
      esperados.push_back(WeightUpdateJson(mensagem));
    }
    // The callback holds a reference to aceitos, which ends with this turn of the loop; it must be
    // taken off before then.
    sim_.SetAnswered(nullptr);
    size_t logins = 0;
    for (const auto& r : sim_.Received()) logins += r.path == "/Ecotrace/Autenticacao" ? 1 : 0;
    EXPECT_EQ(logins, c.logins);
    EXPECT_EQ(aceitos, esperados) << "each message taken once, in order";
    // The last send must carry the token now in force, whichever login gave it.
    EXPECT_EQ(Operacoes().back().headers.at("x-access-token"), sim_.Token());
    EXPECT_EQ(sim_.Connections() - conexoes, 1u) << "one connection kept for every request";
    std::vector<std::string> situacoes;
    for (const Linha& l : Log()) situacoes.push_back(l.situacao);
    EXPECT_EQ(situacoes, c.situacoes);
  }
}

// A resource that is not set up is a configuration error, so SendWeight() raises it to the caller
// instead of returning false. It is found before the login: no request is received and no row is
// logged.
TEST_F(EcoTrace, MissingOrBlankResourceRaisesBeforeAnythingIsSent) {
  const WeightMessage mensagem = Pesagem(37, 2, 132.75);
  Exec("DELETE FROM orvex_mat.integracao_recurso WHERE nome_recurso = 'AtualizaPeso'");
  try {
    cliente_.SendWeight(mensagem);
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "AtualizaPeso , Recurso não encontrado/não cadastrado");
  }
  EXPECT_EQ(sim_.ReceivedCount(), 0u);
  EXPECT_TRUE(Log().empty());

  ResourceRegistry registro(*conn_, "ECOTRACE", 0);
  EXPECT_THROW(registro.Endpoint("AtualizaPeso"), std::runtime_error);
  // No row was found, so there is no id to report.
  EXPECT_EQ(registro.LastResourceId(), 0);
  Exec("UPDATE orvex_mat.integracao_recurso SET stored_procedure = '   ' WHERE nome_recurso = 'CancelaPeso'");
  // The row exists but its address is blank. The call throws as for a missing row, yet
  // LastResourceId() now names the row, since it was found before its address was checked.
  EXPECT_THROW(registro.Endpoint("CancelaPeso"), std::runtime_error);
  EXPECT_EQ(registro.LastResourceId(), IdRecurso("CancelaPeso"));
  // The path comes back as stored; the registry does not put the service's address before it.
  EXPECT_EQ(registro.Endpoint("ConsultaSequencial"), "/ia/consulta-sequencial");
  EXPECT_EQ(registro.LastResourceId(), IdRecurso("ConsultaSequencial"));
}

// With id 0 the API is found by name, without regard to case, as the row says "Ecotrace". Any
// other id decides by itself: 11 leads to the other API although the name passed is still
// ECOTRACE.
TEST_F(EcoTrace, RegistryChoosesTheApiByNameOrById) {
  Exec("INSERT INTO orvex_mat.integracao_api VALUES (11, 'O''Brien API', 'x', 'y', 'http://outra:1')");
  // The same resource name under a second API, so the address returned shows which API was chosen.
  Recurso(200, "AtualizaPeso", "http://outra:1/peso", 11);
  EXPECT_EQ(ResourceRegistry(*conn_, "ECOTRACE", 0).Endpoint("AtualizaPeso"), sim_.BaseUrl() + "/Ecotrace/AtualizaPeso");
  EXPECT_EQ(ResourceRegistry(*conn_, "ECOTRACE", 11).Endpoint("AtualizaPeso"), "http://outra:1/peso");
  EXPECT_EQ(ResourceRegistry(*conn_, "O'Brien API", 0).Endpoint("AtualizaPeso"), "http://outra:1/peso") << "the name is a quoted literal";
  // The quotes are part of the name being compared, so no API matches and the lookup fails as for
  // an unknown name.
  EXPECT_THROW(ResourceRegistry(*conn_, "x' OR ''='", 0).Endpoint("AtualizaPeso"), std::runtime_error);

  IntegrationCredentials aut(*conn_, 1, "ECOTRACE", 0);
  EXPECT_EQ(aut.Cnpj(), "12345678000195");
  EXPECT_EQ(aut.Email(), kCred.email);
  EXPECT_EQ(aut.Host(), "127.0.0.1");
  EXPECT_EQ(IntegrationCredentials(*conn_, 1, "ECOTRACE", 11).Host(), "outra");
  EXPECT_EQ(IntegrationCredentials(*conn_, 99, "ECOTRACE", 0).Cnpj(), "") << "no company row";
  // One space counts as no address. The constructor itself throws, so an object without a usable
  // URL does not come to exist.
  Exec("UPDATE orvex_mat.integracao_api SET url = ' ' WHERE id_integracao_api = 10");
  try {
    IntegrationCredentials(*conn_, 1, "ECOTRACE", 0);
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Atenção! URL não informada na API ECOTRACE");
  }
}

// The weight of zero passed here must not reach the body, and the lot must: the service gets date,
// sequence, side and "4512-37", with no in_peso member.
TEST_F(EcoTrace, CancellationSendsTheMessageWithoutItsWeight) {
  EXPECT_TRUE(cliente_.CancelWeight(Pesagem(37, 1, 0)));
  const auto ops = Operacoes();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].path, "/Ecotrace/CancelaPeso");
  EXPECT_EQ(ops[0].body, R"({"in_dt_abate":"2024-05-02","in_nr_sequencial":37,"in_nr_banda":1,"in_nr_lote_abate":"4512-37"})");
}

// Each record is a request of its own with its own attempts. A record that fails three times does
// not stop the ones after it, and the call still returns true.
TEST_F(EcoTrace, ClassificationSendsFromTheCurrentRecordToTheEnd) {
  db::DataSet ds({{"nr_sequencial", FieldKind::Integer}, {"peso", FieldKind::Float}});
  for (int seq = 1; seq <= 4; ++seq) {
    ds.Append();
    ds.SetField("nr_sequencial", seq);
    ds.SetField("peso", 100.0 + seq);
  }
  // Positions count from zero, so 2 is the record with sequence 3; sequences 1 and 2 are not sent.
  // Three refused sends of 3 and one accepted send of 4 give the list 3, 3, 3, 4 and four log
  // rows.
  ds.SetRecNo(2);
  sim_.FailNext(3, 503, "indisponível", "/Ecotrace/EnviaClassificacaoAbate");  // record 3 fails thrice
  EXPECT_TRUE(cliente_.SendSlaughterClassification(&ds));
  EXPECT_TRUE(ds.Eof());
  std::vector<std::string> sequencias;
  for (const auto& op : Operacoes()) sequencias.push_back(json::MemberText(*json::Parse(op.body), "in_nr_sequencial").value());
  EXPECT_EQ(sequencias, (std::vector<std::string>{"3", "3", "3", "4"}));
  const auto log = Log();
  ASSERT_EQ(log.size(), 4u);
  // The refusal was plain text, not JSON, so the text itself is the message.
  EXPECT_EQ(log[0].mensagem, "indisponível");
  EXPECT_EQ(log[3].situacao, "Executada");
}

// Two schedule records travel in one request, as an array. Both items must have the two invoices,
// so the invoices have to be read again from the start for the second record.
TEST_F(EcoTrace, ScheduleSendsOneArrayWithInvoicesAndNoEscapes) {
  db::DataSet escala(
      {{"NUMERO_ORDEM_PRODUCAO", FieldKind::String}, {"PROPRIEDADE_RURAL", FieldKind::String}, {"QUANTIDADE", FieldKind::Integer}});
  for (const char* op : {"OP 1", "OP 2"}) {
    escala.Append();
    escala.SetField("NUMERO_ORDEM_PRODUCAO", op);
    escala.SetField("PROPRIEDADE_RURAL", "Fazenda São João: lote <1/2>");
    escala.SetField("QUANTIDADE", 18);
  }
  db::DataSet notas(
      {{"CHAVE_ACESSO", FieldKind::String}, {"NUMERO_NOTA_FISCAL_PRODUTOR", FieldKind::String}, {"SERIE", FieldKind::String}});
  for (const char* n : {"101", "102"}) {
    notas.Append();
    notas.SetField("NUMERO_NOTA_FISCAL_PRODUTOR", n);
    notas.SetField("SERIE", "1");
  }
  EXPECT_TRUE(cliente_.SendSlaughterSchedule(&escala, &notas));
  const auto ops = Operacoes();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].body.find("\\u"), std::string::npos) << ops[0].body;
  const auto corpo = json::Parse(ops[0].body);
  ASSERT_TRUE(corpo && corpo->is_array()) << ops[0].body;
  ASSERT_EQ(corpo->size(), 2u);
  for (const auto& item : *corpo) {
    EXPECT_EQ(item["faz_nome"], "Fazenda São João: lote <1/2>");
    ASSERT_EQ(item["notas_fiscais"].size(), 2u);
    EXPECT_EQ(item["notas_fiscais"][1]["numero"], "102");
  }
  EXPECT_EQ((*corpo)[1]["nr_op"], "OP 2");
  EXPECT_TRUE(escala.Eof());
  EXPECT_TRUE(notas.Eof());
}

// With no data there is no JSON to send: the call returns false without a login and writes one row
// that names the operation. An empty schedule counts as no data, like a missing dataset.
TEST_F(EcoTrace, EmptyScheduleOrMissingDataSetWritesTheGenerationFailureRow) {
  db::DataSet vazia({{"NUMERO_ORDEM_PRODUCAO", FieldKind::String}});
  EXPECT_FALSE(cliente_.SendSlaughterSchedule(&vazia, nullptr));
  EXPECT_FALSE(cliente_.SendResgateWeight(nullptr));
  EXPECT_FALSE(cliente_.SendSlaughterCorrelation(nullptr));
  EXPECT_EQ(sim_.ReceivedCount(), 0u);
  const auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].envio, "Problema com a geração do JSON em EscalaAbateEcotraceMETODO");
  EXPECT_EQ(log[0].mensagem, "Não foi possível gerar o JSON em EscalaAbateEcotraceMETODO.");
  EXPECT_EQ(log[1].envio, "Problema com a geração do JSON em AtualizaPesoResgateMETODO");
  // Here "success" is the quoted text "false", unlike the bare false in the row of a failed send;
  // the comparison is exact, so the two forms must stay as they are.
  EXPECT_EQ(log[2].retorno, R"({"msg":"Não foi possível gerar o JSON em EnviaCorrelacionamentoAbateMETODO.","success":"false"})");
  for (const auto& l : log) EXPECT_EQ(l.situacao, "Falha na Execução");
}

// The correlation treats its errors the other way round from a weight: a missing resource is
// logged and gives false, while the last failed attempt is logged and then thrown to the caller.
TEST_F(EcoTrace, CorrelationLogsAnEarlyErrorAndReraisesTheThirdFailure) {
  Exec("DELETE FROM orvex_mat.integracao_recurso WHERE nome_recurso = 'EnviaCorrelacionamentoAbate'");
  db::DataSet ds({{"nr_sequencial", FieldKind::Integer}});
  ds.Append();
  ds.SetField("nr_sequencial", 9);
  EXPECT_FALSE(cliente_.SendSlaughterCorrelation(&ds));
  // Puts the resource back under a new id, so the second call gets as far as sending.
  Recurso(300, "EnviaCorrelacionamentoAbate", sim_.BaseUrl() + "/Ecotrace/EnviaCorrelacionamentoAbate");
  sim_.FailNext(3, 500, R"({"message":"Erro interno"})", "/Ecotrace/EnviaCorrelacionamentoAbate");
  EXPECT_THROW(cliente_.SendSlaughterCorrelation(&ds), std::runtime_error);
  const auto log = Log();
  // One row for the missing resource, then one for each of the three refused sends.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].retorno, R"({"msg":"EnviaCorrelacionamentoAbate , Recurso não encontrado/não cadastrado","success":"false"})");
  EXPECT_EQ(log[3].mensagem, "Erro interno");
}

// A barcode is asked for with a GET whose data is in the query, and the reply becomes a row in
// carcaca_pesagem_ecotrace. The carcass id 5001 is not in the query; the client joins it to the
// reply when storing.
TEST_F(EcoTrace, BarcodeIsStoredAndLoggedWithItsIdentifier) {
  db::DataSet ds = PedidoCodigoBarras();
  EXPECT_TRUE(cliente_.RequestBarcodes(&ds));
  const auto ops = Operacoes();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].method, "GET");
  EXPECT_EQ(ops[0].query, "in_dt_abate=2024-05-02&in_nr_sequencial=37&in_nr_lote_abate=4512-1&in_nr_lado=2");

  db::Query q(*conn_, "SELECT * FROM orvex_pec.carcaca_pesagem_ecotrace");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("id_carcaca_pesagem").AsInteger(), 5001);
  EXPECT_EQ(q.FieldByName("codigo_barra").AsString(), "7891234567895");
  EXPECT_EQ(q.FieldByName("data_abate").AsDate(), (db::Date{2024, 5, 2}));
  EXPECT_EQ(q.FieldByName("numero_lado").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("peso_vivo").AsString(), "480.500");
  EXPECT_EQ(q.FieldByName("peso_carcaca").AsString(), "265.250");

  const auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].envio, ops[0].query);
  EXPECT_EQ(log[0].mensagem, "Código Solicitado com Sucesso");
  // No identifier was set, so the client builds this one from the record's sequence, side and lot.
  EXPECT_EQ(log[0].identificador, "Sequência: 37 Banda: 2 Lote: 4512-1");
  EXPECT_EQ(log[0].recurso, IdRecurso("SolicitaCodigoBarras"));
}

TEST_F(EcoTrace, BarcodeReplyThatCannotBeStoredIsLoggedAsTheRequestText) {
  db::DataSet ds = PedidoCodigoBarras();
  // Empties one member of the reply, so the service answers well but the row cannot be stored. The
  // attempt then counts as failed, and all three attempts send their request.
  sim_.SetBarcodeMember("nr_lado", "");
  EXPECT_FALSE(cliente_.RequestBarcodes(&ds));
  EXPECT_EQ(Operacoes().size(), 3u) << "each attempt asks for a new barcode";
  const auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& l : log) {
    EXPECT_EQ(l.situacao, "Falha na Execução");
    // On a successful request this column holds the query string; when storing fails it holds the
    // service's reply, so the barcode already issued can still be read in the log.
    EXPECT_TRUE(json::ParseObject(l.envio)) << "the reply is the request text: " << l.envio;
    EXPECT_NE(l.envio.find("7891234567895"), std::string::npos);
    EXPECT_NE(l.mensagem.find("nr_lado"), std::string::npos) << l.mensagem;
  }
  db::Query q(*conn_, "SELECT count(*) AS n FROM orvex_pec.carcaca_pesagem_ecotrace");
  q.Open();
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
}

// The consultation logs in at another path, without the CNPJ, and sends its token as a Bearer
// header. The 8:30 in the date given does not reach the query, which has the day alone.
TEST_F(EcoTrace, ConsultationUsesTheBearerTokenAndTheQueryString) {
  std::string retorno;
  EXPECT_TRUE(cliente_.QuerySequence(db::DateTime{{2024, 5, 1}, 8, 30}, "12", 1, retorno));
  const auto recebidos = sim_.Received();
  ASSERT_EQ(recebidos.size(), 2u);
  EXPECT_EQ(recebidos[0].path, "/auth/get-token");
  EXPECT_EQ(recebidos[0].body, R"({"email":"abate@frigorifico.com.br","password":"s3nha-de-teste"})");
  EXPECT_EQ(recebidos[1].path, "/ia/consulta-sequencial");
  EXPECT_EQ(recebidos[1].query, "sequenceNr=12&sideNr=1&slaughterDt=2024-05-01");
  EXPECT_EQ(recebidos[1].headers.at("authorization"), "Bearer " + sim_.TokenIA());
  EXPECT_NE(retorno.find("ABATIDO"), std::string::npos);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].envio, "sequenceNr=12&sideNr=1&slaughterDt=2024-05-01");

  // One refusal for each of the three attempts. retorno still holds the answer of the call before,
  // so the check for "" shows that a failure clears it.
  sim_.FailNext(3, 401, R"({"message":"Credenciais inválidas"})", "/auth/get-token");
  EXPECT_FALSE(cliente_.QuerySequence(db::DateTime{{2024, 5, 1}}, "12", 1, retorno));
  EXPECT_EQ(retorno, "");
  EXPECT_EQ(Log().back().mensagem, "Autenticação falhou. Código: 401 Mensagem: Credenciais inválidas");
}

TEST_F(EcoTrace, LoginFailuresRaiseTheServiceWording) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    std::string mensagem;  // empty: any "Autenticação falhou: " text
  };
  // Login() throws the service's own "error" wording as it is, and puts a prefix before a text
  // that is not JSON or a connection error. The silent case is last because its 30 s delay is not
  // taken back.
  const Caso casos[] = {
      {"401 with error", [&] { db::Query(*conn_, "UPDATE orvex_mat.integracao_api SET senha = 'errada'").ExecSQL(); },
       "Usuário ou senha inválidos"},
      {"401 without json", [&] { sim_.FailNext(1, 401, "Unauthorized"); }, "Autenticação falhou: Unauthorized"},
      {"refused", [&] { ApontaApiPara("http://127.0.0.1:" + std::to_string(PortaFechada())); },
       "Autenticação falhou: Socket Error - Servidor não Localizado"},
      {"never answers", [&] { sim_.SetDelay(std::chrono::seconds(30)); }, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Undoes what the case before did to the API row. Resource addresses moved by the refused case
    // stay moved, which does not matter here: this test makes no sends.
    db::Query(*conn_, "UPDATE orvex_mat.integracao_api SET senha = :s, url = :u")
        .Bind("s", kCred.password)
        .Bind("u", sim_.BaseUrl())
        .ExecSQL();
    c.prepara();
    const auto inicio = Clock::now();
    try {
      cliente_.Login();
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      // rfind from position 0 finds the prefix only at the very start; the rest of a time-out's
      // wording is left open.
      if (c.mensagem.empty())
        EXPECT_EQ(std::string(e.what()).rfind("Autenticação falhou: ", 0), 0u) << e.what();
      else
        EXPECT_EQ(e.what(), c.mensagem);
    }
    // The delay is 30 s, so staying under 2.5 s shows that the client gave up by itself; the
    // margin leaves room for a slow machine.
    EXPECT_LT(Clock::now() - inicio, std::chrono::milliseconds(2500)) << "cut by the one-second time-outs";
  }
}

// An empty answer with status 200 is not a login failure: the client goes on with an empty token
// and the service refuses the send. That costs an attempt and a row, and the second attempt logs
// in properly.
TEST_F(EcoTrace, EmptyLoginAnswerSendsAnEmptyToken) {
  const WeightMessage mensagem = Pesagem(37, 2, 132.75);
  sim_.FailNext(1, 200, "", "/Ecotrace/Autenticacao");
  EXPECT_TRUE(cliente_.SendWeight(mensagem));
  const auto ops = Operacoes();
  ASSERT_EQ(ops.size(), 2u);
  // The empty header is sent as "x-access-token:"; the simulator's parser drops empty values.
  EXPECT_EQ(ops[0].headers.count("x-access-token") ? ops[0].headers.at("x-access-token") : "", "");
  EXPECT_EQ(ops[1].headers.at("x-access-token"), sim_.Token());
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].mensagem, "Token inválido ou expirado");
  EXPECT_EQ(log[1].situacao, "Executada");
}

// The state follows "success", which may be true or the text "true"; without it the call counts as
// failed. The message is "msg", else "error", else the whole reply. The reply is kept in
// json_retorno if it is a JSON object: "[]" is valid JSON, yet it is logged as a message with a
// null reply.
TEST_F(EcoTrace, LogRowRules) {
  struct Caso {
    const char* nome;
    std::string resposta;
    const char* situacao;
    std::string mensagem;
    bool guardaJson;
  };
  const Caso casos[] = {
      {"success false", R"({"msg":"Sequencial não encontrado","success":false})", "Falha na Execução", "Sequencial não encontrado", true},
      {"success true", R"({"msg":"ok","success":true})", "Executada", "ok", true},
      {"error only", R"({"error":"Lote fechado","success":"true"})", "Executada", "Lote fechado", true},
      {"no msg no success", R"({"resultado":1})", "Falha na Execução", R"({"resultado":1})", true},
      {"array", "[]", "Falha na Execução", "[]", false},
      {"not json", "OK - recebido", "Falha na Execução", "OK - recebido", false},
  };
  const WeightMessage mensagem = Pesagem(37, 2, 132.75);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("TRUNCATE orvex_mat.integracao_log");
    sim_.FailNext(1, 200, c.resposta, "/Ecotrace/AtualizaPeso");
    // True for every case, even with "success":false: the result follows the HTTP status, and what
    // the reply says goes to the log alone.
    EXPECT_TRUE(cliente_.SendWeight(mensagem));
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].situacao, c.situacao);
    EXPECT_EQ(log[0].mensagem, c.mensagem);
    EXPECT_EQ(log[0].retornoNulo, !c.guardaJson);
    if (c.guardaJson) {
      EXPECT_EQ(log[0].retorno, c.resposta);
    }
  }
  // An empty answer writes no row.
  Exec("TRUNCATE orvex_mat.integracao_log");
  sim_.FailNext(1, 200, "", "/Ecotrace/AtualizaPeso");
  EXPECT_TRUE(cliente_.SendWeight(mensagem));
  EXPECT_TRUE(Log().empty());
  // Connection mode: without "msg" the whole answer is the message, even with "error".
  cliente_.SetDatabase(*conn_, DatabaseMode::CallerConnection);
  sim_.FailNext(1, 200, R"({"error":"Lote fechado","success":true})", "/Ecotrace/AtualizaPeso");
  EXPECT_TRUE(cliente_.SendWeight(mensagem));
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].mensagem, R"({"error":"Lote fechado","success":true})");
}

TEST_F(EcoTrace, ScheduleFailureKeepsTheRawCarriageReturnAsAPlainMessage) {
  db::DataSet escala({{"NUMERO_ORDEM_PRODUCAO", FieldKind::String}});
  escala.Append();
  escala.SetField("NUMERO_ORDEM_PRODUCAO", "OP-1");
  sim_.FailNext(3, 500, R"({"error":"Falha"})", "/Ecotrace/EscalaAbate");
  EXPECT_FALSE(cliente_.SendSlaughterSchedule(&escala, nullptr));
  const auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  // The wording has a raw carriage return inside a JSON string, which JSON does not allow. The
  // text therefore does not parse and is logged like a reply that is not JSON: whole as the
  // message, with a null json_retorno. Escaping that character would change the row.
  const std::string esperado =
      "{\"msg\":\"Não foi possível fechar a Escala de Abate porque houve falha na comunicação! Por favor, contacte o Setor de TI!\rFalha\","
      "\"success\":false}";
  EXPECT_EQ(log[0].mensagem, esperado);
  EXPECT_TRUE(log[0].retornoNulo);
  EXPECT_EQ(log[0].situacao, "Falha na Execução");
}

// With a wrong password the login fails three times, each with a row in fixed wording, and nothing
// is sent. The call returns true all the same, so its result does not tell whether the
// cancellation went out; the log does.
TEST_F(EcoTrace, DeadWeightCancellationUsesTheLoggingLogin) {
  db::Query(*conn_, "UPDATE orvex_mat.integracao_api SET senha = 'errada'").ExecSQL();
  EXPECT_TRUE(cliente_.CancelDeadWeight());
  EXPECT_TRUE(Operacoes().empty());
  const auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].envio, "Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. ");
  EXPECT_EQ(log[0].retorno, R"({"msg": "HTTP 401", "success": false})");

  db::Query(*conn_, "UPDATE orvex_mat.integracao_api SET senha = :s").Bind("s", kCred.password).ExecSQL();
  EXPECT_TRUE(cliente_.CancelDeadWeight());
  ASSERT_EQ(Operacoes().size(), 1u);
  // The request has no body: the call takes no data.
  EXPECT_EQ(Operacoes()[0].body, "");
}

// How long one weight update holds the station: service answering, refusing, silent.
TEST_F(EcoTrace, WeightUpdateHoldsTheCallerForBoundedTime) {
  const WeightMessage mensagem = Pesagem(37, 2, 132.75);
  // Times one SendWeight() with all its attempts and gives its result along with the milliseconds,
  // so each measurement also shows whether the message got through.
  auto mede = [&] {
    const auto inicio = Clock::now();
    const bool ok = cliente_.SendWeight(mensagem);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - inicio).count();
    return std::make_pair(ok, ms);
  };
  const auto [okA, msA] = mede();
  EXPECT_TRUE(okA);

  // 30 s is far beyond the client's time-outs, so the time measured is the client's own limit and
  // not the service's delay.
  sim_.SetDelay(std::chrono::seconds(30));
  const auto [okC, msC] = mede();
  EXPECT_FALSE(okC);
  sim_.SetDelay(std::chrono::milliseconds(0));

  // Measured last, as it moves the stored addresses away from the simulator for the rest of the
  // test.
  ApontaApiPara("http://127.0.0.1:" + std::to_string(PortaFechada()));
  const auto [okB, msB] = mede();
  EXPECT_FALSE(okB);

  std::printf("weight update holds the caller: answers %.1f ms, refused %.1f ms, never answers %.1f ms\n", msA, msB, msC);
  RecordProperty("answers_ms", static_cast<int>(msA));
  RecordProperty("refused_ms", static_cast<int>(msB));
  RecordProperty("never_answers_ms", static_cast<int>(msC));
  EXPECT_LT(msB, 1000);
  // Three attempts, each cut after about one second, make about 3000 ms; 2900 leaves a little for
  // timer error. A lower figure would mean that attempts were skipped or cut short.
  EXPECT_GE(msC, 2900) << "three logins, each cut at its read time-out";
  EXPECT_LT(msC, 7000);
}

}  // namespace
}  // namespace traceability
