/*
 * Checks that a reversal undoes the latest weighing of the station's company, and what stays
 * behind afterwards. Prepara opens a station with two animals and starts reading, Grava records
 * halves through the real cycle, and btnEstornarClick then reverses. The outcome is read from the
 * carcass and animal rows, the recorded dialogs and the queue last shown to the view. Some tests
 * change classes or add rows by SQL between recording and reversing, because the reversal must
 * work from the data as it stands at that moment.
 */
#include "EstacaoFixture.h"
#include "session/SharedSession.h"

namespace {

// Halves are taken in the order 1A, 1B, 2A, 2B, so two weights passed to Grava complete animal 1
// and one weight leaves it with half A alone.
class Estorno : public Estacao {
 protected:
  // Records the given net weights, in queue order, through the cycle.
  void Grava(std::initializer_list<double> liquidos) {
    // An empty-scale frame separates the weighings, and the 3.0 kg tare is added back: a net 180.0
    // is sent as 183.0 gross and stored as 180.0.
    for (double l : liquidos) {
      Pesa(0.0);
      Pesa(l + 3.0);
    }
  }
  // The animals and the workstation row go in before Abre, so the station opens with four pending
  // halves.
  void Prepara() {
    Animal(1, "10:00:00");
    Animal(2, "10:05:00");
    Estacao_();
    Abre();
    estacao->btnIniciarPesagemClick();
  }
};

TEST_F(Estorno, HalfBWithHalfAWeighedKeepsTheRowAndReclassifies) {
  Prepara();
  Grava({180.0, 120.0});  // total 300 → "Leve"; without half B: 180 → "Leve"
  // Moving the boundary from 300 to 150 makes the reclassification visible. Under the seeded
  // ranges both 300 and 180 fall in class 1; now the remaining 180 belongs to class 2, so an
  // unchanged class would fail the test.
  Exec("update orvex_pec.classificacao_pesagem set peso_final = 150 where id_classificacao_pesagem = 1");
  Exec("update orvex_pec.classificacao_pesagem set peso_inicial = 150.001 where id_classificacao_pesagem = 2");
  // Drops earlier dialogs so that index 0 is the confirmation question. No answer is queued, and
  // the reversal goes ahead with the default one.
  dialogos.Clear();
  estacao->btnEstornarClick();
  EXPECT_EQ(dialogos.shown.at(0).text, "Deseja estornar a ultima pesagem?");
  EXPECT_FALSE(estacao->Lendo()) << "reading stops with a reversal";
  auto c = Carcacas();
  ASSERT_EQ(c.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso1").AsFloat(), 180.0);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso2").AsFloat(), 0.0);
  EXPECT_EQ(c.FieldByName("id_classificacao_pesagem").AsInteger(), 2) << "class of the 180 kg that stay";
  EXPECT_TRUE(c.FieldByName("data_pesagem_banda_b").IsNull());
  EXPECT_FALSE(c.FieldByName("data_pesagem_banda_a").IsNull());
  // The half is back at the head of the queue.
  EXPECT_EQ(visao.fila.FieldByName("banda").AsString(), "B");
  EXPECT_EQ(visao.fila.FieldByName("sequencia_abate").AsInteger(), 1);
}

TEST_F(Estorno, OnlyHalfDeletesTheRowAndFreesTheAccountEntry) {
  Prepara();
  Grava({150.0});
  const std::string id = Carcacas().FieldByName("id_carcaca_pesagem").AsString();
  // The entry and the carcass refer to each other: entry 77 holds the carcass id, and the carcass
  // holds 77. Deleting the carcass has to clear both sides.
  Exec("insert into orvex_ven.conta_corrente_produto (sequencial_conta_corrente, id_carcaca_pesagem) values (77, " + id + ")");
  Exec("update orvex_pec.carcaca_pesagem set sequencial_conta_corrente1 = 77 where id_carcaca_pesagem = " + id);
  estacao->btnEstornarClick();
  EXPECT_EQ(Carcacas().RecordCount(), 0);
  // Row 1001 is animal 1; a null timestamp makes its half A pending again.
  EXPECT_TRUE(Valor("select data_pesagem_banda_a from orvex_pec.registro_abate where id_registro_abate = 1001").IsNull());
  EXPECT_EQ(Valor("select count(*) from orvex_ven.conta_corrente_produto").AsInteger(), 0);
}

TEST_F(Estorno, NoAnswerChangesNothingButRefreshes) {
  Prepara();
  Grava({150.0});
  dialogos.answers.push_back(ui::Answer::No);
  // Emptied so that the rows found below can only come from a refresh made by the reversal: four
  // halves less the recorded one leaves three.
  visao.fila = db::DataSet();
  estacao->btnEstornarClick();
  EXPECT_EQ(Carcacas().RecordCount(), 1);
  EXPECT_TRUE(estacao->Lendo()) << "after No the reading state is unchanged";
  EXPECT_EQ(visao.fila.RecordCount(), 3) << "the queue was refreshed";
}

