/*
 * Drives a whole weighing station through its cycle: the scale empties, a weight settles, the half
 * at the head of the queue is recorded, and the station waits for the scale to empty again. A test
 * prepares rows in the database, starts reading, feeds weights with Weigh, and then checks the
 * stored rows, the recorded view and the dialogs. Rows that the station loads on opening have to
 * be in place before Open, which is why changes to parameters come ahead of StartReading. The
 * stored weights are net of a 3 kg tare, so 250 on the scale is kept as 247.
 */
#include "StationFixture.h"
#include "session/SharedSession.h"

namespace {

// Reading running on the demo day: the station shown and started, its scale a replay link that
// plays the frames a scale would send.
class Cycle : public StationTest {
 protected:
  // Puts the workstation row in place before Open, because a station opened without one reports
  // missing parameters. Dialogs are cleared last, so a test that counts them or reads them by
  // index sees only those shown after reading began.
  void StartReading() {
    Workstation();
    Open();
    station->ToggleReading();
    ASSERT_TRUE(station->IsReading());
    dialogs.Clear();
  }
};

TEST_F(Cycle, StableWeightAfterAnEmptyScaleIsRecordedNetOfTare) {
  Animal(1, "10:00:00");
  StartReading();
  Weigh(0.0);
  EXPECT_TRUE(station->IsArmed()) << "an empty scale arms the station";
  EXPECT_EQ(view.Status(), "Aguardando Pesagem..");
  // An unstable weight only changes the status and the colour; the single row found further down
  // comes from the stable 250.
  Weigh(180.0, false);
  EXPECT_EQ(view.Status(), "Estabilizando Peso..");
  EXPECT_EQ(view.colour, station::WeightColour::Red);
  Weigh(250.0);
  auto c = Carcasses();
  ASSERT_EQ(c.RecordCount(), 1) << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso1").AsFloat(), 247.0);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso2").AsFloat(), 0.0);
  EXPECT_EQ(c.FieldByName("carcaca1").AsInteger(), 1);
  EXPECT_EQ(c.FieldByName("nome_terminal").AsString(), "TESTE01");
  EXPECT_DOUBLE_EQ(c.FieldByName("tara").AsFloat(), 3.0);
  EXPECT_EQ(c.FieldByName("local_pesagem_dif").AsString(), "B");
  EXPECT_FALSE(c.FieldByName("data_pesagem_banda_a").IsNull());
  EXPECT_EQ(dialogs.beeps, 1);
  EXPECT_TRUE(view.highlight);
  EXPECT_EQ(view.net, "0247.0");
  EXPECT_EQ(Value("select count(*) from orvex_pec.carcaca_pesagem_log_balanca where id_carcaca_pesagem = " +
                  c.FieldByName("id_carcaca_pesagem").AsString())
                .AsInteger(),
            1);
  // Recording a half does not end the reading: the station goes on taking texts for the next one.
  EXPECT_TRUE(station->IsTakingReadings());
  // The same carcass still hanging is not recorded again.
  Weigh(250.0, true, 3);
  EXPECT_EQ(Carcasses().RecordCount(), 1);
}

// A recording on the lot already shown: the refresh before it, the rows it reads, the weight
// class, the transaction, the commit with the scale log and the link check, and the grids after.
TEST_F(Cycle, RecordingTakesSixRoundTrips) {
  Animal(1, "10:00:00");
  Animal(2, "10:05:00");
  StartReading();
  Weigh(0.0);
  Weigh(250.0);  // the first recording also prepares the statements
  ASSERT_EQ(Carcasses().RecordCount(), 1);
  // Empties the scale before taking the first count, so the round trips of arming stay out of the
  // difference and only those of the recording are measured.
  const auto trips = [this](double kg) {
    Weigh(0.0);
    const uint64_t before = dm->Database().RoundTrips();
    Weigh(kg);
    return dm->Database().RoundTrips() - before;
  };
  EXPECT_EQ(trips(251.0), 6u) << "half B onto the carcass row of half A";
  EXPECT_EQ(trips(252.0), 6u) << "a new carcass row, its key read with the row";
  const auto c = Carcasses();
  ASSERT_EQ(c.RecordCount(), 2) << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
  // Half B of the first animal: 251 less the tare of 3.
  EXPECT_DOUBLE_EQ(c.FieldByName("peso2").AsFloat(), 248.0);
  EXPECT_EQ(Value("select count(*) from orvex_pec.carcaca_pesagem_log_balanca").AsInteger(), 3) << "a scale log per recording";
}

