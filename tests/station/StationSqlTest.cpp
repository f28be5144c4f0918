// The station's statements against the real server, on small fixtures that show the rules
// which are easy to get wrong: queue order and filters, heads and rendering in the summaries,
// the header's progress text, class bounds, the scale log, the reversal's company limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StationDbFixture.h"
#include "station/StationSql.h"

namespace {

using namespace stationtest;
namespace sql = station::sql;

class StationSql : public StationDb {
 protected:
  void SetUp() override {
    StationDb::SetUp();
    Referencias();
  }

  // An animal classified at `hora`, both halves pending; `cols`/`vals` add columns.
  void Animal(int id, int lote, const std::string& hora, const std::string& cols = "", const std::string& vals = "") {
    // The id also serves as the slaughter sequence. `cols` and `vals` are appended straight after
    // the last column and value, so each must begin with a comma and both must name the same
    // number of items.
    Exec(
        "INSERT INTO orvex_pec.registro_abate (id_registro_abate, id_lote_abate, data_abate, codigo_empresa,"
        " sequencia_abate, classificado, data_classificacao, id_especie, id_tipificacao, id_qualidade,"
        " id_tipificacao_carcaca, sexo" +
        cols + ") VALUES (" + std::to_string(id) + ", " + std::to_string(lote) + ", '2024-05-06', 1, " + std::to_string(id) +
        ", 1, '2024-05-06 " + hora + "', 1, 1, 1, 1, 'M'" + vals + ")");
  }

  // A carcass row for animal `id` with the halves weighed as given (0 = not weighed); the animal
  // is linked and its weighing times set at `hora` (half B one second later).
  void Carcaca(int id, int lote, const std::string& weightA, const std::string& weightB, int tipA = 1, int tipB = 1, int species = 1,
               int classe = 10, const std::string& hora = "11:00:00") {
    // Carcass and animal share one id, so Animal(id, ...) has to come first; otherwise the UPDATE
    // matches no row and the carcass stays unlinked. Weights are pasted in as SQL text. A weight
    // of "0" leaves that half's time NULL because the CASE has no ELSE: "120" and "0" at 11:00:00
    // set half A's time and keep half B pending.
    Exec(
        "INSERT INTO orvex_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_especie_gado, peso1, peso2,"
        " id_tipificacao_gado, id_tipificacao_gado_b, id_classificacao_pesagem, id_qualidade_carcaca) VALUES (" +
        std::to_string(id) + ", " + std::to_string(lote) + ", " + std::to_string(species) + ", " + weightA + ", " + weightB + ", " +
        std::to_string(tipA) + ", " + std::to_string(tipB) + ", " + std::to_string(classe) +
        ", 1);"
        "UPDATE orvex_pec.registro_abate SET id_carcaca_pesagem = " +
        std::to_string(id) + ", data_pesagem_banda_a = CASE WHEN " + weightA + " > 0 THEN timestamp '2024-05-06 " + hora + "' END" +
        ", data_pesagem_banda_b = CASE WHEN " + weightB + " > 0 THEN timestamp '2024-05-06 " + hora +
        "' + interval '1 second' END WHERE id_registro_abate = " + std::to_string(id));
  }

  // Binds no row limit, so the tests see the whole queue of the day for the given company.
  std::unique_ptr<db::Query> Fila(int empresa = 1) { return Open(sql::Queue(), {{"data_abate", kDia}, {"codigo_empresa", empresa}}); }

  // "id/banda" of every row, in order.
  static std::vector<std::string> Meias(db::Query& q, const char* idColumn = "id_registro_abate") {
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName(idColumn).AsString() + "/" + q.FieldByName("banda").AsString());
    // Goes back to the first row, so a test can call Meias and then read fields of the top row
    // directly.
    q.First();
    return out;
  }
};

using V = std::vector<std::string>;

TEST_F(StationSql, QueueListsHalfABeforeHalfBAndSkipsDifHalvesAndOtherCompanies) {
  Animal(1, 1, "10:00:00");
  Animal(2, 1, "09:59:00", ", data_pesagem_banda_a", ", '2024-05-06 10:01:00'");  // only half B left
  Animal(3, 1, "09:00:00", ", classificado_dif", ", 1");                          // half A goes to DIF
  Animal(4, 1, "09:30:00", ", classificado_dif_banda_b", ", 2");                  // half B goes to DIF
  Animal(5, 1, "08:00:00");
  Exec("UPDATE orvex_pec.registro_abate SET classificado = 0 WHERE id_registro_abate = 5");  // not classified yet
  Animal(6, 2, "08:00:00");                                                                  // company 2's lot
  auto q = Fila();
  // The order follows the classification time: 3 at 09:00, 4 at 09:30, 2 at 09:59, 1 at 10:00,
  // with A before B inside one animal. Animals 3 and 4 each lose the half marked for DIF, and
  // animal 2 has already had half A weighed. Animal 5 would come first at 08:00 but is not
  // classified.
  EXPECT_EQ(Meias(*q), (V{"3/B", "4/A", "2/B", "1/A", "1/B"}));
  EXPECT_EQ(q->FieldByName("linha").AsInteger(), 1);
  // `linha` numbers the rows that are left after filtering, so the last of the five halves carries
  // 5 with no gaps for the skipped ones.
  q->Last();
  EXPECT_EQ(q->FieldByName("linha").AsInteger(), 5);
  EXPECT_EQ(q->FieldByName("hora_classificacao").AsString(), "10:00:00");
  EXPECT_EQ(q->FieldByName("peso_minimo").AsString(), "60");
  EXPECT_EQ(q->FieldByName("pecuarista").AsString(), "Produtor Um");
  // Animal 6 is equally classified at 08:00, yet it shows up only when company 2 asks.
  EXPECT_EQ(Meias(*Fila(2)), (V{"6/A", "6/B"}));
}