TEST_F(Estorno, NothingWeighedShowsTheMessage) {
  Prepara();
  estacao->btnEstornarClick();
  EXPECT_EQ(dialogos.shown.back().text,
            "Atenção! Não foi possível localizar pesagens realizadas por esta Estação de Trabalho ou não foi realizada nenhuma pesagem.");
}

TEST_F(Estorno, RemainingWeightWithoutClassAbandonsBeforeAnythingIrreversible) {
  // Counts the cancel messages in place of sending them, which lets the test prove that the class
  // check comes before the message.
  struct Cancelamentos : TF_PesagemAbateNovo {
    using TF_PesagemAbateNovo::TF_PesagemAbateNovo;
    int enviados = 0;
    void MensagemCancelamentoRastreabilidade(int, int64_t) override { ++enviados; }
  };
  Animal(1, "10:00:00");
  Estacao_();
  auto* e = new Cancelamentos(visao);
  // The fixture owns the object, so Grava feeds this same station and TearDown frees it. Abre is
  // not used because it would create the plain class.
  estacao.reset(e);
  e->FormCreate();
  e->FormShow();
  e->btnIniciarPesagemClick();
  Grava({180.0, 120.0});
  // With no active class, the 180 kg that would remain after removing half B cannot be classified.
  Exec("update orvex_pec.classificacao_pesagem set ativo = 0");
  e->btnEstornarClick();
  EXPECT_EQ(dialogos.shown.back().text, "Atenção! Não foi Localizado a Classificação de Pesagem!");
  EXPECT_EQ(e->enviados, 0) << "no cancel goes to the service for an abandoned reversal";
  // Half B keeps its 120 kg, so the abandoned attempt left the stored weights alone.
  EXPECT_DOUBLE_EQ(Carcacas().FieldByName("peso2").AsFloat(), 120.0);

  // With the classes back, the same reversal succeeds, and a count of exactly 1 shows that the
  // first attempt added nothing.
  Exec("update orvex_pec.classificacao_pesagem set ativo = 1");
  e->btnEstornarClick();
  EXPECT_EQ(e->enviados, 1);
  EXPECT_DOUBLE_EQ(Carcacas().FieldByName("peso2").AsFloat(), 0.0);
}

TEST_F(Estorno, OtherCompaniesWeighingsAreNotReversed) {
  Prepara();
  Grava({150.0});
  // A later weighing of another company on the same date.
  Exec(
      "insert into orvex_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_especie_gado, peso1, peso2) values (9000, 2, 1, 200, "
      "0)");
  // Stamped one minute ahead, this is the newest weighing of the day, so a search that ignored the
  // company would pick it first.
  Exec(
      "insert into orvex_pec.registro_abate (id_registro_abate, id_lote_abate, data_abate, codigo_empresa, sequencia_abate, classificado, "
      "id_especie, id_carcaca_pesagem, data_pesagem_banda_a) values (9000, 2, '" +
      hoje + "', 2, 1, 1, 1, 9000, localtimestamp + interval '1 minute')");
  estacao->btnEstornarClick();
  EXPECT_EQ(Valor("select count(*) from orvex_pec.carcaca_pesagem where id_carcaca_pesagem = 9000").AsInteger(), 1);
  // The single row left is 9000, which means the station's own carcass was deleted.
  EXPECT_EQ(Valor("select count(*) from orvex_pec.carcaca_pesagem").AsInteger(), 1) << "this company's half was reversed";
}

}  // namespace

namespace {

// Two workstations of the company weighing on the same date: the most recent weighing of either is
// the one reversed, as the station has always done.
TEST_F(Estorno, TwoWorkstationsTheMostRecentWeighingOfEitherIsReversed) {
  Prepara();
  Grava({150.0});  // this station: animal 1, half A
  Exec(
      "insert into orvex_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_especie_gado, peso1, peso2, nome_terminal) "
      "values (9100, 1, 1, 140, 0, 'OUTRA01')");
  // Attaches the other terminal's carcass to animal 2 as a half A newer than this station's.
  Exec(
      "update orvex_pec.registro_abate set id_carcaca_pesagem = 9100, data_pesagem_banda_a = localtimestamp + interval '1 minute' "
      "where id_registro_abate = 1002");
  estacao->btnEstornarClick();
  EXPECT_EQ(Valor("select count(*) from orvex_pec.carcaca_pesagem where id_carcaca_pesagem = 9100").AsInteger(), 0);
  EXPECT_TRUE(Valor("select data_pesagem_banda_a from orvex_pec.registro_abate where id_registro_abate = 1002").IsNull());
  // This station's row survives the first reversal, and it becomes the newest one for the second
  // click.
  EXPECT_EQ(Valor("select count(*) from orvex_pec.carcaca_pesagem where nome_terminal = 'TESTE01'").AsInteger(), 1);
  estacao->btnEstornarClick();  // then this station's own
  EXPECT_EQ(Carcacas().RecordCount(), 0);
}

}  // namespace