// The weighed grid shows the most recent halves read; asked for more (the operator scrolled to its
// end) it reads on, newest first, until the day has no more.
TEST_F(Cycle, WeighedGridReadsTheMostRecentHalvesAndMoreOnRequest) {
  // One half more than a single read returns, so the first read has to leave exactly one behind
  // for ReadMoreWeighed.
  const int halves = station::kWeighedRowsRead + 1;
  // Each animal gives two halves, so the count is rounded up: 5 halves would need 3 animals. The
  // padding keeps one-digit seconds valid, as in 10:00:07.
  for (int i = 1; i <= (halves + 1) / 2; ++i) Animal(i, "10:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  StartReading();
  for (int i = 0; i < halves; ++i) {
    Weigh(0.0);
    // Every half gets a weight of its own, rising by 1 kg, so a weight in the grid tells which
    // recording it came from.
    Weigh(200.0 + i);
  }
  // Makes sure that all the halves were recorded before the grid is judged; otherwise a short grid
  // could come from a failed recording.
  ASSERT_EQ(Value("select count(*) from orvex_pec.registro_abate where data_pesagem_banda_a is not null").AsInteger() +
                Value("select count(*) from orvex_pec.registro_abate where data_pesagem_banda_b is not null").AsInteger(),
            halves)
      << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
  ASSERT_EQ(view.weighed.RecordCount(), station::kWeighedRowsRead);
  // The last weight sent was 200 + halves - 1; the 3 taken off is the tare.
  EXPECT_DOUBLE_EQ(view.weighed.FieldByName("Peso").AsFloat(), 200.0 + halves - 1 - 3) << "the most recent half first";
  EXPECT_TRUE(station->WeighedMayContinue());
  station->ReadMoreWeighed();
  ASSERT_EQ(view.weighed.RecordCount(), halves);
  view.weighed.Last();
  EXPECT_DOUBLE_EQ(view.weighed.FieldByName("Peso").AsFloat(), 200.0 - 3) << "the oldest half last";
  EXPECT_FALSE(station->WeighedMayContinue());
}

// No empty scale has been seen since reading began, so the station is not armed and the stable 250
// is ignored. After the scale empties, 251 is recorded as 248.
TEST_F(Cycle, CarcassHangingAtStartWaitsForTheScaleToEmpty) {
  Animal(1, "10:00:00");
  StartReading();
  Weigh(250.0, true, 3);
  EXPECT_EQ(Carcasses().RecordCount(), 0);
  Weigh(0.0);
  Weigh(251.0);
  ASSERT_EQ(Carcasses().RecordCount(), 1);
  EXPECT_DOUBLE_EQ(Carcasses().FieldByName("peso1").AsFloat(), 248.0);
}

TEST_F(Cycle, NetWeightMustExceedTheSpeciesMinimum) {
  Animal(1, "10:00:00");
  StartReading();  // minimum 60 kg, tare 3
  Weigh(0.0);
  Weigh(63.0);  // net 60.0: equal, not recorded
  EXPECT_EQ(Carcasses().RecordCount(), 0);
  Weigh(63.1);  // 0.1 kg more
  ASSERT_EQ(Carcasses().RecordCount(), 1);
  EXPECT_DOUBLE_EQ(Carcasses().FieldByName("peso1").AsFloat(), 60.1);
}

// A species minimum of 0 does not let every weight through: 10 kg applies instead, again on the
// net weight and again strictly, so 13.0 is passed over and 13.1 is recorded.
TEST_F(Cycle, ZeroMinimumMeansTenKilograms) {
  Exec("update orvex_pec.especie_gado set peso_minimo = 0 where id_especie_gado = 1");
  Animal(1, "10:00:00");
  StartReading();
  EXPECT_DOUBLE_EQ(station->MinimumWeight(), 10.0);
  Weigh(0.0);
  Weigh(13.0);  // net 10.0
  EXPECT_EQ(Carcasses().RecordCount(), 0);
  Weigh(13.1);
  EXPECT_EQ(Carcasses().RecordCount(), 1);
}

// Three halves of two animals give two rows. The running number counts halves, not animals: 1 and
// 2 on the first row, 3 on the second, whose half B is still to come and reads 0.
TEST_F(Cycle, BothHalvesGoIntoOneRowWithRunningNumbersAndTheClassOfTheSum) {
  Animal(1, "10:00:00");
  Animal(2, "10:05:00");
  StartReading();
  // The header's progress counts animals: the one on the scale is begun once, not again for its B.
  EXPECT_EQ(view.progress, "1 / 30");
  Weigh(0.0);
  Weigh(153.0);  // half A of animal 1: 150
  EXPECT_EQ(view.progress, "1 / 30");
  Weigh(0.0);
  Weigh(163.0);  // half B of animal 1: 160 → total 310, "Médio"
  EXPECT_EQ(view.progress, "2 / 30");
  Weigh(0.0);
  Weigh(143.0);  // half A of animal 2
  EXPECT_EQ(view.progress, "2 / 30");
  auto c = Carcasses();
  ASSERT_EQ(c.RecordCount(), 2) << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso1").AsFloat(), 150.0);
  EXPECT_DOUBLE_EQ(c.FieldByName("peso2").AsFloat(), 160.0);
  EXPECT_EQ(c.FieldByName("carcaca1").AsInteger(), 1);
  EXPECT_EQ(c.FieldByName("carcaca2").AsInteger(), 2);
  // The class follows the sum of both halves, 150 + 160 = 310, so it has to be settled again when
  // half B joins the row.
  EXPECT_EQ(c.FieldByName("id_classificacao_pesagem").AsInteger(), 2);
  c.Next();
  EXPECT_EQ(c.FieldByName("carcaca1").AsInteger(), 3);
  EXPECT_EQ(c.FieldByName("carcaca2").AsInteger(), 0);
  EXPECT_EQ(c.FieldByName("sequencia_abate").AsInteger(), 2);
  EXPECT_EQ(Value("select count(*) from orvex_pec.registro_abate where data_pesagem_banda_b is not null").AsInteger(), 1);
}

// Each case gives the gross weight and what must be stored. In "K", 207 - 3 - 2 = 202. In "K below
// 3x factor", three times 30 is 90, more than the weight, so only the tare comes off: 85 - 3 = 82.
// In "A male", the male factor applies: 100.1 - 3 - 2.5 = 94.6. The factor actually deducted is
// stored in sequencia1, as 0 when nothing was.
TEST_F(Cycle, DeductionModes) {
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
    // Each case needs a fresh day: the parameter row has the same id each time, and one carcass
    // row is expected. The pair is called in this order because the framework has already run
    // SetUp and will run TearDown at the end.
    TearDown();
    SetUp();
    Exec(
        std::string("insert into orvex_pec.parametro_pesagem (id_parametro_pesagem, tipo_fator, fator, k, fator_macho, fator_femea, ativo, "
                    "habilita_processo) values (1, '") +
        c.tipo + "', " + std::to_string(c.fator) + ", " + std::to_string(c.k) + ", " + std::to_string(c.macho) + ", " +
        std::to_string(c.femea) + ", 1, 1)");
    Animal(1, "10:00:00", "M");
    StartReading();
    Weigh(0.0);
    Weigh(c.bruto);
    auto r = Carcasses();
    ASSERT_EQ(r.RecordCount(), 1);
    // Compared with a tolerance, since decimals such as 100.1 have no exact binary form and the
    // subtractions can leave a tiny remainder.
    EXPECT_NEAR(r.FieldByName("peso1").AsFloat(), c.gravado, 1e-9);
    EXPECT_DOUBLE_EQ(r.FieldByName("sequencia1").AsFloat(), c.fatorGravado);
  }
}