TEST_F(StationSql, SeparateHalfClassificationQueuesHalfBWithItsOwnTypingQualityAndDestination) {
  const std::string cols =
      ", id_tipificacao_b, id_qualidade_b, procedencia_final, procedencia_final_b, id_endereco_almoxarifado, id_endereco_almoxarifado_b";
  Animal(1, 1, "10:00:00", cols, ", 2, 2, 3, 2, 71, 72");
  Animal(2, 1, "10:05:00", cols, ", 2, 2, NULL, NULL, 81, 82");  // destinations fall back to the lot's

  // One setting of the company parameter together with the state of half B's classification.
  // `tipB1` is the expected typing of half B for both animals and doubles as the expected quality,
  // because the fixture gives typing and quality the same numbers. `siglaB1` applies to animal 1
  // alone. Both are empty in the middle case, where no B row appears to be compared.
  struct Caso {
    int utiliza, classificadoB;
    V meias;
    const char* tipB1;
    const char* siglaB1;
  } casos[] = {
      {0, 0, {"1/A", "1/B", "2/A", "2/B"}, "1", "CN"},  // halves together: B carries the animal's typing
      {1, 0, {"1/A", "2/A"}, "", ""},                   // B waits for its own classification
      {1, 1, {"1/A", "2/A", "1/B", "2/B"}, "2", "UE"},  // B classified at 10:30 on its own
  };
  for (const auto& c : casos) {
    // The second UPDATE has no WHERE, so it resets both animals on every pass and no case inherits
    // the state of the one before. With `classificadoB` at 0 the time goes back to NULL. With 1,
    // both B halves are classified at 10:30, after the A halves of 10:00 and 10:05, which is why
    // they move behind them in the queue.
    Exec("UPDATE orvex_pec.parametros SET utiliza_desclassificacao_banda = " + std::to_string(c.utiliza) +
         " WHERE codigo_empresa = 1; UPDATE orvex_pec.registro_abate SET classificado_banda_b = " + std::to_string(c.classificadoB) +
         ", data_class_banda_b = CASE WHEN " + std::to_string(c.classificadoB) + " = 1 THEN timestamp '2024-05-06 10:30:00' END");
    auto q = Fila();
    EXPECT_EQ(Meias(*q), c.meias) << "utiliza " << c.utiliza;
    for (q->First(); !q->Eof(); q->Next()) {
      const bool b = q->FieldByName("banda").AsString() == "B";
      const int id = static_cast<int>(q->FieldByName("id_registro_abate").AsInteger());
      // Reproduces the addresses inserted above: animal 1 gives 10 + 61 = 71 for half A and 72 for
      // half B, animal 2 gives 81 and 82. Half B keeps its own address even when it carries the
      // animal's typing.
      EXPECT_EQ(q->FieldByName("id_endereco_almoxarifado").AsInteger(), id * 10 + 61 + (b ? 1 : 0));
      // Half A must show the animal's typing 1 in every case; the parameter may only change half
      // B.
      if (!b) {
        EXPECT_EQ(q->FieldByName("id_tipificacao_gado").AsString(), "1");
        continue;
      }
      EXPECT_EQ(q->FieldByName("id_tipificacao_gado").AsString(), c.tipB1);
      EXPECT_EQ(q->FieldByName("id_qualidade_carcaca").AsString(), c.tipB1);
      // Animal 2 has no destination of its own: lot 1's applies.
      EXPECT_EQ(q->FieldByName("sigla").AsString(), id == 1 ? c.siglaB1 : "SIF");
    }
  }
}

TEST_F(StationSql, DifHalvesAreHiddenFromTheWeighedGridAndTheReversal) {
  Animal(1, 1, "10:00:00", ", classificado_dif_banda_b", ", 1");
  Carcaca(1, 1, "120.5", "118.0", 1, 1, 1, 11, "11:00:00");
  auto grid = Open(sql::Weighed(), {{"DATA_ABATE", kDia}, {"CODIGO_EMPRESA", 1}});
  EXPECT_EQ(Meias(*grid, "id_carcaca_pesagem"), (V{"1/A"}));
  EXPECT_EQ(grid->FieldByName("Peso").AsString(), "120.5");
  // The total still includes the hidden half: 120.5 + 118.0 = 238.5. Only the row of half B is
  // left out.
  EXPECT_EQ(grid->FieldByName("Total").AsString(), "238.5");
  EXPECT_EQ(grid->FieldByName("Rastreabilidade").AsInteger(), 1);
  EXPECT_EQ(grid->FieldByName("hora_pesagem").AsString(), "11:00:00");
  auto ultimo = Open(sql::LastWeighings(), {{"data_abate", kDia}, {"codigo_empresa", 1}});
  EXPECT_EQ(Meias(*ultimo, "id_carcaca_pesagem"), (V{"1/A"}));
  // Although only half A is listed, the carcass still reports two halves, since both have been
  // weighed.
  EXPECT_EQ(ultimo->FieldByName("possui_duas_bandas").AsInteger(), 2);
}

