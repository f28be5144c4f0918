#include "EcoTraceSim.h"
#include "StationFixture.h"
#include "session/SharedSession.h"

namespace {

class Reversal : public StationTest {
 protected:
  // Records the given net weights, in queue order, through the cycle.
  void Record(std::initializer_list<double> nets) {
    for (double net : nets) {
      Weigh(0.0);
      Weigh(net + 3.0);
    }
  }
  void Prepare() {
    Animal(1, "10:00:00");
    Animal(2, "10:05:00");
    Workstation();
    Open();
    station->ToggleReading();
  }
};

TEST_F(Reversal, HalfBWithHalfAWeighedKeepsTheRowAndReclassifies) {
  Prepare();
  Record({180.0, 120.0});  // total 300 → "Leve"; without half B: 180 → "Leve"
  Exec("update orvex_pec.classificacao_pesagem set peso_final = 150 where id_classificacao_pesagem = 1");
  Exec("update orvex_pec.classificacao_pesagem set peso_inicial = 150.001 where id_classificacao_pesagem = 2");
  dialogs.Clear();
  station->ReverseLastWeighing();
  EXPECT_EQ(dialogs.shown.at(0).text, "Deseja estornar a ultima pesagem?");
  EXPECT_FALSE(station->IsReading()) << "reading stops with a reversal";
  auto c = Carcasses();
  ASSERT_EQ(c.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso1").AsFloat(), 180.0);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso2").AsFloat(), 0.0);
  EXPECT_EQ(c.FieldByName("id_classificacao_pesagem").AsInteger(), 2) << "class of the 180 kg that stay";
  EXPECT_TRUE(c.FieldByName("data_pesagem_banda_b").IsNull());
  EXPECT_FALSE(c.FieldByName("data_pesagem_banda_a").IsNull());
  // The half is back at the head of the queue.
  EXPECT_EQ(view.queue.FieldByName("banda").AsString(), "B");
  EXPECT_EQ(view.queue.FieldByName("sequencia_abate").AsInteger(), 1);
}

TEST_F(Reversal, OnlyHalfDeletesTheRowAndFreesTheAccountEntry) {
  Prepare();
  Record({150.0});
  const std::string id = Carcasses().FieldByName("id_carcaca_pesagem").AsString();
  Exec("insert into orvex_ven.conta_corrente_produto (sequencial_conta_corrente, id_carcaca_pesagem) values (77, " + id + ")");
  Exec("update orvex_pec.carcaca_pesagem set sequencial_conta_corrente1 = 77 where id_carcaca_pesagem = " + id);
  station->ReverseLastWeighing();
  EXPECT_EQ(Carcasses().RecordCount(), 0);
  EXPECT_TRUE(Value("select data_pesagem_banda_a from orvex_pec.registro_abate where id_registro_abate = 1001").IsNull());
  EXPECT_EQ(Value("select count(*) from orvex_ven.conta_corrente_produto").AsInteger(), 0);
}

TEST_F(Reversal, NoAnswerChangesNothingButRefreshes) {
  Prepare();
  Record({150.0});
  dialogs.answers.push_back(ui::Answer::No);
  view.queue = db::DataSet();
  station->ReverseLastWeighing();
  EXPECT_EQ(Carcasses().RecordCount(), 1);
  EXPECT_TRUE(station->IsReading()) << "after No the reading state is unchanged";
  EXPECT_EQ(view.queue.RecordCount(), 3) << "the queue was refreshed";
}

TEST_F(Reversal, NothingWeighedShowsTheMessage) {
  Prepare();
  station->ReverseLastWeighing();
  EXPECT_EQ(dialogs.shown.back().text,
            "Atenção! Não foi possível localizar pesagens realizadas por esta Estação de Trabalho ou não foi realizada nenhuma pesagem.");
}

TEST_F(Reversal, RemainingWeightWithoutClassAbandonsBeforeAnythingIrreversible) {
  ecotracesim::EcoTraceSim service{{"12345678000195", "balanca@frigorifico.com.br", "senha-de-teste"}};
  service.Start();
  RegisterTraceability(service.BaseUrl(), "balanca@frigorifico.com.br", "senha-de-teste");
  auto cancels = [&] {
    int n = 0;
    for (const auto& r : service.Received()) n += r.path == "/Ecotrace/CancelaPeso";
    return n;
  };
  Prepare();
  Record({180.0, 120.0});
  Exec("update orvex_pec.classificacao_pesagem set ativo = 0");
  station->ReverseLastWeighing();
  EXPECT_EQ(dialogs.shown.back().text, "Atenção! Não foi Localizado a Classificação de Pesagem!");
  EXPECT_EQ(cancels(), 0) << "no cancel goes to the service for an abandoned reversal";
  EXPECT_DOUBLE_EQ(Carcasses().FieldByName("peso2").AsFloat(), 120.0);

  Exec("update orvex_pec.classificacao_pesagem set ativo = 1");
  station->ReverseLastWeighing();
  EXPECT_EQ(cancels(), 1);
  EXPECT_DOUBLE_EQ(Carcasses().FieldByName("peso2").AsFloat(), 0.0);
}

TEST_F(Reversal, OtherCompaniesWeighingsAreNotReversed) {
  Prepare();
  Record({150.0});
  // A later weighing of another company on the same date.
  Exec(
      "insert into orvex_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_especie_gado, peso1, peso2) values (9000, 2, 1, 200, "
      "0)");
  Exec(
      "insert into orvex_pec.registro_abate (id_registro_abate, id_lote_abate, data_abate, codigo_empresa, sequencia_abate, classificado, "
      "id_especie, id_carcaca_pesagem, data_pesagem_banda_a) values (9000, 2, '" +
      today + "', 2, 1, 1, 1, 9000, localtimestamp + interval '1 minute')");
  station->ReverseLastWeighing();
  EXPECT_EQ(Value("select count(*) from orvex_pec.carcaca_pesagem where id_carcaca_pesagem = 9000").AsInteger(), 1);
  EXPECT_EQ(Value("select count(*) from orvex_pec.carcaca_pesagem").AsInteger(), 1) << "this company's half was reversed";
}

}  // namespace

namespace {

// Two workstations of the company weighing on the same date: the most recent weighing of either is
// the one reversed, as the station has always done.
TEST_F(Reversal, TwoWorkstationsTheMostRecentWeighingOfEitherIsReversed) {
  Prepare();
  Record({150.0});  // this station: animal 1, half A
  Exec(
      "insert into orvex_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_especie_gado, peso1, peso2, nome_terminal) "
      "values (9100, 1, 1, 140, 0, 'OUTRA01')");
  Exec(
      "update orvex_pec.registro_abate set id_carcaca_pesagem = 9100, data_pesagem_banda_a = localtimestamp + interval '1 minute' "
      "where id_registro_abate = 1002");
  station->ReverseLastWeighing();
  EXPECT_EQ(Value("select count(*) from orvex_pec.carcaca_pesagem where id_carcaca_pesagem = 9100").AsInteger(), 0);
  EXPECT_TRUE(Value("select data_pesagem_banda_a from orvex_pec.registro_abate where id_registro_abate = 1002").IsNull());
  EXPECT_EQ(Value("select count(*) from orvex_pec.carcaca_pesagem where nome_terminal = 'TESTE01'").AsInteger(), 1);
  station->ReverseLastWeighing();  // then this station's own
  EXPECT_EQ(Carcasses().RecordCount(), 0);
}

}  // namespace
