/*
 * Runs the whole station against a database: scale readings go in, and the tests look at the
 * carcass rows, the status line, the dialogs and the timers that result. Animal puts an animal in
 * the queue, Inicia opens the station and starts the reading, and Pesa feeds it weights. The order
 * matters, because settings and queue are loaded when the station opens and nothing is recorded
 * until an empty scale has been read. Unless a test changes them, the tare is 3 kg and the minimum
 * 60 kg.
 */
#include "EstacaoFixture.h"
#include "session/SharedSession.h"

namespace {

// Reading running on the demo day: the station shown and started (the scale connection is a
// socket nobody listens to here; the frames are fed as the transport would).
class Ciclo : public Estacao {
 protected:
  // Estacao_ must come before Abre, which otherwise finds no workstation row. An ASSERT in a
  // helper ends only the helper, not the test that called it.
  void Inicia() {
    Estacao_();
    Abre();
    estacao->btnIniciarPesagemClick();
    ASSERT_TRUE(estacao->Lendo());
    // Drops the dialogs of the start-up, so that the tests can count and index those that come
    // from weighing.
    dialogos.Clear();
  }
};

// Follows one half from the display to the database: 0 arms the station, the unstable 180 only
// changes colour and status, and the stable 250 is saved as 250 - 3 = 247.
TEST_F(Ciclo, StableWeightAfterAnEmptyScaleIsRecordedNetOfTare) {
  Animal(1, "10:00:00");
  Inicia();
  Pesa(0.0);
  EXPECT_TRUE(estacao->Nova_Pesagem) << "an empty scale arms the station";
  EXPECT_EQ(visao.Status(), "Aguardando Pesagem..");
  Pesa(180.0, false);
  EXPECT_EQ(visao.Status(), "Estabilizando Peso..");
  EXPECT_EQ(visao.cor, station::CorPeso::Vermelho);
  Pesa(250.0);
  auto c = Carcacas();
  ASSERT_EQ(c.RecordCount(), 1) << (dialogos.shown.empty() ? "" : dialogos.shown.back().text);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso1").AsFloat(), 247.0);
  // The row is created with the first half; the second weight stays 0 until half B is weighed.
  EXPECT_DOUBLE_EQ(c.FieldByName("peso2").AsFloat(), 0.0);
  EXPECT_EQ(c.FieldByName("carcaca1").AsInteger(), 1);
  EXPECT_EQ(c.FieldByName("nome_terminal").AsString(), "TESTE01");
  EXPECT_DOUBLE_EQ(c.FieldByName("tara").AsFloat(), 3.0);
  EXPECT_EQ(c.FieldByName("local_pesagem_dif").AsString(), "B");
  EXPECT_FALSE(c.FieldByName("data_pesagem_banda_a").IsNull());
  EXPECT_EQ(dialogos.beeps, 1);
  EXPECT_TRUE(estacao->vConfirmouPesagem);
  EXPECT_TRUE(visao.destaque);
  EXPECT_EQ(visao.peso, "0247.0");
  // The scale's own text is stored beside the weight, one log row for the recorded half.
  EXPECT_EQ(Valor("select count(*) from orvex_pec.carcaca_pesagem_log_balanca where id_carcaca_pesagem = " +
                  c.FieldByName("id_carcaca_pesagem").AsString())
                .AsInteger(),
            1);
  // A successful recording leaves the reading running, so the next half needs no click.
  EXPECT_FALSE(estacao->pausa_leitura);
  // The same carcass still hanging is not recorded again.
  Pesa(250.0, true, 3);
  EXPECT_EQ(Carcacas().RecordCount(), 1);
}

TEST_F(Ciclo, CarcassHangingAtStartWaitsForTheScaleToEmpty) {
  Animal(1, "10:00:00");
  Inicia();
  Pesa(250.0, true, 3);
  EXPECT_EQ(Carcacas().RecordCount(), 0);
  Pesa(0.0);
  // 251 instead of 250 shows which weight was saved: 248 can only come from the one after the
  // empty scale.
  Pesa(251.0);
  ASSERT_EQ(Carcacas().RecordCount(), 1);
  EXPECT_DOUBLE_EQ(Carcacas().FieldByName("peso1").AsFloat(), 248.0);
}

TEST_F(Ciclo, NetWeightMustExceedTheSpeciesMinimum) {
  Animal(1, "10:00:00");
  Inicia();  // minimum 60 kg, tare 3
  Pesa(0.0);
  Pesa(63.0);  // net 60.0: equal, not recorded
  EXPECT_EQ(Carcacas().RecordCount(), 0);
  // No empty scale is needed in between, because the refused 63.0 left the station armed.
  Pesa(63.1);  // 0.1 kg more
  ASSERT_EQ(Carcacas().RecordCount(), 1);
  EXPECT_DOUBLE_EQ(Carcacas().FieldByName("peso1").AsFloat(), 60.1);
}

TEST_F(Ciclo, ZeroMinimumMeansTenKilograms) {
  // Changed before Inicia, since the minimum is loaded when the station opens. The 0 is then
  // replaced by 10 kg, so 13.0 gross, net 10.0, is still refused and 13.1 passes.
  Exec("update orvex_pec.especie_gado set peso_minimo = 0 where id_especie_gado = 1");
  Animal(1, "10:00:00");
  Inicia();
  EXPECT_DOUBLE_EQ(estacao->PesoMinimo, 10.0);
  Pesa(0.0);
  Pesa(13.0);  // net 10.0
  EXPECT_EQ(Carcacas().RecordCount(), 0);
  Pesa(13.1);
  EXPECT_EQ(Carcacas().RecordCount(), 1);
}

// The 0 between the weights is what lets each half be recorded. The queue moves on by itself, from
// half A to half B of animal 1 and then to animal 2.
TEST_F(Ciclo, BothHalvesGoIntoOneRowWithRunningNumbersAndTheClassOfTheSum) {
  Animal(1, "10:00:00");
  Animal(2, "10:05:00");
  Inicia();
  Pesa(0.0);
  Pesa(153.0);  // half A of animal 1: 150
  Pesa(0.0);
  Pesa(163.0);  // half B of animal 1: 160 → total 310, "Médio"
  Pesa(0.0);
  Pesa(143.0);  // half A of animal 2
  auto c = Carcacas();
  ASSERT_EQ(c.RecordCount(), 2) << (dialogos.shown.empty() ? "" : dialogos.shown.back().text);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso1").AsFloat(), 150.0);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso2").AsFloat(), 160.0);
  // The running number counts halves and not animals, so the first row takes 1 and 2 and the next
  // animal starts at 3.
  EXPECT_EQ(c.FieldByName("carcaca1").AsInteger(), 1);
  EXPECT_EQ(c.FieldByName("carcaca2").AsInteger(), 2);
  // The class is chosen from the sum of both halves, 310 kg, which neither 150 nor 160 would reach
  // alone.
  EXPECT_EQ(c.FieldByName("id_classificacao_pesagem").AsInteger(), 2);
  c.Next();
  EXPECT_EQ(c.FieldByName("carcaca1").AsInteger(), 3);
  // Half B of animal 2 has not been weighed, so its number is still 0.
  EXPECT_EQ(c.FieldByName("carcaca2").AsInteger(), 0);
  EXPECT_EQ(c.FieldByName("sequencia_abate").AsInteger(), 2);
  EXPECT_EQ(Valor("select count(*) from orvex_pec.registro_abate where data_pesagem_banda_b is not null").AsInteger(), 1);
}

