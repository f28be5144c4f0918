#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/db/Batch.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "support/CommaLocale.h"
#include "support/PgTestDb.h"

namespace {

using testsupport::PgTestDb;

class Db : public ::testing::Test {
 protected:
  void SetUp() override {
    PgTestDb::Instance().Truncate();
    conn = PgTestDb::Instance().Connect("Data_Base");
    db::Session::Default().Register(*conn);
    conn->ExecuteSimple(
        "CREATE TEMP TABLE t (id integer, peso numeric(12,3), nome varchar(40), quando timestamp(0), dia date, ok boolean)");
  }
  void TearDown() override { db::Session::Default().Unregister(*conn); }
  std::unique_ptr<db::Connection> conn;
};

TEST_F(Db, ValuesRoundTripWithTheirKinds) {
  db::Query ins(*conn, "insert into t values (:id, :peso, :nome, :quando, :dia, :ok)");
  ins.Bind("id", 7)
      .Bind("peso", db::Decimal{"132.750"})
      .Bind("nome", "Açougue São João ç")
      .Bind("quando", db::DateTime{{2026, 12, 15}, 13, 4, 5});
  ins.Bind("dia", db::Date{2026, 2, 28}).Bind("ok", true);
  ins.ExecSQL();
  EXPECT_EQ(ins.RowsAffected(), 1);
  ins.Bind("id", 8).Bind("peso", nullptr).Bind("nome", nullptr).Bind("quando", nullptr).Bind("dia", nullptr).Bind("ok", nullptr);
  ins.ExecSQL();

  db::Query q("data_base", "select * from t where id = :id");  // the name resolves without regard to case
  q.Bind("id", 7).Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("PESO").AsString(), "132.750");
  EXPECT_EQ(q.FieldDefOf("peso").kind, db::FieldKind::Decimal);
  EXPECT_EQ(q.FieldByName("nome").AsString(), "Açougue São João ç");
  EXPECT_EQ(q.FieldDefOf("nome").size, 40);
  EXPECT_EQ(q.FieldByName("quando").AsDateTime(), (db::DateTime{{2026, 12, 15}, 13, 4, 5}));
  EXPECT_EQ(q.FieldByName("dia").AsDate(), (db::Date{2026, 2, 28}));
  EXPECT_TRUE(q.FieldByName("ok").AsBoolean());
  EXPECT_EQ(q.FieldDefOf("id").kind, db::FieldKind::Integer);

  q.Bind("id", 8).Open();
  for (const char* f : {"peso", "nome", "quando", "dia", "ok"}) EXPECT_TRUE(q.FieldByName(f).IsNull()) << f;
}

// Also where the host's locale writes numbers with a decimal comma: a weight read back from a
// float column is never cut at its decimal point.
TEST_F(Db, FloatParameterKeepsItsDigits) {
  for (const bool comma : {false, true}) {
    SCOPED_TRACE(comma ? "decimal comma locale" : "C locale");
    std::optional<testsupport::CommaLocale> locale;
    if (comma) {
      ASSERT_TRUE(locale.emplace().Active());
    }
    db::Query q(*conn, "select :v::numeric(12,3) as v, :w::float8 as w, :x::numeric as x, 247.5::float8 as peso");
    q.Bind("v", 0.1 + 0.2).Bind("w", 1.0 / 3).Bind("x", 200.1).Open();
    EXPECT_EQ(q.FieldByName("v").AsString(), "0.300");
    EXPECT_DOUBLE_EQ(q.FieldByName("w").AsFloat(), 1.0 / 3);
    EXPECT_EQ(q.FieldByName("x").AsString(), "200.1") << "no binary noise in the decimal the server gets";
    EXPECT_DOUBLE_EQ(q.FieldByName("peso").AsFloat(), 247.5);
  }
}

