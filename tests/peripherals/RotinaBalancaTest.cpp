// The scale frame parser against tables of frames: framing, the three layouts and every stability
// rule, with the reference values carried from one frame to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peripherals/Rotinas.h"
#include "peripherals/U_RotinaBalanca.h"

namespace {

// Feeds hand-written scale data to a TBalanca and checks what it reports. Raw pieces go through
// geraStringLeitura, which holds them until a start character and a full frame are there; complete
// frames go straight to processarString, and the tests then read Peso, PesoEstavel and
// StringProcessada. Settings are plain fields set beforehand, with Generica and Indicador filling
// the two common sets. The object remembers the previous weight, sequence and repetition run, so
// the order of frames within a table is part of the expectation, and cases that must not affect
// each other get a new object.
const std::string STX = "\x02";

// Positions count from 1: with posPeso 2 the weight starts right after the stability character at
// position 1. UtilizaEstabilizacaoBalanca 1 lets that character decide stability, so tests of the
// repetition rule must set it to 0.
TBalanca Generica(int16_t posPeso, int16_t tamPeso, int16_t decimais) {
  TBalanca b;
  b.CaracterInicioString = 2;
  b.PosicaoInicioPeso = posPeso;
  b.TamanhoPeso = tamPeso;
  b.CasasDecimaisPeso = decimais;
  b.PosicaoCaracterEstabilizacao = 1;
  b.CaracterPesoEstavel = "E";
  b.UtilizaEstabilizacaoBalanca = 1;
  return b;
}

// One step of a table: the frame fed and the state expected right after it. With processada false
// the frame gave no reading, and peso is the weight still shown from before.
struct Leitura {
  std::string frame;
  long double peso;
  bool estavel;
  bool processada;
};

// The object is never reset here, so each row starts from the state the row before left. A failed
// EXPECT is reported with the row index and the later rows still run.
void Conferir(TBalanca& b, const std::vector<Leitura>& leituras) {
  for (size_t i = 0; i < leituras.size(); ++i) {
    const Leitura& l = leituras[i];
    b.processarString(l.frame);
    SCOPED_TRACE("frame " + std::to_string(i) + " '" + l.frame + "'");
    EXPECT_EQ(b.Peso(), l.peso);
    EXPECT_EQ(b.PesoEstavel(), l.estavel);
    EXPECT_EQ(b.StringProcessada(), l.processada);
  }
}

TEST(SomenteNumeros, KeepsOnlyDigitsInOrder) {
  EXPECT_EQ(SomenteNumeros(""), "");
  EXPECT_EQ(SomenteNumeros("a1 b2.3,-4\r"), "1234");
  EXPECT_EQ(SomenteNumeros("xyz"), "");
}

// 25 characters must follow the start character, which is neither counted nor returned. The first
// piece brings 24, so nothing comes out; the y completes the frame.
TEST(GeraStringLeitura, CutsFramesAfterTheStartCharacter) {
  TBalanca b;
  b.CaracterInicioString = 2;  // frame length 25 when TamanhoBuffer is 0
  const std::string corpo(24, 'x');
  EXPECT_EQ(b.geraStringLeitura("xx" + STX + corpo), "");
  EXPECT_EQ(b.TamanhoStringSerial(), 25u) << "the bytes before the start character go, the start character stays";
  EXPECT_EQ(b.geraStringLeitura("y"), corpo + "y");
  EXPECT_EQ(b.TamanhoStringSerial(), 0u);
}

// Below 5 characters nothing is thrown away, even with no start character in sight, so abc stays
// at 3. At nine characters the four before the start go, leaving the start and 1234.
TEST(GeraStringLeitura, FewerThanFrameLengthWaitsUntouched) {
  TBalanca b;
  b.CaracterInicioString = 2;
  b.TamanhoBuffer = 5;
  EXPECT_EQ(b.geraStringLeitura("ab"), "");
  EXPECT_EQ(b.geraStringLeitura("c"), "");
  EXPECT_EQ(b.TamanhoStringSerial(), 3u);
  EXPECT_EQ(b.geraStringLeitura("d" + STX + "1234"), "") << "only 4 characters follow the start";
  EXPECT_EQ(b.TamanhoStringSerial(), 5u);
  EXPECT_EQ(b.geraStringLeitura("5"), "12345");
}

// A call returns at most one frame, so the rest has to be drained with empty pieces until an empty
// string comes back.
TEST(GeraStringLeitura, TwoFramesInOnePieceComeOutOneByOne) {
  TBalanca b;
  b.CaracterInicioString = 2;
  b.TamanhoBuffer = 4;
  EXPECT_EQ(b.geraStringLeitura(STX + "AAAA" + STX + "BBBB"), "AAAA");
  EXPECT_EQ(b.geraStringLeitura(""), "BBBB");
  EXPECT_EQ(b.geraStringLeitura(""), "");
}

// Fifty pieces of 8 make 400 characters without one frame among them, so only the cap keeps the
// buffer from growing with each piece.
TEST(GeraStringLeitura, StartCodeZeroNeverMatchesText) {
  TBalanca b;
  b.TamanhoBuffer = 3;
  for (int i = 0; i < 50; ++i) EXPECT_EQ(b.geraStringLeitura("abcdefgh"), "");
  EXPECT_LE(b.TamanhoStringSerial(), TBalanca::kLimiteBuffer);
}

TEST(GeraStringLeitura, GarbageWithoutStartIsCappedAt200) {
  TBalanca b;
  b.CaracterInicioString = 2;
  b.TamanhoBuffer = 10;
  b.geraStringLeitura(std::string(300, 'g'));
  EXPECT_EQ(b.TamanhoStringSerial(), 200u);
  // The newest characters are the ones kept: a frame that starts at the end still completes.
  b.geraStringLeitura(STX + "0123");
  // The start arrived behind 200 characters of garbage. Had the oldest characters been kept
  // instead, it would have been cut off with 0123, and these six digits could not complete the
  // ten.
  EXPECT_EQ(b.geraStringLeitura("456789"), "0123456789");
}

// Only the low 16 bits of the setting count: 65538 modulo 65536 is 2, the code of STX.
TEST(GeraStringLeitura, StartCodeComparedAsSixteenBitCharacter) {
  TBalanca b;
  b.CaracterInicioString = 65536 + 2;
  b.TamanhoBuffer = 2;
  EXPECT_EQ(b.geraStringLeitura(STX + "ok"), "ok");
}

TEST(ProcessarString, WeightFieldTable) {
  struct Caso {
    std::string campo;
    int16_t decimais;
    bool aceito;
    long double peso;
  };
  const std::vector<Caso> casos{
      {" 12345 ", 2, true, 123.45L}, {"001.234", 0, true, 1234}, {"1.2.3", 0, true, 12.3L}, {"1,234.5", 1, true, 1234.5L},
      {"  98765", 0, true, 98765},   {"-00150", 0, false, 0},    {"12a45", 0, false, 0},    {"1.2.3.4", 0, false, 0},
      {"5", -32768, false, 0},       {"12 45", 0, false, 0},     {"       ", 0, false, 0},  {"1.5", -1, true, 150},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("campo '" + c.campo + "'");
    // A new object starts at weight 0, which is what a rejected field repeats. With a shared one
    // the weight of the case before would show up instead.
    TBalanca b = Generica(2, static_cast<int16_t>(c.campo.size()), c.decimais);
    b.processarString("E" + c.campo + "\r\n");
    EXPECT_TRUE(b.StringProcessada()) << "a rejected field still counts, repeating the previous weight";
    EXPECT_EQ(b.Peso(), c.aceito ? c.peso : 0.0L);
  }
}

TEST(ProcessarString, ExampleFrameAndLineBreaksInsideTheField) {
  TBalanca b = Generica(2, 7, 2);
  b.CaracterPesoEstavel = "A";
  b.processarString("A 12345 Z");
  // The field is positions 2 to 8, so the Z at 9 stays out, and two decimals turn 12345 into
  // 123.45.
  EXPECT_EQ(b.Peso(), 123.45L);
  EXPECT_TRUE(b.PesoEstavel());
  // CR/LF come out before the field is taken, the stability character is read as received.
  b.processarString("X\r\n0004321");
  EXPECT_EQ(b.Peso(), 43.21L);
  EXPECT_FALSE(b.PesoEstavel());
}

// The minus sign makes the field invalid, so 150 is repeated and compared as if newly read. Two
// repeats after the first frame reach the two checks.
TEST(ProcessarString, RejectedFieldRepeatsThePreviousWeightAndCounts) {
  TBalanca b = Generica(2, 6, 0);
  b.UtilizaEstabilizacaoBalanca = 0;
  b.QuantidadeVerificacoesPeso = 2;
  Conferir(b, {{"E000150", 150, false, true}, {"E-00150", 150, false, true}, {"E-00150", 150, true, true}});
}

TEST(ProcessarString, LengthCheckWithTamanhoBuffer) {
  TBalanca b = Generica(2, 5, 0);
  b.TamanhoBuffer = 12;
  b.processarString("E00100      ");
  ASSERT_EQ(b.Peso(), 100);
  ASSERT_TRUE(b.PesoEstavel());
  b.processarString("E00200    ");  // 10 characters: too short
  // A short frame changes neither weight nor stability; only StringProcessada tells that nothing
  // was read.
  EXPECT_FALSE(b.StringProcessada());
  EXPECT_EQ(b.Peso(), 100);
  EXPECT_TRUE(b.PesoEstavel());
  // The field now reaches position 14. Uncut, it would hold 00300, blanks and 99, and blanks
  // between digits are refused, so the weight would stay 100.
  b.TamanhoPeso = 13;
  b.processarString("E00300      99");  // 14 characters: cut to 12, so the 99 never reaches the field
  EXPECT_TRUE(b.StringProcessada());
  EXPECT_EQ(b.Peso(), 300);
}

// The first frame only sets the reference and three equal ones must follow it. After 510, the
// return to 500 starts over, because the comparison is with the previous frame and not with the
// last stable weight.
TEST(ProcessarString, StabilityByRepetitionCountsFourFrames) {
  TBalanca b = Generica(2, 5, 0);
  b.UtilizaEstabilizacaoBalanca = 0;
  b.QuantidadeVerificacoesPeso = 3;
  Conferir(b, {{"O00500", 500, false, true},
               {"O00500", 500, false, true},
               {"O00500", 500, false, true},
               {"O00500", 500, true, true},
               {"O00500", 500, true, true},
               {"O00510", 510, false, true},
               {"O00500", 500, false, true}});
}

TEST(ProcessarString, StabilityRulesTable) {
  struct Caso {
    const char* nome;
    int16_t utiliza, verificacoes, posicao;
    bool prt1;
    std::string caracter;
    std::string frame;
    bool estavel;
  };
  // Switch value 1 reads the character, 0 counts repeats and 2 selects neither. The prt1 flag wins
  // over all of them, whatever the character or the number of checks.
  const std::vector<Caso> casos{
      {"stability character", 1, 0, 1, false, "E", "E00100", true},
      {"other character", 1, 0, 1, false, "E", "M00100", false},
      {"empty stability character", 1, 0, 1, false, "", "E00100", false},
      {"position past the frame", 1, 0, 9, false, "E", "E00100", false},
      {"repetition off with zero checks", 0, 0, 1, false, "E", "E00100", false},
      {"switch value 2 never stable", 2, 0, 1, false, "E", "E00100", false},
      {"forced protocol 1", 2, 0, 1, true, "E", "M00100", true},
      {"forced protocol 1 beats zero checks", 0, 0, 1, true, "E", "M00100", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TBalanca b = Generica(2, 5, 0);
    b.UtilizaEstabilizacaoBalanca = c.utiliza;
    b.QuantidadeVerificacoesPeso = c.verificacoes;
    b.UtilizaProtocoloPrt1 = c.prt1;
    b.CaracterPesoEstavel = c.caracter;
    b.PosicaoCaracterEstabilizacao = c.posicao;
    // The frame is sent twice so that the second equals the first; otherwise the zero-check row
    // would have no repeat to ignore.
    b.processarString(c.frame);
    b.processarString(c.frame);
    EXPECT_EQ(b.PesoEstavel(), c.estavel);
  }
}

// A frame with a new sequence number shows a stable 0, and the weight appears from the next frame
// with that number. The jump from 120.5 to 121.0 is stable at once: this mode does not wait for
// equal weights.
TEST(ProcessarString, SequenceModeShowsZeroBetweenWeighings) {
  TBalanca b = Generica(0, 6, 1);
  b.FormaEnvioPeso = 1;
  b.PosicaoInicioIndicadorPesagem = 1;
  b.QuantidadeVerificacoesPeso = 2;
  b.UtilizaEstabilizacaoBalanca = 0;
  Conferir(b, {{"17 001205", 0, true, true},
               {"17 001205", 120.5L, true, true},
               {"17 001210", 121.0L, true, true},
               {"18 000000", 0, true, true},
               {"18 000980", 98.0L, true, true}});
  // The parser fills in both fields from the frame: "17 " is 3 characters with its blank, and 1 +
  // 3 gives position 4 in place of the 0 passed to Generica.
  EXPECT_EQ(b.TamanhoIndicadorPesagem, 3);
  EXPECT_EQ(b.PosicaoInicioPeso, 4) << "the weight field follows the blank that ends the sequence";
}

// Zero checks deny stability to the weight only; the 0 shown on a sequence change is still stable.
TEST(ProcessarString, SequenceModeWithZeroChecksIsNeverStable) {
  TBalanca b = Generica(0, 6, 1);
  b.FormaEnvioPeso = 1;
  b.PosicaoInicioIndicadorPesagem = 2;
  b.UtilizaEstabilizacaoBalanca = 0;
  Conferir(b, {{"S123 001205", 0, true, true}, {"S123 001205", 120.5L, false, true}, {"S124 001205", 0, true, true}});
  EXPECT_EQ(b.PosicaoInicioPeso, 6);
}

// No frame starts with E, yet the readings are stable, so the stability character is not consulted
// in this mode. The last field has five digits instead of six and is still read.
TEST(ProcessarString, SequenceNumberThatFailsKeepsTheLastOne) {
  TBalanca b = Generica(0, 6, 0);
  b.FormaEnvioPeso = 1;
  b.PosicaoInicioIndicadorPesagem = 1;
  b.UtilizaEstabilizacaoBalanca = 1;
  b.QuantidadeVerificacoesPeso = 1;
  // "A7" is not a number, so the sequence stays 5 and the weight is read.
  Conferir(b, {{"5 000100", 0, true, true}, {"5 000100", 100, true, true}, {"A7 00200", 200, true, true}});
}

// Protocol 2 takes the number from between brackets, so no field position or length is set. A U
// before the number announces an unstable weight.
TBalanca Indicador(int16_t utiliza, int16_t verificacoes) {
  TBalanca b;
  b.ProtocoloCapturaPeso = 2;
  b.UtilizaEstabilizacaoBalanca = utiliza;
  b.QuantidadeVerificacoesPeso = verificacoes;
  return b;
}

// The U takes no part in the comparison: [U123.5] is the first of the three equal messages.
// Stability follows each message at once while the weight waits, so -2.5 reports stable beside the
// old 123.5.
TEST(ProcessarString, IndicatorNeedsThreeEqualMessages) {
  TBalanca b = Indicador(1, 0);
  Conferir(b, {{"[U123.5]", 0, false, false},
               {"[123.5]", 0, true, false},
               {"[123.5]", 123.5L, true, true},
               {"[123.5]\r\n", 123.5L, true, true},
               {"[U124.0]", 123.5L, false, false},
               {"[-2.5]", 123.5L, true, false}});
}

TEST(ProcessarString, IndicatorDiscardsImplausibleMessages) {
  // Each text has a misplaced or doubled U, a doubled bracket or a second point. Those with a U
  // still leave stability true, so a discarded message does not get to announce anything.
  for (const std::string ruim : {"[12U3]", "[[1]", "[1]]", "[1.2.3]", "[UU12]", "[1U]"}) {
    SCOPED_TRACE(ruim);
    TBalanca b = Indicador(1, 0);
    // A discarded message neither changes the weight nor breaks the run of equal messages.
    Conferir(b, {{"[50.0]", 0, true, false}, {"[50.0]", 0, true, false}, {ruim, 0, true, false}, {"[50.0]", 50, true, true}});
  }
}

TEST(ProcessarString, IndicatorRepetitionRulesAndFailedConversion) {
  TBalanca b = Indicador(0, 0);
  // The weight is accepted at the third message; the fourth adds a repeat, which must not count
  // when there are zero checks.
  for (int i = 0; i < 4; ++i) b.processarString("[10.0]");
  EXPECT_EQ(b.Peso(), 10.0L);
  EXPECT_FALSE(b.PesoEstavel()) << "no checks and no stability switch: never stable";
  TBalanca c = Indicador(0, 2);
  // The reference weight lags one message behind the accepted one, so two checks take six messages.
  Conferir(c, {{"[7]", 0, false, false},
               {"[7]", 0, false, false},
               {"[7]", 7, false, true},
               {"[7]", 7, false, true},
               {"[7]", 7, false, true},
               {"[7]", 7, true, true}});
  // A message that does not convert reproduces the reference weight with the stability it announced.
  c.processarString("[U]");
  EXPECT_EQ(c.Peso(), 7);
  EXPECT_FALSE(c.PesoEstavel());
  c.processarString("[]");
  EXPECT_TRUE(c.StringProcessada()) << "an empty message passes the checks and then keeps the previous reading";
  EXPECT_EQ(c.Peso(), 7);
}

// The L suffix matters: where long double is wider than double, a plain 100.001 is another value,
// and EXPECT_EQ allows no tolerance.
TEST(ProcessarString, ComparisonsAreExactInExtendedPrecision) {
  TBalanca b = Generica(2, 10, 3);
  b.UtilizaEstabilizacaoBalanca = 0;
  b.QuantidadeVerificacoesPeso = 1;
  // 0.1 + 0.2 style differences in the last digit are different weights.
  Conferir(b, {{"E0000100001", 100.001L, false, true}, {"E0000100002", 100.002L, false, true}, {"E0000100002", 100.002L, true, true}});
}

}  // namespace