// Without an active class the recording is given up: the operator sees first the reason and then
// the general failure, and reading stops. The queue refresh stays scheduled all the same.
TEST_F(Cycle, NoWeightClassRecordsNothingAndStopsReading) {
  Exec("update orvex_pec.classificacao_pesagem set ativo = 0 where id_especie_gado = 1");
  Animal(1, "10:00:00");
  StartReading();
  Weigh(0.0);
  Weigh(250.0);
  EXPECT_EQ(Carcasses().RecordCount(), 0);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].text, "Classificação Pesagem não cadastrada para a empresa selecionada.");
  EXPECT_EQ(dialogs.shown[1].text, "Atenção! Problemas ao registrar peso desta carcaça!\rOperation aborted");
  EXPECT_FALSE(station->IsReading());
  EXPECT_FALSE(station->IsTakingReadings());
  EXPECT_FALSE(view.reading);
  EXPECT_EQ(dialogs.errorBeeps, 1);
  EXPECT_TRUE(station->IsRefreshScheduled());
}

TEST_F(Cycle, EmptyQueueAndDifStationKeepRefreshing) {
  StartReading();  // no animal classified
  EXPECT_EQ(view.Status(), "Classificação não encontrada!");
  EXPECT_TRUE(view.StatusIsError());
  Weigh(0.0);
  Weigh(250.0);
  // Called directly as well, so the early return for an empty queue is reached whatever the scale
  // cycle did with the weight before it.
  station->RecordHalf(247);
  EXPECT_EQ(view.Status(), "Classificação não encontrada!");
  EXPECT_TRUE(station->IsRefreshScheduled()) << "the refresh goes on after the early return";

  Animal(1, "10:00:00");
  Exec("update orvex_pcp.parametro_balanca set terminal_dif = 1");
  // Opened again after terminal_dif is set. Animal 1 is queued by now, so it is the DIF setting,
  // not an empty queue, that makes RecordHalf return early.
  Open();
  station->ToggleReading();
  station->RecordHalf(247);
  EXPECT_EQ(view.Status(), "Terminal Utilizado para pesagem DIF!");
  EXPECT_TRUE(station->IsRefreshScheduled());
  EXPECT_EQ(Carcasses().RecordCount(), 0);
}