TEST_F(Db, TransactionRollsBackWhenNotCommitted) {
  {
    db::Transaction tx(*conn);
    db::Query(*conn, "insert into t(id) values (1)").ExecSQL();
    EXPECT_THROW(db::Query(*conn, "insert into t(id) values ('x')").ExecSQL(), db::Error);
  }  // no commit: rolled back
  {
    db::Transaction tx(*conn);
    db::Query(*conn, "insert into t(id) values (2)").ExecSQL();
    tx.Commit();
  }
  db::Query q(*conn, "select id from t order by id");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 2);
}

// Statements sent together: one round trip, each with its own rows or failure; a statement run
// again later goes prepared.
TEST_F(Db, BatchRunsStatementsInOneRoundTripEachWithItsOutcome) {
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    db::Query ins(*conn, "insert into t (id, nome) values (:id, :nome)"), bad(*conn, "select 1 / :zero as x"),
        sel(*conn, "select id, nome from t order by id");
    ins.Bind("id", run).Bind("nome", "n" + std::to_string(run));
    bad.Bind("zero", 0);
    db::Batch batch(*conn);
    const size_t insAt = batch.Add(ins), badAt = batch.Add(bad), selAt = batch.Add(sel);
    const uint64_t before = conn->RoundTrips();
    batch.Run();
    EXPECT_EQ(conn->RoundTrips() - before, 1u);
    EXPECT_NO_THROW(batch.Check(insAt));
    EXPECT_EQ(ins.RowsAffected(), 1);
    try {
      batch.Check(badAt);
      ADD_FAILURE() << "division by zero not reported";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.SqlState(), "22012");
    }
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_NO_THROW(batch.Check(selAt)) << "a failure does not stop the statements after it";
    ASSERT_EQ(sel.RecordCount(), run);
    sel.Last();
    EXPECT_EQ(sel.FieldByName("nome").AsString(), "n" + std::to_string(run));
  }
}

// A transaction's statements in batches: the commit goes with what must follow it only once
// committed; a commit that fails keeps that statement from running and rolls the work back.
TEST_F(Db, BatchedCommitGuardsTheStatementAfterIt) {
  conn->ExecuteSimple(
      "CREATE TEMP TABLE pai (id integer PRIMARY KEY); INSERT INTO pai VALUES (1);"
      "CREATE TEMP TABLE filho (pai integer REFERENCES pai DEFERRABLE INITIALLY DEFERRED)");
  const struct {
    int pai;
    bool commits;
  } casos[] = {{1, true}, {2, false}};  // the deferred key is checked at the commit
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pai);
    db::Batch work(*conn);
    db::Transaction tx(*conn, work);
    db::Query filho(*conn, "insert into filho values (:pai)");
    work.Add(filho.Bind("pai", c.pai));
    work.Run();
    for (size_t i = 0; i < work.Size(); ++i) EXPECT_NO_THROW(work.Check(i));
    db::Batch finish(*conn);
    const size_t commit = tx.Commit(finish);
    db::Query after(*conn, "insert into t (id) values (:id)");
    const size_t afterAt = finish.Add(after.Bind("id", c.pai));
    finish.Run();
    EXPECT_EQ(conn->TransactionDepth(), 0);
    if (c.commits) {
      EXPECT_NO_THROW(finish.Check(commit));
      EXPECT_NO_THROW(finish.Check(afterAt));
    } else {
      EXPECT_THROW(finish.Check(commit), db::Error);
      EXPECT_THROW(finish.Check(afterAt), db::Error);
    }
    db::Query kept(*conn,
                   "select (select count(*) from filho where pai = :pai) as filhos, (select count(*) from t where id = :pai) as depois");
    kept.Bind("pai", c.pai).Open();
    EXPECT_EQ(kept.FieldByName("filhos").AsInteger(), c.commits ? 1 : 0);
    EXPECT_EQ(kept.FieldByName("depois").AsInteger(), c.commits ? 1 : 0);
  }
}

TEST_F(Db, ErrorsCarryTheServerMessageAndState) {
  try {
    db::Query(*conn, "select * from tabela_que_nao_existe").Open();
    FAIL();
  } catch (const db::Error& e) {
    EXPECT_EQ(e.SqlState(), "42P01");
    EXPECT_NE(std::string(e.what()).find("tabela_que_nao_existe"), std::string::npos);
  }
  EXPECT_THROW(db::Query(*conn, "select :a").Bind("b", 1), db::Error);
  EXPECT_THROW(db::Query("Outra_Base", "select 1"), db::Error);
}