TEST_F(StationSql, WeighedGridIsMostRecentFirstWithHalfBTypingFallingBackToHalfA) {
  Animal(1, 1, "10:00:00");
  Animal(2, 1, "10:01:00");
  Carcaca(1, 1, "120", "110", 1, 2, 1, 11, "11:00:00");
  // Carcaca wrote typing 2 for half B. Clearing it makes the first grid row, which is 1/B, fall
  // back to half A's typing 1, the "Mercado Interno" expected below.
  Exec("UPDATE orvex_pec.carcaca_pesagem SET id_tipificacao_gado_b = NULL WHERE id_carcaca_pesagem = 1");
  Carcaca(2, 1, "100", "0", 2, 2, 1, 10, "11:00:01");  // A at the same second as animal 1's B
  auto grid = Open(sql::Weighed(), {{"DATA_ABATE", kDia}, {"CODIGO_EMPRESA", 1}});
  // Half B of animal 1 is weighed one second after its half A, at 11:00:01, the same second as
  // half A of animal 2. The expected order fixes how that tie is resolved; 1/A at 11:00:00 comes
  // last.
  EXPECT_EQ(Meias(*grid, "id_carcaca_pesagem"), (V{"1/B", "2/A", "1/A"}));
  EXPECT_EQ(grid->FieldByName("linha").AsInteger(), 1);
  EXPECT_EQ(grid->FieldByName("Tipificação").AsString(), "Mercado Interno");
  EXPECT_EQ(grid->FieldByName("id_grupo_especie").AsInteger(), 1);
  EXPECT_TRUE(Open(sql::Weighed(), {{"DATA_ABATE", kDia}, {"CODIGO_EMPRESA", 2}})->IsEmpty());
}

TEST_F(StationSql, ReversalTakesTheLatestWeighingOfTheStationsCompanyOnly) {
  Animal(1, 1, "10:00:00");
  Animal(2, 2, "10:00:00");  // company 2, weighed later by another station
  Carcaca(1, 1, "120", "0", 1, 1, 1, 10, "11:00:00");
  Carcaca(2, 2, "130", "125", 1, 1, 1, 20, "11:30:00");
  auto um = Open(sql::LastWeighings(), {{"data_abate", kDia}, {"codigo_empresa", 1}});
  // Company 2 weighed half an hour later, at 11:30. If the company filter were lost, its carcass
  // would head this list and one station would reverse another's weighing.
  EXPECT_EQ(Meias(*um, "id_carcaca_pesagem"), (V{"1/A"}));
  EXPECT_EQ(um->FieldByName("possui_duas_bandas").AsInteger(), 1);
  EXPECT_EQ(um->FieldByName("peso_total").AsString(), "120");
  auto dois = Open(sql::LastWeighings(), {{"data_abate", kDia}, {"codigo_empresa", 2}});
  // Half B comes first because its time is one second later, and `peso` on that row is then half
  // B's own 125, not the carcass total.
  EXPECT_EQ(Meias(*dois, "id_carcaca_pesagem"), (V{"2/B", "2/A"}));
  EXPECT_EQ(dois->FieldByName("peso").AsString(), "125");
  EXPECT_TRUE(Open(sql::LastWeighings(), {{"data_abate", db::Date{2024, 5, 7}}, {"codigo_empresa", 1}})->IsEmpty());
}

TEST_F(StationSql, ClassSummaryCountsHalfAHeadForASingleHalf) {
  // The index becomes the last digit of the seconds, so this form of the time works only up to 9
  // animals.
  for (int i = 1; i <= 4; ++i) Animal(i, 1, "10:00:0" + std::to_string(i));
  Carcaca(1, 1, "120", "110", 1, 1, 1, 11);
  Carcaca(2, 1, "100", "105", 1, 1, 1, 11);
  Carcaca(3, 1, "90", "95", 1, 1, 1, 10);
  Carcaca(4, 1, "80", "0", 1, 1, 1, 10);
  auto q = Open(sql::LotByClass(), {{"id_lote_abate", 1}});
  ASSERT_EQ(q->RecordCount(), 2);
  EXPECT_EQ(q->FieldByName("Classificação").AsString(), "Leve");
  // The class of carcasses 3 and 4 holds three halves, hence 1.5 heads. Its total is 90 + 95 + 80
  // = 265 and the average is per head, not per row: 265 / 1.5 = 176.67.
  EXPECT_EQ(q->FieldByName("Cabeças").AsFloat(), 1.5);
  EXPECT_EQ(q->FieldByName("Total").AsFloat(), 265);
  EXPECT_EQ(q->FieldByName("Média").AsString(), "176.67");
  q->Next();
  EXPECT_EQ(q->FieldByName("Cabeças").AsFloat(), 2);
  // Across both classes the heads must add up to the seven weighed halves: 7 / 2 = 3.5.
  double cabecas = 0;
  for (q->First(); !q->Eof(); q->Next()) cabecas += q->FieldByName("Cabeças").AsFloat();
  EXPECT_EQ(cabecas, 3.5);
}

