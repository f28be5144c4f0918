/*
 * Builds a small slaughter day in the test database and runs a real station controller against it,
 * with recorded dialogs and a recording view in place of the window. SetUp prepares the
 * environment, settings, session and base rows; a test then adds animals and a workstation, calls
 * Open, and feeds frames through Weigh or a real link. The seeds and checks go through the shared
 * session dm, even when the station is given another connection. TearDown undoes this from the
 * station outwards.
 */
#include "StationFixture.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "platform/config/Settings.h"

#include "peripherals/ReplayScaleLink.h"
#include "peripherals/ScaleLinks.h"
#include "session/SharedSession.h"
#include "support/PgTestDb.h"

void StationTest::SetUp() {
  testsupport::PgTestDb::Instance().Truncate();
  // Must equal the estacao value that Workstation writes, TESTE01.
  setenv("ClientName", "TESTE01", 1);
  // Each test its own station disk: a journal left by one test is not the next one's.
  // A child process playing an earlier station on the same terminal is given its parent's.
  state = std::make_unique<QTemporaryDir>();
  const QByteArray given = qgetenv("PA_TEST_STATE_HOME");
  setenv("XDG_STATE_HOME", given.isEmpty() ? state->path().toLocal8Bit().constData() : given.constData(), 1);
  // The terminal's journal folder, shared by the users of this computer: the same test disk.
  setenv("PESAGEM_ABATE_JOURNAL_FOLDER", ((given.isEmpty() ? state->path().toStdString() : given.toStdString()) + "/terminal").c_str(), 1);
  // A gap in the scale's texts that could hold a half is one the test makes on purpose, never a
  // slow moment of the test machine.
  config = std::make_unique<QTemporaryDir>();
  // QFile creates the file but not its folder, so the folder has to exist first.
  QDir().mkpath(config->filePath("pesagem-abate"));
  QFile conf(config->filePath("pesagem-abate/pesagem-abate.conf"));
  if (conf.open(QIODevice::WriteOnly)) conf.write("[scale]\nunseen_half_ms=60000\n");
  conf.close();
  setenv("XDG_CONFIG_HOME", config->path().toLocal8Bit().constData(), 1);
  // Settings are read again only now, after the file is closed and XDG_CONFIG_HOME points to it;
  // whatever was loaded earlier came from another place.
  config::Settings::Reload();
  ui::SetCurrent(&dialogs);
  dm = std::make_unique<session::SharedSession>();
  dm->Database().OpenConnInfo(testsupport::PgTestDb::Instance().ConnInfo());  // runs the after-connect statements
  // The day comes from the database's clock, not the test machine's, and is read once, so the lots
  // and the animals of one test share the same date.
  today = Value("select to_char(localtimestamp, 'yyyy-mm-dd')").AsString();
  // The classes of company 1 and species 1 meet without overlap: 300 is the end of the first and
  // 300.001 the start of the second. Lot 1 belongs to company 1 through order 512, lot 2 to
  // company 2 through order 900. Tests that expect a net weight rely on the 3.0 tare: 250.0 gross
  // gives 247.0.
  Exec(R"(
INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste'), (2, 'Outra Empresa');
INSERT INTO orvex_ven.entidade (id_entidade, nome) VALUES (1, 'João Pecuarista'), (2, 'Maria Criadora');
INSERT INTO orvex_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao) VALUES (1, 1, 'Bovinos'), (2, 2, 'Outra');
INSERT INTO orvex_pec.parametros (codigo_empresa, tara_pesagem_carcaca, exibir_resumo_abate_peso, exibir_resumo_abate_sexo)
  VALUES (1, 3.0, 1, 1), (2, 3.0, 0, 0);
INSERT INTO orvex_pec.especie_gado (id_especie_gado, descricao, sexo, pesagem, peso_minimo, id_grupo_especie)
  VALUES (1, 'Boi', 'M', 'D', 60, 1), (2, 'Vaca', 'F', 'D', 0, 1);
INSERT INTO orvex_pec.tipificacao_gado (id_tipificacao_gado, descricao, sigla, graxaria, pesagem_carcaca_dif, gera_quarteio_virtual)
  VALUES (1, 'Mercado Interno', 'MI', 0, 0, 0);
INSERT INTO orvex_pec.tipificacao_carcaca (id_tipificacao_carcaca, descricao) VALUES (1, 'Inteira');
INSERT INTO orvex_pec.qualidade_carcaca (id_qualidade_carcaca, descricao) VALUES (1, 'Boa');
INSERT INTO orvex_pec.destino_abate (id_destino_abate, descricao, sigla) VALUES (1, 'Interno', 'SIF');
INSERT INTO orvex_pec.classificacao_pesagem (id_classificacao_pesagem, descricao, peso_inicial, peso_final, codigo_empresa, id_especie_gado)
  VALUES (1, 'Leve', 0, 300, 1, 1), (2, 'Médio', 300.001, 600, 1, 1), (3, 'Pesado', 600.001, 2000, 1, 1),
         (4, 'Única', 0, 2000, 1, 2), (5, 'Outra', 0, 2000, 2, 1);
INSERT INTO orvex_pec.ordem_compra_gado (id_ordem_compra_gado, id_entidade_proprietario, id_entidade_acessor, codigo_empresa, id_linha_producao)
  VALUES (512, 1, NULL, 1, 1), (900, 2, NULL, 2, 2);
)");
  Exec(
      "INSERT INTO orvex_pec.lote_abate (id_lote_abate, numero_lote, sequencia, data, id_ordem_compra_gado, id_destino_abate) VALUES "
      "(1, 'L-001', 7, '" +
      today + "', 512, 1), (2, 'L-900', 1, '" + today + "', 900, 1)");
  Exec("INSERT INTO orvex_pec.lote_abate_curral (id_lote_abate, quantidade) VALUES (1, 30), (2, 10)");
  Exec("INSERT INTO orvex_pec.tara_grupo_especie (id_grupo_especie, codigo_empresa, tara) VALUES (1, 1, 3.0)");
}