// The deduction rules again, now through the stored parameters. The recorded weight loses both the
// deduction and the tare: for A male, 2.5% of 100.1 is rounded to 2.50, and 100.1 - 2.5 - 3 gives
// 94.6.
TEST_F(Ciclo, DeductionModes) {
  struct Caso {
    const char* nome;
    const char* tipo;
    int fator;
    double k, macho, femea;
    double bruto;
    double gravado;  // net recorded, tare 3
    double fatorGravado;
  } casos[] = {
      {"K below 3x factor", "K", 30, 0, 0, 0, 85.0, 82.0, 0},
      {"K", "K", 2, 0, 0, 0, 207.0, 202.0, 2},
      {"P factor 34 never deducts", "P", 34, 1, 0, 0, 200.0, 197.0, 0},
      {"P", "P", 1, 0.5, 0, 0, 200.0, 196.0, 1},
      {"A male", "A", 0, 0, 2.5, 1.5, 100.1, 94.6, 2.5},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Rebuilds the fixture by hand so that each case has its own data and station; the check for
    // exactly one row depends on it.
    TearDown();
    SetUp();
    Exec(
        std::string("insert into orvex_pec.parametro_pesagem (id_parametro_pesagem, tipo_fator, fator, k, fator_macho, fator_femea, ativo, "
                    "habilita_processo) values (1, '") +
        c.tipo + "', " + std::to_string(c.fator) + ", " + std::to_string(c.k) + ", " + std::to_string(c.macho) + ", " +
        std::to_string(c.femea) + ", 1, 1)");
    Animal(1, "10:00:00", "M");
    Inicia();
    // Starts from 0 so that a factor found in the row was set by this weighing.
    estacao->fator_gravar = 0;
    Pesa(0.0);
    Pesa(c.bruto);
    auto r = Carcacas();
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_NEAR(r.FieldByName("peso1").AsFloat(), c.gravado, 1e-9);
    // The factor applied is stored in the column sequencia1, and it is 0 when the mode kept the
    // weight.
    EXPECT_DOUBLE_EQ(r.FieldByName("sequencia1").AsFloat(), c.fatorGravado);
  }
}