TEST_F(Cycle, HalfWeighedMeanwhileByAnotherStationIsNotRecordedTwice) {
  const int64_t animal = Animal(1, "10:00:00");
  StartReading();
  // Another workstation records half A after this one loaded its queue.
  Exec("update orvex_pec.registro_abate set data_pesagem_banda_a = localtimestamp where id_registro_abate = " + std::to_string(animal));
  // The queue in memory still offers half A, but the database already has its weighing date. The
  // recording must fail as a whole, with no carcass row left behind, and tell the operator.
  station->RecordHalf(247);
  EXPECT_EQ(Carcasses().RecordCount(), 0);
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_NE(dialogs.shown.back().text.find("Problemas ao registrar peso"), std::string::npos);
}

// The animals are added in reverse, so the expected order cannot come from insertion. Two animals
// give four queue rows, half A before half B for each.
TEST_F(Cycle, QueueOrderAndStationStartUpMessages) {
  Animal(2, "10:00:00");
  Animal(1, "09:59:59");
  Workstation();
  Open();
  ASSERT_EQ(view.queue.RecordCount(), 4);
  const char* esperado[][2] = {{"1", "A"}, {"1", "B"}, {"2", "A"}, {"2", "B"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(view.queue.At(i, "sequencia_abate").AsString(), esperado[i][0]);
    EXPECT_EQ(view.queue.At(i, "banda").AsString(), esperado[i][1]);
  }
  EXPECT_EQ(view.progress, "1 / 30");
  EXPECT_EQ(view.panels.classification, true);
  EXPECT_EQ(view.panels.sex, true);
  EXPECT_EQ(view.panels.filling, "pnlSexo");
  EXPECT_FALSE(view.panels.sexFixedWidth);
}

TEST_F(Cycle, StartUpProblemsShownOnTheStatusLine) {
  Open();  // no workstation row
  bool viu = false;
  // All the statuses shown are searched, not just the last, because a later message may have
  // replaced this one on the line.
  for (const auto& [texto, erro] : view.statuses)
    viu = viu || (erro && texto == "Parâmetros do Terminal não encontrado para esssa estação (TESTE01) e Empresa (1)");
  EXPECT_TRUE(viu);

  // The second problem is of another kind: instead of a message on the status line, it brings up a
  // dialog and closes the station.
  Exec("update orvex_pec.parametros set modo_classificacao_final = 1 where codigo_empresa = 1");
  Open();
  ASSERT_FALSE(dialogs.shown.empty());
  EXPECT_EQ(dialogs.shown.back().text, "Operação não permitida! É necessário informar modo de classificação antes do abate!");
  EXPECT_TRUE(view.closed);
}

TEST_F(Cycle, NonGenericRoutineIsReported) {
  Workstation();
  // Changed after Workstation has made its rows and before Open, so the station meets the other
  // routine as it starts.
  Exec("update orvex_pcp.balanca set rotina = 'T'");
  Open();
  bool viu = false;
  for (const auto& [texto, erro] : view.statuses)
    viu = viu || (erro && texto == "É Necessário parametrizar a estação de trabalho como balança genérica");
  EXPECT_TRUE(viu);
}

}  // namespace