void StationTest::TearDown() {
  // The station goes first, because it works with the session, the view and the dialogs released
  // or detached below. Its scale link goes with it, so replay is cleared next rather than left
  // pointing at a destroyed object.
  station.reset();
  replay = nullptr;
  dm.reset();
  ui::SetCurrent(nullptr);
  unsetenv("ClientName");
  unsetenv("XDG_STATE_HOME");
  unsetenv("PESAGEM_ABATE_JOURNAL_FOLDER");
  unsetenv("XDG_CONFIG_HOME");
  // Read again after the variables are gone, so that this test's settings do not stay loaded for
  // the next one.
  config::Settings::Reload();
  state.reset();
  config.reset();
}

void StationTest::Exec(const std::string& sql) { dm->Database().ExecuteSimple(sql); }

// Gives the first column of the first row, or a default db::Value when the query finds no row.
// Further rows and columns are ignored.
db::Value StationTest::Value(const std::string& sql) {
  db::Query q(dm->Database(), sql);
  q.Open();
  return q.Eof() ? db::Value() : q.Field(0);
}

// The id is 1000 + sequencia and the badge 'C' + sequencia: animal 7 gets id 1007 and badge C7.
// Use a different sequencia for each animal of a test, whatever its lot. The company is 1 even
// when another lot is given.
int64_t StationTest::Animal(int sequencia, const std::string& hora, const std::string& sex, int lote) {
  const int64_t id = 1000 + sequencia;
  Exec(
      "INSERT INTO orvex_pec.registro_abate (id_registro_abate, id_lote_abate, data_abate, codigo_empresa, sequencia_abate, classificado, "
      "data_classificacao, id_especie, id_tipificacao, id_qualidade, id_tipificacao_carcaca, sexo, cracha) VALUES (" +
      std::to_string(id) + ", " + std::to_string(lote) + ", '" + today + "', 1, " + std::to_string(sequencia) + ", 1, '" + today + " " +
      hora + "', 1, 1, 1, 1, '" + sex + "', 'C" + std::to_string(sequencia) + "')");
  return id;
}