// With every class of the species inactive the weight cannot be classified, so saving is given up
// and no row is left behind. The cause is shown first and the general message second, and the test
// relies on that order.
TEST_F(Ciclo, NoWeightClassRecordsNothingAndStopsReading) {
  Exec("update orvex_pec.classificacao_pesagem set ativo = 0 where id_especie_gado = 1");
  Animal(1, "10:00:00");
  Inicia();
  Pesa(0.0);
  Pesa(250.0);
  EXPECT_EQ(Carcacas().RecordCount(), 0);
  ASSERT_EQ(dialogos.shown.size(), 2u);
  EXPECT_EQ(dialogos.shown[0].text, "Classificação Pesagem não cadastrada para a empresa selecionada.");
  EXPECT_EQ(dialogos.shown[1].text, "Atenção! Problemas ao registrar peso desta carcaça!\rOperation aborted");
  EXPECT_FALSE(estacao->Lendo());
  EXPECT_TRUE(estacao->pausa_leitura);
  EXPECT_FALSE(visao.lendo);
  EXPECT_EQ(dialogos.errorBeeps, 1);
  // The reading stops but the queue refresh does not, so the two are controlled separately.
  EXPECT_TRUE(estacao->TimerProximaSequencia.isActive());
}

TEST_F(Ciclo, EmptyQueueAndDifStationKeepRefreshing) {
  Inicia();  // no animal classified
  EXPECT_EQ(visao.Status(), "Classificação não encontrada!");
  EXPECT_TRUE(visao.StatusErro());
  Pesa(0.0);
  Pesa(250.0);
  // Called directly so that saving itself meets the empty queue, whatever the readings above led
  // to.
  estacao->GravaPesagem();
  EXPECT_EQ(visao.Status(), "Classificação não encontrada!");
  EXPECT_TRUE(estacao->TimerProximaSequencia.isActive()) << "the refresh goes on after the early return";

  Animal(1, "10:00:00");
  estacao->parametroPeriferico.terminalDIF = 1;
  // Reloads the queue with the new animal, so that the refusal that follows comes from the DIF
  // setting and not from an empty queue.
  estacao->AtualizaProximaCarcaca();
  estacao->GravaPesagem();
  EXPECT_EQ(visao.Status(), "Terminal Utilizado para pesagem DIF!");
  EXPECT_TRUE(estacao->TimerProximaSequencia.isActive());
  EXPECT_EQ(Carcacas().RecordCount(), 0);
}