TEST_F(StationSql, LotTotalCountsARenderingHalfApart) {
  Animal(1, 1, "10:00:00");
  Carcaca(1, 1, "120", "0", 3, 1);  // rendering typing on the only weighed half
  auto q = Open(sql::LotTotals(), {{"id_lote_abate", 1}});
  ASSERT_EQ(q->RecordCount(), 1);
  // A rendering half moves from Pesadas to Graxaria, but its 120 kg stays in the total weight.
  // With no weighed heads the averages must come out as 0, not as a division error. What remains
  // is 30 - 0 - 0.5 = 29.5.
  EXPECT_EQ(q->FieldByName("Pesadas").AsFloat(), 0);
  EXPECT_EQ(q->FieldByName("Graxaria").AsFloat(), 0.5);
  EXPECT_EQ(q->FieldByName("Média @").AsFloat(), 0);
  EXPECT_EQ(q->FieldByName("Média Kg").AsFloat(), 0);
  EXPECT_EQ(q->FieldByName("Total Peso").AsFloat(), 120);
  EXPECT_EQ(q->FieldByName("quantidade_lote").AsInteger(), 30);
  EXPECT_EQ(q->FieldByName("Restantes").AsFloat(), 29.5);
  EXPECT_EQ(q->FieldByName("pecuarista").AsString(), "Produtor Um");
  EXPECT_EQ(q->FieldByName("id_linha_producao").AsInteger(), 1);

  Animal(2, 1, "10:01:00");
  Carcaca(2, 1, "150", "140", 1, 1);
  q = Open(sql::LotTotals(), {{"id_lote_abate", 1}});
  EXPECT_EQ(q->FieldByName("Pesadas").AsFloat(), 1);
  EXPECT_EQ(q->FieldByName("Média Kg").AsString(), "410.0");  // all the lot's weight over its heads
  // Heads counted here are only those of animal 2, while the weight also includes the rendering
  // half: (120 + 150 + 140) / 1 = 410. One arroba is 15 kg, so 410 / 15 gives 27.3. Remaining: 30
  // - 1 - 0.5 = 28.5.
  EXPECT_EQ(q->FieldByName("Média @").AsString(), "27.3");
  EXPECT_EQ(q->FieldByName("Restantes").AsFloat(), 28.5);
  // A lot without carcasses yields no row at all, so a caller has to handle an empty result here
  // and not expect zeros.
  EXPECT_TRUE(Open(sql::LotTotals(), {{"id_lote_abate", 3}})->IsEmpty());
}

TEST_F(StationSql, DaySummaryAddsEachHalfsContribution) {
  // `pesadas` and `graxaria` are what one carcass adds to the day, not the day's totals; the loop
  // accumulates them.
  struct Caso {
    const char* weightA;
    const char* weightB;
    int tipA, tipB, species, classe;
    double pesadas, graxaria;
  } casos[] = {
      {"120", "110", 1, 1, 1, 11, 1, 0},      // both halves
      {"120", "0", 1, 1, 1, 10, 0.5, 0},      // one half
      {"240", "0", 1, 1, 3, 14, 1, 0},        // single-weighing species: the whole carcass
      {"120", "110", 3, 1, 1, 11, 0.5, 0.5},  // half A to rendering
      {"120", "0", 1, 4, 1, 10, 1, 0},        // unweighed half B of a DIF typing counts
      {"0", "0", 3, 3, 1, 10, 0, 1},          // rendering typings count even unweighed
  };
  // The running sums are compared exactly. That works because they are made of halves, which a
  // double holds without rounding error. After the six cases they reach 4 weighed and 1.5 to
  // rendering, leaving 34 - 4 - 1.5 = 28.5.
  double pesadas = 0, graxaria = 0;
  int id = 0;
  for (const auto& c : casos) {
    ++id;
    // Odd cases go to lot 1 and even ones to lot 3, so the day's figures must add up over both
    // lots of the line.
    Animal(id, id % 2 ? 1 : 3, "10:00:00");
    Carcaca(id, id % 2 ? 1 : 3, c.weightA, c.weightB, c.tipA, c.tipB, c.species, c.classe);
    pesadas += c.pesadas;
    graxaria += c.graxaria;
    auto q = Open(sql::DayTotals(), {{"DATA_ABATE", kDia}, {"ID_LINHA_PRODUCAO", 1}});
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("cabecas").AsFloat(), 34);  // lots 1 and 3; lot 2 is on line 2
    EXPECT_EQ(q->FieldByName("pesadas").AsFloat(), pesadas) << "after case " << id;
    EXPECT_EQ(q->FieldByName("graxaria").AsFloat(), graxaria) << "after case " << id;
    EXPECT_EQ(q->FieldByName("restantes").AsFloat(), 34 - pesadas - graxaria);
  }
  // None of the carcasses above may leak into the other production line, which still shows its 10
  // animals and nothing weighed.
  auto outra = Open(sql::DayTotals(), {{"DATA_ABATE", kDia}, {"ID_LINHA_PRODUCAO", 2}});
  EXPECT_EQ(outra->FieldByName("cabecas").AsFloat(), 10);
  EXPECT_EQ(outra->FieldByName("pesadas").AsFloat(), 0);
}