void StationTest::Workstation(const std::string& communication, int port) {
  Exec("INSERT INTO orvex_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'Genérica', 'G')");
  const std::string escala =
      "numero_decimais, intervalo_peso, sleep, tamanho_string, inicio_string, posicoes_peso, posicoes_estab, caracter_estab, "
      "utiliza_estabilizacao_balanca";
  // Nine values matched by position to the names in escala; change both together. They describe
  // what Frame builds after the start character: state at position 1, weight from position 2, 7
  // characters long, one decimal, 'E' for stable.
  const std::string valores = "1, 1, 0, 7, 2, 2, 1, 'E', 1";
  Exec("INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, id_balanca, porta, terminal_dif, " +
       escala + ") VALUES (1, 1, 'TESTE01', 1, 'COM9', 0, " + valores + ")");
  // The scale item: generic frames of 13 characters after the start character, over a socket or a port.
  Exec(
      "INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao, comunicacao, ip, "
      "ip_porta, tamanho_buffer, " +
      escala + ") VALUES (1, 1, 1, 1, '" + communication + "', '127.0.0.1', " + std::to_string(port) + ", 13, " + valores + ")");
}

void StationTest::RegisterTraceability(const std::string& url, const std::string& email, const std::string& password) {
  Exec("update orvex_fis.empresa set cgc = '12.345.678/0001-95' where codigo_empresa = 1");
  // Bound values keep quotes in the address or the credentials from breaking the statement, unlike
  // the seeds that are joined as text.
  db::Query(dm->Database(), "insert into orvex_mat.integracao_api values (10, 'ECOTRACE', :u, :s, :url)")
      .Bind("u", email)
      .Bind("s", password)
      .Bind("url", url)
      .ExecSQL();
  // The three operations get ids 100 to 102, each with its own endpoint: the base url,
  // "/Ecotrace/" and the operation's name.
  int id = 100;
  for (const char* name : {"AtualizaPeso", "AtualizaPesoResgate", "CancelaPeso"})
    db::Query(dm->Database(), "insert into orvex_mat.integracao_recurso values (:id, 10, :nome, :ep)")
        .Bind("id", id++)
        .Bind("nome", name)
        .Bind("ep", url + "/Ecotrace/" + name)
        .ExecSQL();
}

void StationTest::Open(Scale scale, db::Connection* database) {
  station::ScaleLinkFactory makeScaleLink;
  if (scale == Scale::Replay) {
    makeScaleLink = [this](const peripherals::PeripheralParameters&, const serial::SerialSettings&) {
      auto link = std::make_unique<peripherals::ReplayScaleLink>();
      // Keeps a plain pointer to the link just before the station takes ownership. Each link the
      // station asks for replaces it, so Weigh reaches the newest one.
      replay = link.get();
      return link;
    };
  } else {
    makeScaleLink = [](const peripherals::PeripheralParameters& p, const serial::SerialSettings& port) {
      return peripherals::MakeScaleLink(p, port);
    };
  }
  // The old controller is destroyed before the new one is built. Assigning alone would construct
  // the second while the first was still alive, which matters when a test calls Open again to
  // restart the station.
  station.reset();
  station = std::make_unique<station::StationController>(view, database ? *database : dm->Database(), std::move(makeScaleLink));
  station->Open();
  station->Show();
}

std::string StationTest::Frame(double kg, bool stable) {
  char buf[32];
  // The weight is sent in tenths, rounded and padded with zeros to 7 digits: 250.0 kg becomes 2500
  // and goes out as 0002500. Weights from 1,000,000 kg up would need an eighth digit and break the
  // fixed layout.
  std::snprintf(buf, sizeof buf, "\x02%c%07.0f kg\r\n", stable ? 'E' : 'O', kg * 10);
  return buf;
}

// Needs an earlier Open with Scale::Replay, since only that sets replay. The same frame is played
// `times` times in a row.
void StationTest::Weigh(double kg, bool stable, int times) {
  for (int i = 0; i < times; ++i) replay->Play(Frame(kg, stable));
}

// The left join keeps a carcass row that no animal points to, with null animal columns, so a test
// can see an orphan instead of missing it. There is no date filter: the rows are those recorded
// since SetUp emptied the tables.
db::DataSet StationTest::Carcasses() {
  db::Query q(dm->Database(),
              "select c.*, r.sequencia_abate, r.data_pesagem_banda_a, r.data_pesagem_banda_b from orvex_pec.carcaca_pesagem c "
              "left join orvex_pec.registro_abate r on r.id_carcaca_pesagem = c.id_carcaca_pesagem order by c.id_carcaca_pesagem");
  q.Open();
  return q;
}
