/*
 * Gives each test a freshly seeded database day and drives the station's logic directly, with
 * frames supplied by the test. SetUp empties the test database, opens the session and inserts the
 * base rows; a test then adds animals and a workstation row, calls Abre, and sends weights through
 * Pesa. Pesa hands each frame to the parser and the reading cycle in plain calls, so a test can
 * look at the recording view, or query with Valor and Carcacas, as soon as it returns. Rows the
 * station needs while opening have to be inserted before Abre.
 */
#include "EstacaoFixture.h"

#include <cstdlib>

#include "session/SharedSession.h"
#include "support/PgTestDb.h"

void Estacao::SetUp() {
  testsupport::PgTestDb::Instance().Truncate();
  // Must equal the estacao column that Estacao_ writes, because that name ties this process to its
  // workstation row.
  setenv("ClientName", "TESTE01", 1);
  ui::SetCurrent(&dialogos);
  dm = std::make_unique<session::SharedSession>();
  dm->Database().OpenConnInfo(testsupport::PgTestDb::Instance().ConnInfo());  // runs the after-connect statements
  // Taken from the database clock, so the seeded dates agree with localtimestamp in SQL even if
  // the test process runs in another time zone.
  hoje = Valor("select to_char(localtimestamp, 'yyyy-mm-dd')").AsString();
  // Company 2 has its own order, line and weight class so that tests can detect rows leaking
  // across companies. For species 1 in company 1 the classes meet at 300 and 300.001: a net 300.0
  // is still class 1, and 300.1 is class 2.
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
  // Lot 1 joins order 512 and sequence 7, which the integration tests expect back as "512-7".
  Exec(
      "INSERT INTO orvex_pec.lote_abate (id_lote_abate, numero_lote, sequencia, data, id_ordem_compra_gado, id_destino_abate) VALUES "
      "(1, 'L-001', 7, '" +
      hoje + "', 512, 1), (2, 'L-900', 1, '" + hoje + "', 900, 1)");
  Exec("INSERT INTO orvex_pec.lote_abate_curral (id_lote_abate, quantidade) VALUES (1, 30), (2, 10)");
  // Every net weight in the tests rests on this tare: a gross 153.0 is stored as 150.0.
  Exec("INSERT INTO orvex_pec.tara_grupo_especie (id_grupo_especie, codigo_empresa, tara) VALUES (1, 1, 3.0)");
}

void Estacao::TearDown() {
  // The station is destroyed while the session still exists, and the dialogs are unregistered
  // before the fixture member they point to goes away.
  estacao.reset();
  dm.reset();
  ui::SetCurrent(nullptr);
  unsetenv("ClientName");
}

void Estacao::Exec(const std::string& sql) { dm->Database().ExecuteSimple(sql); }

db::Value Estacao::Valor(const std::string& sql) {
  db::Query q(dm->Database(), sql);
  q.Open();
  return q.Eof() ? db::Value() : q.Field(0);
}

int64_t Estacao::Animal(int sequencia, const std::string& hora, const std::string& sexo) {
  // The id follows from the sequence, so sequence 2 is row 1002, which some tests write literally
  // in their SQL. Sequences must therefore differ within a test.
  const int64_t id = 1000 + sequencia;
  Exec(
      "INSERT INTO orvex_pec.registro_abate (id_registro_abate, id_lote_abate, data_abate, codigo_empresa, sequencia_abate, classificado, "
      "data_classificacao, id_especie, id_tipificacao, id_qualidade, id_tipificacao_carcaca, sexo, cracha) VALUES (" +
      std::to_string(id) + ", 1, '" + hoje + "', 1, " + std::to_string(sequencia) + ", 1, '" + hoje + " " + hora + "', 1, 1, 1, 1, '" +
      sexo + "', 'C" + std::to_string(sequencia) + "')");
  return id;
}

void Estacao::Estacao_(const std::string& comunicacao, int porta) {
  Exec("INSERT INTO orvex_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'Genérica', 'G')");
  const std::string escala =
      "numero_decimais, intervalo_peso, sleep, tamanho_string, inicio_string, posicoes_peso, posicoes_estab, caracter_estab, "
      "utiliza_estabilizacao_balanca";
  // Values in the column order of escala; both inserts below share the pair, so the two lists must
  // change together.
  const std::string valores = "1, 1, 0, 7, 2, 2, 1, 'E', 1";
  Exec("INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, id_balanca, porta, terminal_dif, " +
       escala + ") VALUES (1, 1, 'TESTE01', 1, 'COM9', 0, " + valores + ")");
  // The scale item: generic frames of 13 characters after the start character, over a socket or a port.
  Exec(
      "INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao, comunicacao, ip, "
      "ip_porta, tamanho_buffer, " +
      escala + ") VALUES (1, 1, 1, 1, '" + comunicacao + "', '127.0.0.1', " + std::to_string(porta) + ", 13, " + valores + ")");
}

void Estacao::Abre() {
  estacao = std::make_unique<TF_PesagemAbateNovo>(visao);
  estacao->FormCreate();
  estacao->FormShow();
}

std::string Estacao::Quadro(double kg, bool estavel) {
  char buf[32];
  // The weight goes out in tenths, zero-padded: 153.0 becomes STX, E, 0001530, then the unit and
  // line end. That is 13 characters after STX, matching tamanho_buffer in Estacao_.
  std::snprintf(buf, sizeof buf, "\x02%c%07.0f kg\r\n", estavel ? 'E' : 'O', kg * 10);
  return buf;
}

void Estacao::Pesa(double kg, bool estavel, int vezes) {
  // Needs an open station, since both estacao and its objBalanca are dereferenced.
  for (int i = 0; i < vezes; ++i) estacao->TrataLeitura(estacao->objBalanca->geraStringLeitura(Quadro(kg, estavel)));
}

db::DataSet Estacao::Carcacas() {
  // The left join keeps carcass rows that no animal points to, so a row left behind by a reversal
  // still counts in RecordCount.
  db::Query q(dm->Database(),
              "select c.*, r.sequencia_abate, r.data_pesagem_banda_a, r.data_pesagem_banda_b from orvex_pec.carcaca_pesagem c "
              "left join orvex_pec.registro_abate r on r.id_carcaca_pesagem = c.id_carcaca_pesagem order by c.id_carcaca_pesagem");
  q.Open();
  return q;
}
