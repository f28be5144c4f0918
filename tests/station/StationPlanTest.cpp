// Plans of the station's statements over two months of generated slaughter history: the big
// tables (those that grow with the history) are always reached through an index. The three slowest plans are printed for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "StationDbFixture.h"
#include "station/StationSql.h"
#include "station/StationStore.h"

namespace {

using namespace stationtest;
namespace sql = station::sql;

// Reads the whole file into one string through the stream buffer, so line breaks reach the server
// as they stand in the script. A path that cannot be opened gives an empty string, not an
// exception.
std::string Arquivo(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One explained statement: its label, the plan as text with one line per node or detail, and the
// execution time. `ms` stays 0 for plans made without ANALYZE, because the server prints no
// execution time for them.
struct Plano {
  std::string nome, texto;
  double ms = 0;
};

// Loads the generated history once per test, then offers Explica to turn a statement and its binds
// into a Plano. The rows and the statistics must both be in place before the first Explica call,
// since the planner chooses by table size.
class StationPlan : public StationDb {
 protected:
  void SetUp() override {
    StationDb::SetUp();
    // Objects in pg_temp belong to one database session, so this script and the call to
    // gerar_abate below must go through the same connection.
    Exec(Arquivo(PA_SOURCE_DIR "/db/demo/gerar_abate.sql"));
    animais = Open("SELECT pg_temp.gerar_abate(DATE '2024-05-06', 60, 33) AS n", {})->FieldByName("n").AsInteger();
    // Each weighed half of the history recorded with its token, at its weighing time.
    Exec(
        R"(INSERT INTO orvex_pec.carcaca_pesagem_token (token, id_registro_abate, banda, id_carcaca_pesagem, peso, nome_terminal, data_registro)
            SELECT md5(r.id_registro_abate || 'A'), r.id_registro_abate, 'A', r.id_carcaca_pesagem, 150, 'BALANCA01', r.data_pesagem_banda_a
              FROM orvex_pec.registro_abate r WHERE r.data_pesagem_banda_a IS NOT NULL AND r.id_carcaca_pesagem IS NOT NULL)");
    // Refreshes the planner's statistics after the bulk load. Without it the plans would rest on
    // row estimates from before the inserts and could differ from those of a table that has long
    // held this history.
    Exec("ANALYZE");
  }

  // EXPLAIN (ANALYZE for reads) of one statement with its parameters.
  Plano Explica(const std::string& nome, const std::string& texto, const BindList& binds, bool analisa = true) {
    // EXPLAIN ANALYZE really executes the statement, which gives real times but would also apply a
    // write. Updates and deletes therefore pass `analisa` as false and are only planned, leaving
    // the rows untouched for the statements explained after them.
    auto q = Open((analisa ? "EXPLAIN (ANALYZE, COSTS OFF) " : "EXPLAIN (COSTS OFF) ") + texto, binds);
    Plano p{nome, "", 0};
    for (q->First(); !q->Eof(); q->Next()) {
      const std::string linha = q->Field(0).AsString();
      p.texto += linha + "\n";
      // rfind with position 0 tests only the start of the line. The prefix is 16 characters long,
      // so "Execution Time: 1.234 ms" leaves "1.234 ms", and stod stops at the space and returns
      // 1.234.
      if (linha.rfind("Execution Time: ", 0) == 0) p.ms = std::stod(linha.substr(16));
    }
    return p;
  }

  // The count returned by the generator; the test uses it to prove that the history is large
  // enough.
  int64_t animais = 0;
};

TEST_F(StationPlan, HotStatementsUseIndexesOnTheBigTables) {
  // On small tables the planner rightly prefers a sequential scan, so the index checks below mean
  // something only when the history is large.
  ASSERT_GT(animais, 30000);
  const db::Date dia{2024, 5, 6};
  auto fila = Open(sql::Queue(), {{"data_abate", dia}, {"codigo_empresa", 1}});
  ASSERT_FALSE(fila->IsEmpty());
  // The lot at the head of the queue is used for the per-lot statements, so they run against a lot
  // that has animals instead of finding nothing.
  const int64_t lote = fila->FieldByName("id_lote_abate").AsInteger();
  const int64_t carcaca = Open("SELECT max(id_carcaca_pesagem) AS id FROM orvex_pec.carcaca_pesagem", {})->FieldByName("id").AsInteger();

  std::vector<Plano> planos = {
      // As the station reads them: the head of the queue and the latest halves.
      Explica("Queue", sql::Queue(), {{"data_abate", dia}, {"codigo_empresa", 1}, {"limite", station::kQueueRowsRead}}),
      Explica("Weighed", sql::Weighed(), {{"DATA_ABATE", dia}, {"CODIGO_EMPRESA", 1}, {"LIMITE", station::kWeighedRowsRead}}),
      Explica("LastWeighings", sql::LastWeighings(), {{"data_abate", dia}, {"codigo_empresa", 1}}),
      Explica("OpenLots", sql::OpenLots(), {{"DATA_ABATE", dia}, {"codigo_empresa", 1}}),
      Explica("Queue of a line", sql::Queue(),
              {{"data_abate", dia}, {"codigo_empresa", 1}, {"id_linha_producao", 1}, {"limite", station::kQueueRowsRead}}),
      Explica("OtherTerminalOnQueue", sql::OtherTerminalOnQueue(), {{"nome_terminal", "BALANCA02"}, {"codigo_empresa", 1}}),
      Explica("LotHeader", sql::LotHeader(), {{"id_lote_abate", lote}}),
      Explica("LotTotals", sql::LotTotals(), {{"id_lote_abate", lote}}),
      Explica("DayTotals", sql::DayTotals(), {{"DATA_ABATE", dia}, {"ID_LINHA_PRODUCAO", 1}}),
      Explica("LotByTyping", sql::LotByTyping(), {{"id_lote_abate", lote}}),
      Explica("LotByClass", sql::LotByClass(), {{"id_lote_abate", lote}}),
      Explica("LotAverages", sql::LotAverages(), {{"id_lote_abate", lote}}),
      Explica("LotAveragesBySex", sql::LotAveragesBySex(), {{"id_lote_abate", lote}}),
      Explica("LotByNomenclature", sql::LotByNomenclature(), {{"id_lote_abate", lote}}),
      Explica("HalvesWeighedInLot", sql::HalvesWeighedInLot(), {{"id_lote_abate", lote}}),
      Explica("Carcass", sql::Carcass(), {{"ID_CARCACA_PESAGEM", carcaca}}),
      Explica("WeightClass", sql::WeightClass(), {{"PESO_TOTAL", 250.5}, {"ID_ESPECIE_GADO", 1}, {"CODIGO_EMPRESA", 1}}),
      Explica("CarcassLinkOfDay", sql::CarcassLinkOfDay(), {{"ID_CARCACA_PESAGEM", carcaca}, {"DATA_ABATE", dia}}),
      Explica("CurrentAccountOfCarcass", sql::CurrentAccountOfCarcass(), {{"id_carcaca_pesagem", carcaca}}),
      Explica("LinkHalfA", sql::LinkHalfA(), {{"ID_CARCACA_PESAGEM", carcaca}, {"ID_REGISTRO_ABATE", 7}}, false),
      Explica("UpdateCarcass", sql::UpdateCarcass(),
              CamposCarcaca({{"CARCACA2", 1},
                             {"PESO2", 1},
                             {"SEQUENCIA2", 0},
                             {"ID_CLASSIFICACAO_PESAGEM", 1},
                             {"ID_ENDERECO_ALMOXARIFADO_B", nullptr},
                             {"ID_TIPIFICACAO_GADO_B", nullptr},
                             {"ID_QUALIDADE_CARCACA_B", nullptr},
                             {"OLD_ID_CARCACA_PESAGEM", carcaca}}),
              false),
      Explica("UnlinkHalfB", sql::UnlinkHalfB(), {{"ID_CARCACA_PESAGEM", carcaca}}, false),
      Explica("DeleteCurrentAccountEntry", sql::DeleteCurrentAccountEntry(), {{"sequencial_conta_corrente", 5}}, false),
  };
  // A plan fails if its text holds a sequential scan of a big table; "Parallel Seq Scan on"
  // contains the same words and is caught too. Names match as prefixes, so "carcaca_pesagem" also
  // covers carcaca_pesagem_token. The trailing space in "lote_abate " keeps longer table names
  // that begin the same way from matching.
  for (const auto& p : planos)
    for (const char* tabela : {"registro_abate", "carcaca_pesagem", "lote_abate ", "ordem_compra_gado"})
      EXPECT_EQ(p.texto.find(std::string("Seq Scan on ") + tabela), std::string::npos) << p.nome << "\n" << p.texto;

  // Slowest first. Plans made without ANALYZE have 0 ms and sink to the end, so the three printed
  // below are timed reads.
  std::sort(planos.begin(), planos.end(), [](const Plano& a, const Plano& b) { return a.ms > b.ms; });
  std::cout << animais << " animals generated\n";
  for (size_t i = 0; i < 3; ++i) std::cout << "== " << planos[i].nome << " (" << planos[i].ms << " ms)\n" << planos[i].texto;
}

}  // namespace