TEST_F(Db, ReconnectsAfterTheServerConnectionWasLost) {
  int hooks = 0;
  conn->SetAfterConnect([&](db::Connection& c) {
    ++hooks;
    db::Query(c, "select orvex.pkg_orvex__set_empresa(:e)").Bind("e", 3).Open();
  });
  db::Query q(*conn, "select 1 as um");
  q.Open();
  PgTestDb::Instance().CutConnection(*conn);
  // A read outside a transaction is sent again on the new connection, after the hook ran.
  q.Open();
  EXPECT_EQ(q.FieldByName("um").AsInteger(), 1);
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(conn->Reconnects(), 1u);
  db::Query e(*conn, "select orvex.pkg_orvex__get_empresa() as empresa");
  e.Open();
  EXPECT_EQ(e.FieldByName("empresa").AsInteger(), 3);

  // Inside a transaction the work is gone: the commit must fail, not pretend.
  db::Transaction tx(*conn);
  db::Query(*conn, "select 1").Open();
  PgTestDb::Instance().CutConnection(*conn);
  EXPECT_THROW(db::Query(*conn, "update orvex.config_orvex set versao = 'x'").ExecSQL(), db::ConnectionLost);
  EXPECT_THROW(tx.Commit(), db::ConnectionLost);
  // And the connection works again afterwards.
  q.Open();
  EXPECT_EQ(q.FieldByName("um").AsInteger(), 1);
}

// A plant with a standby server lists both: the first host that answers and takes writes is used,
// at the first connection and at every reconnection (a fail-over is one more restart).
TEST_F(Db, SeveralHostsTheFirstWritableIsUsed) {
  const std::string hosts = "host=/nonexistent-folder," + PgTestDb::Instance().Host() + " dbname=" + PgTestDb::Instance().Name() +
                            " target_session_attrs=read-write";
  db::Connection c("Failover");
  c.OpenConnInfo(hosts);
  db::Query q(c, "select pg_is_in_recovery() as standby");
  q.Open();
  EXPECT_FALSE(q.FieldByName("standby").AsBoolean());
  PgTestDb::Instance().CutConnection(c);
  q.Open();
  EXPECT_EQ(c.Reconnects(), 1u);
}

// Waiting for a vanished server is bounded unless the connection string says otherwise.
TEST_F(Db, NetworkWaitsAreBoundedByDefault) {
  struct Case {
    std::string extra, connectTimeout;
  } cases[] = {{"", "3"}, {" connect_timeout=10", "10"}};
  for (const Case& k : cases) {
    db::Connection c("Bounded");
    c.OpenConnInfo(PgTestDb::Instance().ConnInfo() + k.extra);
    std::string used;
    PQconninfoOption* options = PQconninfo(c.Handle());
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
      if (std::string(o->keyword) == "connect_timeout" && o->val) used = o->val;
    PQconninfoFree(options);
    EXPECT_EQ(used, k.connectTimeout) << k.extra;
  }
}

TEST_F(Db, CompanyIsSelectedPerSession) {
  auto other = PgTestDb::Instance().Connect("DBEcotrace");
  db::Query(*conn, "select orvex.pkg_orvex__set_empresa(:e)").Bind("e", 2).Open();
  db::Query(*other, "select orvex.pkg_orvex__set_empresa(:e)").Bind("e", 5).Open();
  db::Query a(*conn, "select orvex.pkg_orvex__get_empresa() as empresa from dual");
  db::Query b(*other, "select orvex.pkg_orvex__get_empresa() as empresa from dual");
  a.Open();
  b.Open();
  EXPECT_EQ(a.FieldByName("EMPRESA").AsInteger(), 2);
  EXPECT_EQ(b.FieldByName("EMPRESA").AsInteger(), 5);
}