// The header counts the lot's animals begun (its carcass rows) beside its animals; the animal on
// the scale is the screen's to add.
TEST_F(StationSql, HeaderCountsTheAnimalsBegunAndTheLotsAnimals) {
  // The header must return its row before anything is weighed, with a count of 0, unlike the lot
  // totals, which come back empty.
  auto vazio = Open(sql::LotHeader(), {{"id_lote_abate", 1}});
  EXPECT_EQ(vazio->FieldByName("quantidade_pesadas").AsInteger(), 0);
  EXPECT_EQ(vazio->FieldByName("quantidade_animais").AsInteger(), 30);
  Animal(1, 1, "10:00:00");
  Carcaca(1, 1, "120", "0");
  auto q = Open(sql::LotHeader(), {{"id_lote_abate", 1}});
  ASSERT_EQ(q->RecordCount(), 1);
  // Only half A is weighed, yet the count is a whole 1: a carcass row counts as soon as it exists,
  // without the half heads of the summaries.
  EXPECT_EQ(q->FieldByName("quantidade_pesadas").AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("quantidade_animais").AsInteger(), 30);
  EXPECT_EQ(q->FieldByName("id_entidade_acessor").AsInteger(), 3);
  EXPECT_EQ(q->FieldByName("lote").AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("pecuarista").AsString(), "Produtor Um");
}

TEST_F(StationSql, WeightClassBoundsAreInclusiveAndOnlyActiveClassesCount) {
  // A weight to classify, the species and company it is looked up for, and the id of the expected
  // class as text.
  struct Caso {
    double peso;
    int species, empresa;
    const char* classe;  // "" = none
  } casos[] = {
      {0, 1, 1, "10"},
      {200, 1, 1, "10"},
      {200.05, 1, 1, ""},
      {200.1, 1, 1, "11"},         // bound as a double: sent as 200.09999999999999
      {180.0 + 20.1, 1, 1, "11"},  // 200.10000000000002
      {300, 1, 1, "11"},
      {350, 1, 1, ""},  // the only class for 350 is inactive
      {150, 1, 2, "20"},
      {150, 2, 2, ""},  // company and species must both match
  };
  for (const auto& c : casos) {
    // The classes leave gaps: 200 belongs to class 10 and 200.1 to class 11, so 200.05 finds none.
    // A double cannot hold 200.1 exactly, so the statement has to absorb that noise; otherwise a
    // weight sent as 200.09999999999999 would drop into the gap just below class 11.
    auto q = Open(sql::WeightClass(), {{"PESO_TOTAL", c.peso}, {"ID_ESPECIE_GADO", c.species}, {"CODIGO_EMPRESA", c.empresa}});
    EXPECT_EQ(q->FieldByName("id_classificacao_pesagem").AsString(), c.classe) << c.peso;
  }
}

