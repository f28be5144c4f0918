/*
 * Gives each test an emptied database with its own registered connection, and lets it run the
 * station's SQL with named values. SetUp opens the connection, the helpers work through it and
 * TearDown unregisters it, so queries belong between the two. A test calls Referencias itself when
 * it needs the shared rows, and passes CamposCarcaca's list as the binds of a carcass statement.
 */
#include "StationDbFixture.h"

#include "platform/db/Session.h"
#include "support/PgTestDb.h"

namespace stationtest {

void StationDb::SetUp() {
  testsupport::PgTestDb::Instance().Truncate();
  conn = testsupport::PgTestDb::Instance().Connect("Data_Base");
  db::Session::Default().Register(*conn);
}

// The default session holds a reference to this connection, so it must be taken out here, before
// the fixture's members are destroyed.
void StationDb::TearDown() { db::Session::Default().Unregister(*conn); }

// The query comes back already open, on its first row if there is one. It runs on conn, so use it
// before the test ends.
std::unique_ptr<db::Query> StationDb::Open(const std::string& sql, const BindList& binds) {
  auto q = std::make_unique<db::Query>(*conn, sql);
  for (const auto& [name, value] : binds) q->Bind(name, value);
  q->Open();
  return q;
}

// Returns the rows affected, so a test can tell an update that matched nothing (0) from one that
// did its work.
int64_t StationDb::Run(const std::string& sql, const BindList& binds) {
  db::Query q(*conn, sql);
  for (const auto& [name, value] : binds) q.Bind(name, value);
  q.ExecSQL();
  return q.RowsAffected();
}

BindList CamposCarcaca(BindList extra) {
  BindList campos = {{"CARCACA1", 1},
                     {"PESO1", 247.0},
                     {"SEQUENCIA1", 0},
                     {"ID_ESPECIE_GADO", 1},
                     {"ID_QUALIDADE_CARCACA", 1},
                     {"ID_TIPIFICACAO_GADO", 2},
                     {"ID_TIPIFICACAO_CARCACA", 1},
                     {"IMPRESSO", 0},
                     {"ID_ENDERECO_ALMOXARIFADO", nullptr},
                     {"TARA", 3.0},
                     {"NOME_TERMINAL", "PC01"},
                     {"PERCENTUAL_DESCONTO_PESO", 0},
                     {"ID_RACA", nullptr},
                     {"ID_IDADE", 2},
                     {"ID_DESTINO_ABATE", nullptr},
                     {"ID_OCORRENCIA_ABATE", nullptr}};
  // Extras are appended, not merged: a name already listed stands twice and is bound twice, the
  // extra value last.
  campos.insert(campos.end(), extra.begin(), extra.end());
  return campos;
}

// Most inserts name no columns, so values follow the tables' column order. The date literals must
// stay equal to kDia, and lot 1 gets its 30 animals from two pens, 20 + 10.
void StationDb::Referencias() {
  Exec(R"(
INSERT INTO orvex_fis.empresa VALUES (1, 'Empresa Um', 'Um', '1'), (2, 'Empresa Dois', 'Dois', '2');
INSERT INTO orvex_pec.parametros (codigo_empresa, tara_pesagem_carcaca) VALUES (1, 2.0), (2, 3.0);
INSERT INTO orvex_ven.entidade VALUES (1, 'Produtor Um'), (2, 'Produtor Dois'), (3, 'Assessor Três');
INSERT INTO orvex_pcp.linha_producao VALUES (1, 1, 'Linha Um'), (2, 2, 'Linha Dois');
INSERT INTO orvex_pec.especie_gado VALUES (1, 'Boi', 'M', 'D', 60, 1), (2, 'Vaca', 'F', 'D', 0, 1),
  (3, 'Boi Inteiro', 'M', 'U', 60, 2);
INSERT INTO orvex_pec.tipificacao_gado VALUES (1, 'Mercado Interno', 'MI', 0, 0, 0), (2, 'Exportação', 'EX', 0, 0, 1),
  (3, 'Graxaria', 'GX', 1, 0, 0), (4, 'Pesagem DIF', 'DF', 0, 1, 0);
INSERT INTO orvex_pec.tipificacao_carcaca VALUES (1, 'Inteira');
INSERT INTO orvex_pec.qualidade_carcaca VALUES (1, 'Boa'), (2, 'Regular');
INSERT INTO orvex_pec.destino_abate VALUES (1, 'Interno', 'SIF'), (2, 'União Europeia', 'UE'), (3, 'China', 'CN');
INSERT INTO orvex_pec.nomenclatura_abate VALUES (1, 'Linha A'), (2, 'Linha B');
INSERT INTO orvex_pec.tipificacao_carcaca VALUES (2, 'Desossa');
INSERT INTO orvex_pec.classificacao_pesagem VALUES
  (10, 'Leve', 0, 200, 1, 1, 0, 1), (11, 'Médio', 200.1, 300, 1, 1, 0, 1), (12, 'Pesado', 300.1, 400, 1, 1, 1, 0),
  (13, 'Único', 0, 2000, 1, 2, 0, 1), (14, 'Único U', 0, 2000, 1, 3, 0, 1), (20, 'Leve Dois', 0, 2000, 2, 1, 0, 1);
INSERT INTO orvex_pec.ordem_compra_gado VALUES (1, 1, 3, 1, 1), (2, 2, NULL, 2, 2);
INSERT INTO orvex_pec.lote_abate VALUES (1, 'L-001', 1, '2024-05-06', NULL, 1, 1, 0, 0),
  (2, 'L-002', 1, '2024-05-06', NULL, 2, 1, 0, 0), (3, 'L-003', 2, '2024-05-06', NULL, 1, 3, 0, 0);
INSERT INTO orvex_pec.lote_abate_curral (id_lote_abate, quantidade) VALUES (1, 20), (1, 10), (2, 10), (3, 4);
)");
}

}  // namespace stationtest