TEST_F(Db, ErrorWordingForTheOperator) {
  struct Case {
    const char* raw;
    const char* wording;
  } cases[] = {
      {"ORA-20001: Lote encerrado não pode ser pesado\nORA-06512: at line 3", "Lote encerrado não pode ser pesado"},
      {"duplicate key value violates unique constraint \"carcaca_pesagem_pkey\"", "Registro já cadastrado."},
      {"ERROR:  division by zero", "division by zero"},
      {"", ""},
  };
  db::Query q(*conn, "select orvex.pkg_erro__mensagem_erro(:texto) as msg from dual");
  for (const auto& c : cases) {
    q.Bind("texto", c.raw).Open();
    EXPECT_EQ(q.FieldByName("msg").AsString(), c.wording) << c.raw;
  }
}

TEST_F(Db, RoleGrantsCoverTheApplicationSchemas) {
  conn->ExecuteSimple("SET ROLE orvex_user");
  db::Query q(*conn, "select count(*) as n from orvex.orvex_session");
  EXPECT_NO_THROW(q.Open());
  db::Query seq(*conn, "select " + db::CurrentDialect().SequenceNextValue("nome") + " as n");
  seq.Bind("nome", " orvex_fis.inconsistencia_contabilizacao_id_inconsistencia_seq ").Open();
  EXPECT_GE(seq.FieldByName("n").AsInteger(), 1);
  conn->ExecuteSimple("RESET ROLE");
}

}  // namespace

// The host's handle belongs to the host: when it breaks, the module never resets it, but goes on
// over a connection of its own, with the network bounds. A server that accepts and never answers
// holds a statement no longer than the connect bound, and the background reconnect not at all.
TEST_F(Db, ABorrowedHandleIsNeverResetAndItsReconnectIsBounded) {
  using namespace std::chrono_literals;
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);  // accepts (its backlog does) and never answers
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 16), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));

  PGconn* host = PQconnectdb(PgTestDb::Instance().ConnInfo().c_str());
  ASSERT_EQ(PQstatus(host), CONNECTION_OK);
  db::Connection c("Data_Base");
  c.SetParams({{"host", "127.0.0.1"}, {"port", port}, {"dbname", PgTestDb::Instance().Name()}, {"connect_timeout", "1"}});
  c.Adopt(host);
  db::Query q(c, "select 1 as um");
  q.Open();
  PgTestDb::Instance().CutConnection(c);

  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(q.Open(), db::ConnectionLost);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
  EXPECT_NE(PQstatus(host), CONNECTION_OK) << "the host's handle was reset";

  // In the background: each look returns at once, and the attempt gives up within the bound.
  std::chrono::steady_clock::duration longestLook{};
  bool failed = false;
  start = std::chrono::steady_clock::now();
  while (!failed && std::chrono::steady_clock::now() - start < 5s) {
    const auto look = std::chrono::steady_clock::now();
    try {
      EXPECT_FALSE(c.ReconnectInBackground());
    } catch (const db::ConnectionLost&) {
      failed = true;
    }
    longestLook = std::max(longestLook, std::chrono::steady_clock::now() - look);
    std::this_thread::sleep_for(20ms);  // the caller's timer period
  }
  EXPECT_TRUE(failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
  EXPECT_LT(longestLook, 100ms);

  // The server answers again: the connection is back, and still not the host's.
  c.SetParams({{"host", PgTestDb::Instance().Host()}, {"dbname", PgTestDb::Instance().Name()}});
  bool back = false;
  start = std::chrono::steady_clock::now();
  while (!back && std::chrono::steady_clock::now() - start < 5s) {
    back = c.ReconnectInBackground();
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(back);
  q.Open();
  EXPECT_EQ(q.FieldByName("um").AsInteger(), 1);
  EXPECT_NE(c.Handle(), host);
  EXPECT_TRUE(c.Owned());
  EXPECT_NE(PQstatus(host), CONNECTION_OK);
  c.Close();
  PQfinish(host);
  ::close(silent);
}
