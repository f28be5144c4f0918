#include "EcoTraceSim.h"
#include "StationFixture.h"
#include "session/SharedSession.h"
#include "support/Wait.h"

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
  // The question names the half it undoes.
  EXPECT_EQ(dialogs.shown.at(0).text.rfind("Deseja estornar a ultima pesagem?\nsequência 1 banda B (120.0 kg), pesada às ", 0), 0u)
      << dialogs.shown.at(0).text;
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

TEST_F(Reversal, TheHalfAskedAboutOrNothing) {
  Prepare();
  Record({150.0});  // 1A
  // While the operator reads the question, another station weighs 1B: it is the last now.
  view.whileAsked = [this] {
    Exec("update orvex_pec.carcaca_pesagem set peso2 = 120");
    Exec("update orvex_pec.registro_abate set data_pesagem_banda_b = now() + interval '1 second' where id_registro_abate = 1001");
  };
  station->ReverseLastWeighing();
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_NE(dialogs.shown[0].text.find("sequência 1 banda A (150.0 kg)"), std::string::npos) << dialogs.shown[0].text;
  EXPECT_EQ(dialogs.shown[1].text, "Nada foi estornado: sequência 1 banda A (150.0 kg) já não é a última pesagem.");
  const auto c = Carcasses();
  EXPECT_DOUBLE_EQ(c.FieldByName("peso1").AsFloat(), 150.0);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso2").AsFloat(), 120.0);
  EXPECT_FALSE(c.FieldByName("data_pesagem_banda_a").IsNull());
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
  EXPECT_EQ(Value("select count(*) from orvex_mat.integracao_saida where operacao = 'CANCELAMENTO'").AsInteger(), 0)
      << "no cancel goes to the service for an abandoned reversal";
  EXPECT_EQ(cancels(), 0);
  EXPECT_DOUBLE_EQ(Carcasses().FieldByName("peso2").AsFloat(), 120.0);

  Exec("update orvex_pec.classificacao_pesagem set ativo = 1");
  station->ReverseLastWeighing();
  EXPECT_TRUE(testsupport::WaitFor([&] { return cancels() == 1; }, std::chrono::seconds(20)));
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

namespace {

// The reversed half's own lot names the cancel, not the lot the queue has moved on to.
TEST_F(Reversal, CancelNamesTheLotOfTheReversedHalf) {
  ecotracesim::EcoTraceSim service{{"12345678000195", "balanca@frigorifico.com.br", "senha-de-teste"}};
  service.Start();
  RegisterTraceability(service.BaseUrl(), "balanca@frigorifico.com.br", "senha-de-teste");
  Exec(
      "INSERT INTO orvex_pec.ordem_compra_gado (id_ordem_compra_gado, id_entidade_proprietario, codigo_empresa, id_linha_producao) "
      "VALUES (513, 1, 1, 1)");
  Exec(
      "INSERT INTO orvex_pec.lote_abate (id_lote_abate, numero_lote, sequencia, data, id_ordem_compra_gado, id_destino_abate) "
      "VALUES (3, 'L-003', 8, '" +
      today + "', 513, 1)");
  Exec("INSERT INTO orvex_pec.lote_abate_curral (id_lote_abate, quantidade) VALUES (3, 20)");
  Animal(1, "10:00:00");
  Animal(2, "10:05:00", "M", 3);
  Workstation();
  Open();
  station->ToggleReading();
  Record({150.0, 160.0});  // both halves of the lot 1 animal: the queue moves on to lot 3
  station->RefreshQueue();
  station->ReverseLastWeighing();
  // The cancel goes out on the sender's thread, after the two weights.
  const std::string cancelLog =
      "select l.identificador from orvex_mat.integracao_log l join orvex_mat.integracao_recurso r"
      " on r.id_integracao_recurso = l.id_integracao_recurso where r.nome_recurso = 'CancelaPeso'";
  ASSERT_TRUE(testsupport::WaitFor([&] { return !Value(cancelLog).IsNull(); }, std::chrono::seconds(20)));
  EXPECT_EQ(Value(cancelLog).AsString(), "Lote 512-7 - Banda 2 - Sequência 1");
}

// After a reversal the weighed grid's first row is an older half: the queue's next half is the
// one highlighted again.
TEST_F(Reversal, HighlightGoesBackToTheQueue) {
  Prepare();
  Record({150.0});
  ASSERT_TRUE(view.highlight) << "the half just recorded is highlighted";
  station->ReverseLastWeighing();
  EXPECT_FALSE(view.highlight);
}

// Weighing times are kept to the second: half A of animal 2 weighed in the same second as half B
// of animal 1 is still the most recent weighing, and the one reversed.
TEST_F(Reversal, TheReallyLastWeighingWithinOneSecond) {
  Prepare();
  Record({150.0, 160.0, 140.0});  // 1A, 1B, 2A
  Exec(
      "update orvex_pec.registro_abate set data_pesagem_banda_a = (select data_pesagem_banda_b from orvex_pec.registro_abate "
      "where id_registro_abate = 1001) where id_registro_abate = 1002");
  Exec("update orvex_pec.registro_abate set data_pesagem_banda_a = data_pesagem_banda_b where id_registro_abate = 1001");
  station->ReverseLastWeighing();
  EXPECT_TRUE(Value("select data_pesagem_banda_a from orvex_pec.registro_abate where id_registro_abate = 1002").IsNull())
      << "half A of animal 2 was reversed";
  EXPECT_FALSE(Value("select data_pesagem_banda_b from orvex_pec.registro_abate where id_registro_abate = 1001").IsNull());
  EXPECT_EQ(view.weighed.At(0, "Rastreabilidade").AsInteger(), 1) << "the weighed grid shows animal 1's half B first";
  EXPECT_EQ(view.weighed.At(0, "banda").AsString(), "B");
}

}  // namespace