TEST_F(StationSql, RecordingStatementsWriteTheCarcassRowAndTheAnimalsLink) {
  Animal(1, 1, "10:00:00");
  EXPECT_TRUE(Open(sql::Carcass(), {{"ID_CARCACA_PESAGEM", 1}})->IsEmpty());
  // The sum over a lot with no animals is NULL, while lot 1, which has an animal but no weighing
  // yet, gives 0. Code that reads `qtde` has to accept both.
  EXPECT_TRUE(Open(sql::HalvesWeighedInLot(), {{"id_lote_abate", 3}})->FieldByName("qtde").IsNull());
  EXPECT_EQ(Open(sql::HalvesWeighedInLot(), {{"id_lote_abate", 1}})->FieldByName("qtde").AsInteger(), 0);

  // PESO1 is not in this list, so the 247.0 read back below comes from the values CamposCarcaca
  // fills in itself. Half B's fields are given as 0 or null because only half A has been weighed
  // at this point.
  EXPECT_EQ(Run(sql::InsertCarcass(), CamposCarcaca({{"CARCACA2", 0},
                                                     {"PESO2", 0},
                                                     {"SEQUENCIA2", 0},
                                                     {"ID_CARCACA_PESAGEM", 1},
                                                     {"ID_CLASSIFICACAO_PESAGEM", 11},
                                                     {"ID_LOTE_ABATE", 1},
                                                     {"CODIGO_ALMOXARIFADO", nullptr},
                                                     {"ID_QUALIDADE_CARCACA_B", nullptr},
                                                     {"ID_TIPIFICACAO_GADO_B", nullptr},
                                                     {"LOCAL_PESAGEM_DIF", "B"}})),
            1);
  // Inserting the carcass does not tie it to the animal. The link appears only after LinkHalfA,
  // which is also what raises the lot's count of weighed halves to 1 and takes half A out of the
  // queue.
  EXPECT_TRUE(Open(sql::CarcassLinkOfDay(), {{"ID_CARCACA_PESAGEM", 1}, {"DATA_ABATE", kDia}})->IsEmpty());
  EXPECT_EQ(Run(sql::LinkHalfA(), {{"ID_CARCACA_PESAGEM", 1}, {"ID_REGISTRO_ABATE", 1}}), 1);
  EXPECT_FALSE(Open(sql::CarcassLinkOfDay(), {{"ID_CARCACA_PESAGEM", 1}, {"DATA_ABATE", kDia}})->IsEmpty());
  EXPECT_EQ(Open(sql::HalvesWeighedInLot(), {{"id_lote_abate", 1}})->FieldByName("qtde").AsInteger(), 1);
  EXPECT_EQ(Meias(*Fila()), (V{"1/B"}));

  auto q = Open(sql::Carcass(), {{"ID_CARCACA_PESAGEM", 1}});
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("Número Carcaça1").AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("Peso").AsFloat(), 247.0);
  EXPECT_EQ(q->FieldByName("Total").AsFloat(), 247.0);
  EXPECT_EQ(q->FieldByName("Espécie").AsString(), "Boi");
  EXPECT_EQ(q->FieldByName("Classificação").AsString(), "Médio");
  EXPECT_EQ(q->FieldByName("gera_quarteio_virtual").AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("pesagem_unica").AsString(), "D");
  EXPECT_EQ(q->FieldByName("local_pesagem_dif").AsString(), "B");
  EXPECT_FALSE(q->FieldByName("data_pesagem").IsNull());

  // Half B: the update object writes the other half and the class of the total.
  EXPECT_EQ(Run(sql::UpdateCarcass(), CamposCarcaca({{"CARCACA2", 2},
                                                     {"PESO2", 240.3},
                                                     {"SEQUENCIA2", 2},
                                                     {"ID_CLASSIFICACAO_PESAGEM", 12},
                                                     {"ID_ENDERECO_ALMOXARIFADO_B", 9},
                                                     {"ID_TIPIFICACAO_GADO_B", 1},
                                                     {"ID_QUALIDADE_CARCACA_B", 2},
                                                     {"OLD_ID_CARCACA_PESAGEM", 1}})),
            1);
  EXPECT_EQ(Run(sql::LinkHalfB(), {{"ID_CARCACA_PESAGEM", 1}, {"ID_REGISTRO_ABATE", 1}}), 1);
  // Only once LinkHalfB has run is the animal finished; updating the carcass row alone would leave
  // half B waiting in the queue.
  EXPECT_TRUE(Fila()->IsEmpty());
  EXPECT_EQ(Open(sql::HalvesWeighedInLot(), {{"id_lote_abate", 1}})->FieldByName("qtde").AsInteger(), 2);
  // 240.3 travels as 240.30000000000001; the row keeps the station's four decimals.
  q = Open(sql::Carcass(), {{"ID_CARCACA_PESAGEM", 1}});
  // Compared as text so that the scale is checked along with the value: 247.0 + 240.3 must read
  // 487.3000, with no trace of the binary rounding.
  EXPECT_EQ(q->FieldByName("peso2").AsString(), "240.3000");
  EXPECT_EQ(q->FieldByName("Total").AsString(), "487.3000");
  EXPECT_EQ(Run(sql::DeleteCarcass(), {{"ID_CARCACA_PESAGEM", 1}}), 1);
}