namespace {

TEST_F(Cycle, ReadingAllDayWithoutRecordingKeepsABoundedTextHistory) {
  Animal(1, "10:00:00");
  StartReading();
  // These weights are unstable and lie between 40.0 and 40.6, so none is recorded and the texts
  // pile up well past the limit of 1000.
  for (int i = 0; i < 1500; ++i) Weigh(40.0 + (i % 7) * 0.1, false);
  EXPECT_LE(station->ScaleTextsKept(), 1000u);
  // The newest texts are the ones kept: the scale log of the next half starts with the last one.
  Weigh(0.0);
  Weigh(250.0);
  ASSERT_EQ(Carcasses().RecordCount(), 1);
  const std::string log = Value("select string_balanca from orvex_pec.carcaca_pesagem_log_balanca").AsString();
  // The first character of the frame is skipped and the next eight are compared, so the log must
  // begin with the text of the weight just recorded.
  EXPECT_EQ(log.substr(0, 8), Frame(250.0).substr(1, 8));
  // The last loop pass has i = 1499, and 1499 % 7 is 1, so this looks for the text of 40.1.
  EXPECT_NE(log.find(Frame(40.0 + (1499 % 7) * 0.1, false).substr(1, 8)), std::string::npos) << "the newest texts are kept";
  size_t texts = 0;
  // Each text holds " kg" once, so counting it counts the texts; every search starts one character
  // past the last hit.
  for (size_t at = log.find(" kg"); at != std::string::npos; at = log.find(" kg", at + 1)) ++texts;
  EXPECT_EQ(texts, 50u) << "the newest 50 texts go to the log";
}

}  // namespace

namespace {

// A modeless station closed with the window's close button stops: no reading, no refresh, and the
// scale (whatever link carries it) is closed.
TEST_F(Cycle, ClosedStationStopsReadingAndRefreshing) {
  Animal(1, "10:00:00");
  StartReading();
  station->Close();
  EXPECT_FALSE(station->IsReading());
  EXPECT_FALSE(station->IsRefreshScheduled());
  EXPECT_FALSE(station->Scale()->IsOpen());
  EXPECT_FALSE(view.reading);
  // On a reading station this pair of weights would record half A of animal 1, which is queued, so
  // the zero rows are due to the closing.
  Weigh(0.0);
  Weigh(250.0);
  EXPECT_EQ(Carcasses().RecordCount(), 0);
}

}  // namespace
