// The scale frame parser against tables of frames: framing, the three layouts and every stability
// rule, with the reference values carried from one frame to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peripherals/ScaleFrameParser.h"
#include "platform/text/Text.h"

namespace {

// Checks ScaleFrameParser from the outside: a test fills a ScaleFrameLayout, builds the parser
// from it, feeds text and reads the result. NextFrame covers the stream side, collecting pieces
// and cutting frames, and Parse covers the meaning of one frame; the tests exercise the two
// separately. After Parse, Weight and IsStable give the current reading and Parsed tells whether
// the last frame supplied one. Readings carry over between calls, so rows in a table depend on the
// rows above them. The layout can be replaced with SetLayout and read back with Layout, which also
// shows the positions worked out from a frame.
const std::string STX = "\x02";

using peripherals::ScaleFrameLayout;
using peripherals::ScaleFrameParser;

// Describes a frame with the stability character first and the weight at a fixed, 1-based
// position. Tests change single fields of the returned layout before building the parser, and
// those that count repeats set useScaleStability to 0.
ScaleFrameLayout Generica(int posPeso, int tamPeso, int decimais) {
  ScaleFrameLayout l;
  l.startCharacter = 2;
  l.weightPosition = posPeso;
  l.weightLength = tamPeso;
  l.decimals = decimais;
  l.stabilityPosition = 1;
  l.stableCharacter = "E";
  l.useScaleStability = 1;
  return l;
}

// Expected reading after one frame. peso is long double, the type in which weights are compared,
// so rows with decimals need literals with the L suffix.
struct Leitura {
  std::string frame;
  long double peso;
  bool estavel;
  bool processada;
};

// Rows are fed in order to the same parser, because repetition and sequence rules need the frames
// before. The trace names the row and its text, as several rows often hold the same frame.
void Conferir(ScaleFrameParser& b, const std::vector<Leitura>& leituras) {
  for (size_t i = 0; i < leituras.size(); ++i) {
    const Leitura& l = leituras[i];
    b.Parse(l.frame);
    SCOPED_TRACE("frame " + std::to_string(i) + " '" + l.frame + "'");
    EXPECT_EQ(b.Weight(), l.peso);
    EXPECT_EQ(b.IsStable(), l.estavel);
    EXPECT_EQ(b.Parsed(), l.processada);
  }
}

// Digits on both sides of a dropped character are joined, so 2.3 and -4 contribute 234. Point and
// sign are lost, which makes the result unfit as a weight.
TEST(DigitsOnly, KeepsOnlyDigitsInOrder) {
  EXPECT_EQ(text::DigitsOnly(""), "");
  EXPECT_EQ(text::DigitsOnly("a1 b2.3,-4\r"), "1234");
  EXPECT_EQ(text::DigitsOnly("xyz"), "");
}

// The count of 25 starts after the start character. STX plus 24 characters therefore fills 25
// places and still waits; one more character releases the frame and empties the buffer.
TEST(NextFrame, CutsFramesAfterTheStartCharacter) {
  ScaleFrameLayout l;
  l.startCharacter = 2;  // frame length 25 when the layout gives none
  const std::string corpo(24, 'x');
  ScaleFrameParser b(l);
  EXPECT_EQ(b.NextFrame("xx" + STX + corpo), "");
  EXPECT_EQ(b.Pending(), 25u) << "the bytes before the start character go, the start character stays";
  EXPECT_EQ(b.NextFrame("y"), corpo + "y");
  EXPECT_EQ(b.Pending(), 0u);
}

TEST(NextFrame, FewerThanFrameLengthWaitsUntouched) {
  ScaleFrameLayout l;
  l.startCharacter = 2;
  l.frameLength = 5;
  ScaleFrameParser b(l);
  EXPECT_EQ(b.NextFrame("ab"), "");
  EXPECT_EQ(b.NextFrame("c"), "");
  EXPECT_EQ(b.Pending(), 3u);
  // STX is joined as a separate string because a hex escape takes every hex digit after it, so
  // 1234 in the same literal would become part of the character code.
  EXPECT_EQ(b.NextFrame("d" + STX + "1234"), "") << "only 4 characters follow the start";
  EXPECT_EQ(b.Pending(), 5u);
  EXPECT_EQ(b.NextFrame("5"), "12345");
}

// The second frame stays buffered until the next call. A caller that stops after one result per
// piece would fall behind, so it has to repeat the call with empty text.
TEST(NextFrame, TwoFramesInOnePieceComeOutOneByOne) {
  ScaleFrameLayout l;
  l.startCharacter = 2;
  l.frameLength = 4;
  ScaleFrameParser b(l);
  EXPECT_EQ(b.NextFrame(STX + "AAAA" + STX + "BBBB"), "AAAA");
  EXPECT_EQ(b.NextFrame(""), "BBBB");
  EXPECT_EQ(b.NextFrame(""), "");
}

// Nothing matches, so no call can discard text by finding a start. After 400 characters only the
// cap limits what is pending.
TEST(NextFrame, StartCodeZeroNeverMatchesText) {
  ScaleFrameLayout l;
  l.frameLength = 3;
  ScaleFrameParser b(l);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(b.NextFrame("abcdefgh"), "");
  EXPECT_LE(b.Pending(), ScaleFrameParser::kMaxPending);
}

// One piece can exceed the cap by itself: of the 300 characters, 200 stay. The start that follows
// must survive the trimming until ten characters stand behind it.
TEST(NextFrame, GarbageWithoutStartIsCappedAt200) {
  ScaleFrameLayout l;
  l.startCharacter = 2;
  l.frameLength = 10;
  ScaleFrameParser b(l);
  b.NextFrame(std::string(300, 'g'));
  EXPECT_EQ(b.Pending(), 200u);
  // The newest characters are the ones kept: a frame that starts at the end still completes.
  b.NextFrame(STX + "0123");
  EXPECT_EQ(b.NextFrame("456789"), "0123456789");
}

// The code is 65538, and its low 16 bits are 2, so STX matches although the full numbers differ.
TEST(NextFrame, StartCodeComparedAsSixteenBitCharacter) {
  ScaleFrameLayout l;
  l.startCharacter = 65536 + 2;
  l.frameLength = 2;
  ScaleFrameParser b(l);
  EXPECT_EQ(b.NextFrame(STX + "ok"), "ok");
}

TEST(Parse, WeightFieldTable) {
  struct Caso {
    std::string campo;
    int decimais;
    bool aceito;
    long double peso;
  };
  // One point and one comma are tolerated as separators: 1,234.5 reads as 12345, and one decimal
  // makes it 1234.5. In 1.2.3 the second point remains as the decimal one, and a third makes the
  // field invalid. Blanks are accepted around the digits but not between them.
  const std::vector<Caso> casos{
      {" 12345 ", 2, true, 123.45L}, {"001.234", 0, true, 1234}, {"1.2.3", 0, true, 12.3L}, {"1,234.5", 1, true, 1234.5L},
      {"  98765", 0, true, 98765},   {"-00150", 0, false, 0},    {"12a45", 0, false, 0},    {"1.2.3.4", 0, false, 0},
      {"5", -32768, false, 0},       {"12 45", 0, false, 0},     {"       ", 0, false, 0},  {"1.5", -1, true, 150},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("campo '" + c.campo + "'");
    // The length is that of the case text, so the field ends just before the line break. The
    // parser is new for each case, which makes 0 the weight a rejected field repeats.
    ScaleFrameLayout l = Generica(2, static_cast<int>(c.campo.size()), c.decimais);
    ScaleFrameParser b(l);
    b.Parse("E" + c.campo + "\r\n");
    EXPECT_TRUE(b.Parsed()) << "a rejected field still counts, repeating the previous weight";
    EXPECT_EQ(b.Weight(), c.aceito ? c.peso : 0.0L);
  }
}

TEST(Parse, ExampleFrameAndLineBreaksInsideTheField) {
  ScaleFrameLayout l = Generica(2, 7, 2);
  l.stableCharacter = "A";
  ScaleFrameParser b(l);
  b.Parse("A 12345 Z");
  EXPECT_EQ(b.Weight(), 123.45L);
  EXPECT_TRUE(b.IsStable());
  // CR/LF come out before the field is taken, the stability character is read as received.
  b.Parse("X\r\n0004321");
  // With the line breaks out, the text is X0004321 and positions 2 to 8 hold 0004321. Taken from
  // the raw text, the field would start with CR and LF and lose its last two digits.
  EXPECT_EQ(b.Weight(), 43.21L);
  EXPECT_FALSE(b.IsStable());
}

// A refused field goes through the repetition rule with the previous weight. The first frame sets
// 150, the next two count as repeats, and the third frame is stable.
TEST(Parse, RejectedFieldRepeatsThePreviousWeightAndCounts) {
  ScaleFrameLayout l = Generica(2, 6, 0);
  l.useScaleStability = 0;
  l.stabilityChecks = 2;
  ScaleFrameParser b(l);
  Conferir(b, {{"E000150", 150, false, true}, {"E-00150", 150, false, true}, {"E-00150", 150, true, true}});
}

TEST(Parse, LengthCheckWithFrameLength) {
  ScaleFrameLayout l = Generica(2, 5, 0);
  l.frameLength = 12;
  ScaleFrameParser b(l);
  b.Parse("E00100      ");
  ASSERT_EQ(b.Weight(), 100);
  ASSERT_TRUE(b.IsStable());
  b.Parse("E00200    ");  // 10 characters: too short
  // Parsed is the only sign that the frame was ignored: the weight and stability still shown
  // belong to the frame before.
  EXPECT_FALSE(b.Parsed());
  EXPECT_EQ(b.Weight(), 100);
  EXPECT_TRUE(b.IsStable());
  // Length 13 from position 2 would reach the 99 at the end. Blanks between digits make a field
  // invalid, so without the cut the weight would remain 100 instead of becoming 300.
  l.weightLength = 13;
  b.SetLayout(l);             // a new layout keeps the reading
  b.Parse("E00300      99");  // 14 characters: cut to 12, so the 99 never reaches the field
  EXPECT_TRUE(b.Parsed());
  EXPECT_EQ(b.Weight(), 300);
}

// Three checks mean three repeats after the frame that brings the weight, so stability comes with
// the fourth. One differing frame clears the run, and an earlier stable 500 does not shorten the
// next one.
TEST(Parse, StabilityByRepetitionCountsFourFrames) {
  ScaleFrameLayout l = Generica(2, 5, 0);
  l.useScaleStability = 0;
  l.stabilityChecks = 3;
  ScaleFrameParser b(l);
  Conferir(b, {{"O00500", 500, false, true},
               {"O00500", 500, false, true},
               {"O00500", 500, false, true},
               {"O00500", 500, true, true},
               {"O00500", 500, true, true},
               {"O00510", 510, false, true},
               {"O00500", 500, false, true}});
}

TEST(Parse, StabilityRulesTable) {
  struct Caso {
    const char* nome;
    int utiliza, verificacoes, posicao;
    bool prt1;
    std::string caracter;
    std::string frame;
    bool estavel;
  };
  // A missing match is never stable: an empty stableCharacter does not match, and position 9 lies
  // past the six characters of the frame. With forceStable set, neither the M nor the switch value
  // 2 matters.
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
    ScaleFrameLayout l = Generica(2, 5, 0);
    l.useScaleStability = c.utiliza;
    l.stabilityChecks = c.verificacoes;
    l.forceStable = c.prt1;
    l.stableCharacter = c.caracter;
    l.stabilityPosition = c.posicao;
    ScaleFrameParser b(l);
    b.Parse(c.frame);
    // The repeat gives the zero-check row an equal weight to look at, which shows that zero turns
    // the rule off instead of being met at once.
    b.Parse(c.frame);
    EXPECT_EQ(b.IsStable(), c.estavel);
  }
}