TEST_F(StationSql, ReversalStatementsKeepOrDropTheRowAndFreeUnusedCurrentAccounts) {
  Animal(1, 1, "10:00:00");
  Animal(2, 1, "10:01:00");
  Carcaca(1, 1, "120", "130", 1, 1, 1, 11);
  Carcaca(2, 1, "100", "0");
  // Entry 502 is inserted before 501, so getting 501 below cannot be an accident of insertion
  // order. Entry 600 belongs to no carcass.
  Exec(
      "UPDATE orvex_pec.carcaca_pesagem SET sequencial_conta_corrente1 = 501, sequencial_conta_corrente2 = 502"
      " WHERE id_carcaca_pesagem = 1;"
      "INSERT INTO orvex_ven.conta_corrente_produto VALUES (502, 1), (501, 1), (600, 2);");
  EXPECT_EQ(Open(sql::CurrentAccountOfCarcass(), {{"id_carcaca_pesagem", 1}})->FieldByName("sequencial_conta_corrente").AsInteger(), 501);
  EXPECT_TRUE(Open(sql::CurrentAccountOfCarcass(), {{"id_carcaca_pesagem", 9}})->IsEmpty());

  // Both halves weighed: half B goes, the row stays with the class of half A's weight.
  EXPECT_EQ(Run(sql::ClearWeightOfHalfB(), {{"ID_CARCACA_PESAGEM", 1}, {"ID_CLASSIFICACAO_PESAGEM", 10}}), 1);
  EXPECT_EQ(Run(sql::UnlinkHalfB(), {{"ID_CARCACA_PESAGEM", 1}}), 1);
  auto c = Open("SELECT * FROM orvex_pec.carcaca_pesagem WHERE id_carcaca_pesagem = 1", {});
  EXPECT_EQ(c->FieldByName("peso2").AsFloat(), 0);
  EXPECT_TRUE(c->FieldByName("sequencial_conta_corrente2").IsNull());
  EXPECT_EQ(c->FieldByName("sequencial_conta_corrente1").AsInteger(), 501);
  EXPECT_EQ(c->FieldByName("id_classificacao_pesagem").AsInteger(), 10);
  // Animal 1's half B is back in its old place by classification time, ahead of animal 2, whose
  // half B was never weighed.
  EXPECT_EQ(Meias(*Fila()), (V{"1/B", "2/B"}));

  // An entry still linked from a carcass stays; a free one goes.
  EXPECT_EQ(Run(sql::DeleteCurrentAccountEntry(), {{"sequencial_conta_corrente", 501}}), 0);
  // Entry 502 can go only because the reversal above has removed its link from the carcass. Tried
  // before that step, the delete would affect 0 rows, as it does for 501.
  EXPECT_EQ(Run(sql::DeleteCurrentAccountEntry(), {{"sequencial_conta_corrente", 502}}), 1);

  // Only half: the row goes, the animal's half is queued again.
  EXPECT_EQ(Run(sql::UnlinkHalfA(), {{"ID_CARCACA_PESAGEM", 2}}), 1);
  EXPECT_EQ(Run(sql::DeleteCarcass(), {{"ID_CARCACA_PESAGEM", 2}}), 1);
  EXPECT_EQ(Meias(*Fila()), (V{"1/B", "2/A", "2/B"}));
}

TEST_F(StationSql, LotSummariesPerTypingSpeciesSexAndNomenclature) {
  const std::string cols = ", id_nomenclatura_abate";
  Animal(1, 1, "10:00:00", cols, ", 1");
  Animal(2, 1, "10:01:00", cols, ", 1");
  Animal(3, 1, "10:02:00");
  // Chosen so that each summary groups differently: carcass 1 has a different typing on each half,
  // carcass 2 has a single half, and carcass 3 is of another species and has no nomenclature.
  Carcaca(1, 1, "120", "130", 1, 2, 1, 11);
  Carcaca(2, 1, "100", "0", 1, 1, 1, 10);
  Carcaca(3, 1, "90", "95", 2, 2, 2, 13);

  auto tip = Open(sql::LotByTyping(), {{"id_lote_abate", 1}});
  ASSERT_EQ(tip->RecordCount(), 2);
  EXPECT_EQ(tip->FieldByName("Tipificação").AsString(), "Exportação");  // 130 (B of 1) + 90 + 95
  EXPECT_EQ(tip->FieldByName("Cabeças").AsFloat(), 1.5);
  EXPECT_EQ(tip->FieldByName("Total").AsFloat(), 315);
  EXPECT_EQ(tip->FieldByName("Média").AsFloat(), 210);
  tip->Next();
  // Typing 1 collects half A of carcass 1 and the only half of carcass 2: two halves make one
  // head, so the average equals the total, 220.
  EXPECT_EQ(tip->FieldByName("Cabeças").AsFloat(), 1);  // 120 + 100
  EXPECT_EQ(tip->FieldByName("Média").AsFloat(), 220);

  // The lot's rows carry the label the station gives them, in the operator's language.
  auto media = Open(sql::LotAverages(), {{"id_lote_abate", 1}, {"rotulo_media_geral", "Promedio general"}});
  ASSERT_EQ(media->RecordCount(), 3);
  EXPECT_EQ(media->FieldByName("media").AsString(), "Boi");
  EXPECT_EQ(media->FieldByName("kg").AsString(), "175.00");  // per carcass row: 350 / 2
  EXPECT_EQ(media->FieldByName("arroba").AsString(), "11.67");
  media->Last();
  EXPECT_EQ(media->FieldByName("media").AsString(), "Promedio general");
  // The closing row covers every carcass of the lot: (250 + 100 + 185) / 3 = 178.33. It divides by
  // rows, so the single half of carcass 2 weighs as much in the average as a full carcass.
  EXPECT_EQ(media->FieldByName("kg").AsString(), "178.33");

  auto sex = Open(sql::LotAveragesBySex(), {{"id_lote_abate", 1}, {"rotulo_media_geral", "Average"}});
  ASSERT_EQ(sex->RecordCount(), 3);
  EXPECT_EQ(sex->FieldByName("descricao").AsString(), "Boi");
  EXPECT_EQ(sex->FieldByName("cabecas").AsFloat(), 1.5);
  // Here the divisor is heads, not rows, so the same 350 kg gives 350 / 1.5 = 233.33, against
  // 175.00 above, and 233.33 / 15 = 15.56 arrobas.
  EXPECT_EQ(sex->FieldByName("media_kg").AsString(), "233.33");
  EXPECT_EQ(sex->FieldByName("media_arroba").AsString(), "15.56");
  sex->Last();
  EXPECT_EQ(sex->FieldByName("descricao").AsString(), "Average");
  EXPECT_EQ(sex->FieldByName("cabecas").AsFloat(), 2.5);
  EXPECT_EQ(sex->FieldByName("kg").AsFloat(), 535);

  auto nom =
      Open(sql::LotByNomenclature(), {{"id_lote_abate", 1}, {"rotulo_sem_linha", "Sin línea"}, {"rotulo_total_lote", "Total tropa"}});
  ASSERT_EQ(nom->RecordCount(), 3);
  EXPECT_EQ(nom->FieldByName("nomenclatura").AsString(), "Linha A");
  EXPECT_EQ(nom->FieldByName("quantidade").AsFloat(), 1.5);
  // Shares are taken on heads: 1.5 of 2.5 is 60.0 and the remaining 1 of 2.5 is 40.0. Animal 3 has
  // no nomenclature, so its row carries the label bound by the caller, as the total row does.
  EXPECT_EQ(nom->FieldByName("percentual").AsString(), "60.0");
  nom->Next();
  EXPECT_EQ(nom->FieldByName("nomenclatura").AsString(), "Sin línea");
  EXPECT_EQ(nom->FieldByName("percentual").AsString(), "40.0");
  nom->Next();
  EXPECT_EQ(nom->FieldByName("nomenclatura").AsString(), "Total tropa");
  EXPECT_EQ(nom->FieldByName("quantidade").AsFloat(), 2.5);
  EXPECT_EQ(nom->FieldByName("percentual").AsFloat(), 100);
}