TEST_F(Ciclo, HalfWeighedMeanwhileByAnotherStationIsNotRecordedTwice) {
  const int64_t animal = Animal(1, "10:00:00");
  Inicia();
  // Another workstation records half A after this one loaded its queue.
  Exec("update orvex_pec.registro_abate set data_pesagem_banda_a = localtimestamp where id_registro_abate = " + std::to_string(animal));
  // The weight is set by hand and saved at once, so the station still works from the queue it
  // loaded before the other workstation's update.
  estacao->Peso_Gravar = 247;
  estacao->GravaPesagem();
  EXPECT_EQ(Carcacas().RecordCount(), 0);
  ASSERT_FALSE(dialogos.shown.empty());
  // Only part of the text is compared, as the message also carries the cause.
  EXPECT_NE(dialogos.shown.back().text.find("Problemas ao registrar peso"), std::string::npos);
}

// Animal 2 is inserted first, so a queue in order of insertion would begin with it. Each animal
// gives two entries, A before B, which makes 4. Opening the station is enough to fill the queue;
// no reading is started.
TEST_F(Ciclo, QueueOrderAndStationStartUpMessages) {
  Animal(2, "10:00:00");
  Animal(1, "09:59:59");
  Estacao_();
  Abre();
  ASSERT_EQ(visao.fila.RecordCount(), 4);
  const char* esperado[][2] = {{"1", "A"}, {"1", "B"}, {"2", "A"}, {"2", "B"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(visao.fila.At(i, "sequencia_abate").AsString(), esperado[i][0]);
    EXPECT_EQ(visao.fila.At(i, "banda").AsString(), esperado[i][1]);
  }
  EXPECT_EQ(visao.cabecalho.FieldByName("andamento_lote").AsString(), "1 / 30");
  EXPECT_EQ(visao.paineis.classificacao, true);
  EXPECT_EQ(visao.paineis.sexo, true);
  EXPECT_EQ(visao.paineis.preenche, "pnlSexo");
  EXPECT_FALSE(visao.paineis.sexoLargura370);
}

TEST_F(Ciclo, StartUpProblemsShownOnTheStatusLine) {
  Abre();  // no workstation row
  // The whole message history is searched, because the text need not be the last one shown.
  bool viu = false;
  for (const auto& [texto, erro] : visao.mensagens)
    viu = viu || (erro && texto == "Parâmetros do Terminal não encontrado para esssa estação (TESTE01) e Empresa (1)");
  EXPECT_TRUE(viu);

  // With this mode the station refuses to work: it shows the dialog and closes the screen, where
  // the missing workstation row only gave a status message.
  Exec("update orvex_pec.parametros set modo_classificacao_final = 1 where codigo_empresa = 1");
  Abre();
  ASSERT_FALSE(dialogos.shown.empty());
  EXPECT_EQ(dialogos.shown.back().text, "Operação não permitida! É necessário informar modo de classificação antes do abate!");
  EXPECT_TRUE(visao.fechada);
}

TEST_F(Ciclo, NonGenericRoutineIsReported) {
  Estacao_();
  // Changed before Abre, which checks the routine while opening.
  Exec("update orvex_pcp.balanca set rotina = 'T'");
  Abre();
  bool viu = false;
  for (const auto& [texto, erro] : visao.mensagens)
    viu = viu || (erro && texto == "É Necessário parametrizar a estação de trabalho como balança genérica");
  EXPECT_TRUE(viu);
}

}  // namespace

namespace {

TEST_F(Ciclo, ReadingAllDayWithoutRecordingKeepsABoundedTextHistory) {
  Animal(1, "10:00:00");
  Inicia();
  // 1500 readings go past the limit of 1000 checked below. They are all unstable, so no recording
  // ever comes to clear the history.
  for (int i = 0; i < 1500; ++i) Pesa(40.0 + (i % 7) * 0.1, false);
  EXPECT_LE(estacao->stringbalancaLog.size(), 1000u);
  EXPECT_LE(estacao->stringbalanca.size(), 1000u);
  // 1499 % 7 is 1, so the last reading was 40.1. The stored text starts after the first character
  // of the frame, hence the substr(1, 8) on the expected side.
  EXPECT_EQ(estacao->stringbalancaLog.back().substr(0, 8), Quadro(40.0 + (1499 % 7) * 0.1, false).substr(1, 8)) << "the newest is kept";
}

}  // namespace