// The change from 17 to 18 brings one frame of stable 0 before the new weight is shown, so two
// weighings are told apart even if they weigh the same. Within a sequence the weight may change
// and remain stable.
TEST(Parse, SequenceModeShowsZeroBetweenWeighings) {
  ScaleFrameLayout l = Generica(0, 6, 1);
  l.sendMode = 1;
  l.sequencePosition = 1;
  l.stabilityChecks = 2;
  l.useScaleStability = 0;
  ScaleFrameParser b(l);
  Conferir(b, {{"17 001205", 0, true, true},
               {"17 001205", 120.5L, true, true},
               {"17 001210", 121.0L, true, true},
               {"18 000000", 0, true, true},
               {"18 000980", 98.0L, true, true}});
  // Both values come from the last frame: the number 18 and its blank take 3 places from position
  // 1, so the weight starts at 4. The 0 given to Generica is replaced.
  EXPECT_EQ(b.Layout().sequenceLength, 3);
  EXPECT_EQ(b.Layout().weightPosition, 4) << "the weight field follows the blank that ends the sequence";
}

TEST(Parse, SequenceModeWithZeroChecksIsNeverStable) {
  ScaleFrameLayout l = Generica(0, 6, 1);
  l.sendMode = 1;
  l.sequencePosition = 2;
  l.useScaleStability = 0;
  ScaleFrameParser b(l);
  Conferir(b, {{"S123 001205", 0, true, true}, {"S123 001205", 120.5L, false, true}, {"S124 001205", 0, true, true}});
  // The sequence starts at 2, after the S, and 123 with its blank takes 4 places, so the weight
  // starts at 2 + 4.
  EXPECT_EQ(b.Layout().weightPosition, 6);
}