TEST_F(StationSql, WeighingParametersPreferTheAgentAndTheFactorLoadSkipsInactiveRows) {
  Exec(
      "INSERT INTO orvex_pec.parametro_pesagem VALUES (1, 'K', 2, 0, 0, 0, 1, 1);"
      "INSERT INTO orvex_pec.parametro_pesagem_assessor VALUES (1, 3, 'A', 0, 0, 2.5, 1.5, 1, 0);");
  // The unfiltered load returns the agent's own row first, even though it is inactive. The active
  // load skips it and falls back to the general row, with factor 2.
  auto todos = Open(sql::AllWeighingFactors(), {{"id_entidade", 3}});
  EXPECT_EQ(todos->FieldByName("tipo_fator").AsString(), "A");
  auto ativos = Open(sql::ActiveWeighingFactors(), {{"id_entidade", 3}});
  ASSERT_EQ(ativos->RecordCount(), 1);
  EXPECT_EQ(ativos->FieldByName("tipo_fator").AsString(), "K");
  EXPECT_EQ(ativos->FieldByName("fator").AsInteger(), 2);
  // An entity without a row of its own also gets the general parameters.
  EXPECT_EQ(Open(sql::ActiveWeighingFactors(), {{"id_entidade", 0}})->FieldByName("tipo_fator").AsString(), "K");

  // A group with no tare configured returns no row, not a tare of 0; the value appears only after
  // the insert below.
  EXPECT_EQ(Open(sql::SpeciesGroupTare(), {{"id_grupo_especie", 1}, {"codigo_empresa", 1}})->RecordCount(), 0);
  Exec("INSERT INTO orvex_pec.tara_grupo_especie VALUES (1, 1, 3.5)");
  EXPECT_EQ(Open(sql::SpeciesGroupTare(), {{"id_grupo_especie", 1}, {"codigo_empresa", 1}})->FieldByName("tara").AsFloat(), 3.5);
}

TEST_F(StationSql, CompanyParametersAndOpenLots) {
  auto p = Open(sql::CompanyParameters(), {{"codigo_empresa", 1}});
  ASSERT_EQ(p->RecordCount(), 1);
  // With no label layout assigned the flag reads 0. It turns to 1 only when the company points to
  // a layout that is active, which the statements below set up.
  EXPECT_EQ(p->FieldByName("layout_ativo").AsInteger(), 0);  // no layout
  EXPECT_EQ(p->FieldByName("tara_pesagem_carcaca").AsFloat(), 2.0);
  // The same batch closes lot 3, so the list of open lots further down has a closed lot of the
  // right company and day to leave out.
  Exec(
      "INSERT INTO orvex_ven.layout_exp (id_layout_exp, ativo) VALUES (5, 1);"
      "UPDATE orvex_pec.parametros SET layout_etiqueta_classificacao = 5 WHERE codigo_empresa = 1;"
      "UPDATE orvex_pec.lote_abate SET data_encerramento = '2024-05-06 18:00' WHERE id_lote_abate = 3");
  EXPECT_EQ(Open(sql::CompanyParameters(), {{"codigo_empresa", 1}})->FieldByName("layout_ativo").AsInteger(), 1);

  auto lotes = Open(sql::OpenLots(), {{"DATA_ABATE", kDia}, {"codigo_empresa", 1}});
  ASSERT_EQ(lotes->RecordCount(), 1);  // lot 3 is closed, lot 2 belongs to company 2
  EXPECT_EQ(lotes->FieldByName("numero_lote").AsString(), "L-001");
  EXPECT_EQ(lotes->FieldByName("pecuarista").AsString(), "Produtor Um");
}

}  // namespace