// The blank is still found when the number is refused, so the weight position moves from 3 to 4
// and 00200 is read correctly. A failed number is not taken as a new weighing, which would show 0.
TEST(Parse, SequenceNumberThatFailsKeepsTheLastOne) {
  ScaleFrameLayout l = Generica(0, 6, 0);
  l.sendMode = 1;
  l.sequencePosition = 1;
  l.useScaleStability = 1;
  l.stabilityChecks = 1;
  ScaleFrameParser b(l);
  // "A7" is not a number, so the sequence stays 5 and the weight is read.
  Conferir(b, {{"5 000100", 0, true, true}, {"5 000100", 100, true, true}, {"A7 00200", 200, true, true}});
}

// Capture protocol 2 reads bracketed messages, so the layout needs no positions. With utiliza 1
// stability comes from the message itself, where a leading U means unstable.
ScaleFrameLayout Indicador(int utiliza, int verificacoes) {
  ScaleFrameLayout l;
  l.captureProtocol = 2;
  l.useScaleStability = utiliza;
  l.stabilityChecks = verificacoes;
  return l;
}

// Equality is judged on the number without the U. A new value such as 124.0 updates stability at
// once but leaves 123.5 as the weight until it has come three times.
TEST(Parse, IndicatorNeedsThreeEqualMessages) {
  ScaleFrameLayout l = Indicador(1, 0);
  ScaleFrameParser b(l);
  Conferir(b, {{"[U123.5]", 0, false, false},
               {"[123.5]", 0, true, false},
               {"[123.5]", 123.5L, true, true},
               {"[123.5]\r\n", 123.5L, true, true},
               {"[U124.0]", 123.5L, false, false},
               {"[-2.5]", 123.5L, true, false}});
}

TEST(Parse, IndicatorDiscardsImplausibleMessages) {
  // These break the form of optional U, number and one pair of brackets. Parsed is false for them,
  // and the third good message still completes the run of three.
  for (const std::string ruim : {"[12U3]", "[[1]", "[1]]", "[1.2.3]", "[UU12]", "[1U]"}) {
    SCOPED_TRACE(ruim);
    ScaleFrameLayout l = Indicador(1, 0);
    ScaleFrameParser b(l);
    // A discarded message neither changes the weight nor breaks the run of equal messages.
    Conferir(b, {{"[50.0]", 0, true, false}, {"[50.0]", 0, true, false}, {ruim, 0, true, false}, {"[50.0]", 50, true, true}});
  }
}

TEST(Parse, IndicatorRepetitionRulesAndFailedConversion) {
  ScaleFrameLayout l = Indicador(0, 0);
  ScaleFrameParser b(l);
  // The third message makes 10.0 the weight and the fourth repeats it. None carries a U, but with
  // the switch at 0 that is not taken as stable.
  for (int i = 0; i < 4; ++i) b.Parse("[10.0]");
  EXPECT_EQ(b.Weight(), 10.0L);
  EXPECT_FALSE(b.IsStable()) << "no checks and no stability switch: never stable";
  ScaleFrameParser c(Indicador(0, 2));
  // The reference weight lags one message behind the accepted one, so two checks take six messages.
  Conferir(c, {{"[7]", 0, false, false},
               {"[7]", 0, false, false},
               {"[7]", 7, false, true},
               {"[7]", 7, false, true},
               {"[7]", 7, false, true},
               {"[7]", 7, true, true}});
  // A message that does not convert reproduces the reference weight with the stability it announced.
  c.Parse("[U]");
  EXPECT_EQ(c.Weight(), 7);
  EXPECT_FALSE(c.IsStable());
  c.Parse("[]");
  EXPECT_TRUE(c.Parsed()) << "an empty message passes the checks and then keeps the previous reading";
  EXPECT_EQ(c.Weight(), 7);
}

// Ten digits with three decimals give 100.001 and 100.002. One check asks for one repeat, so the
// third frame is stable only because its value is identical to the second.
TEST(Parse, ComparisonsAreExactInExtendedPrecision) {
  ScaleFrameLayout l = Generica(2, 10, 3);
  l.useScaleStability = 0;
  l.stabilityChecks = 1;
  ScaleFrameParser b(l);
  // 0.1 + 0.2 style differences in the last digit are different weights.
  Conferir(b, {{"E0000100001", 100.001L, false, true}, {"E0000100002", 100.002L, false, true}, {"E0000100002", 100.002L, true, true}});
}

}  // namespace
