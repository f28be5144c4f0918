/*
 * Pins the exact text the JSON writer produces and checks that the parser reads it back. Tables of
 * inputs and expected texts drive quoting, real formatting and member lookup, while whole
 * documents go through both Write and the streaming Writer, which share one text form. Reals leave
 * as quoted strings, so they come back from a parse as strings.
 */
#include <gtest/gtest.h>

#include "platform/json/Json.h"

namespace {

struct QuoteCase {
  const char* in;
  const char* out;
};

TEST(JsonWriter, EscapesStringsInTheServiceTextForm) {
  // A slash stays bare in "a/b" but is escaped after "<". Characters beyond 16 bits become a
  // surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D800 + 3D and DC00 + 200.
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"Abc09", R"("Abc09")"},
      {"!$'()*-._@", R"("!$'()*-._@")"},
      {"a b", R"("a\u0020b")"},
      {"12:30", R"("12\u003A30")"},
      {"ação", R"("a\u00E7\u00E3o")"},
      {"a/b", R"("a/b")"},
      {"</script>", R"("\u003C\/script\u003E")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x01\x1F", R"("\u0001\u001F")"},
      {"say \"hi\" \\", R"("say\u0020\"hi\"\u0020\\")"},
      {",{}[]#%&+=?", R"("\u002C\u007B\u007D\u005B\u005D\u0023\u0025\u0026\u002B\u003D\u003F")"},
      {"€", R"("\u20AC")"},
      {"😀", R"("\uD83D\uDE00")"},
      {"\xE7", R"("\u00E7")"},  // a stray Latin-1 byte is its own character
  };
  for (const auto& c : cases) EXPECT_EQ(json::Quote(c.in), c.out) << "input: " << c.in;
}

TEST(JsonWriter, WritesRealsAsQuotedTwoDecimalText) {
  // An exact half moves away from zero, 0.125 to 0.13, while 2.675 is stored just below its half
  // and gives 2.67. A negative that rounds to zero loses its sign.
  const std::pair<double, const char*> cases[] = {
      {123.4, "123.40"}, {132.75, "132.75"}, {0, "0.00"},       {250.5, "250.50"}, {0.125, "0.13"},
      {2.675, "2.67"},   {9.999, "10.00"},   {-3.456, "-3.46"}, {-0.001, "0.00"},  {1234567.891, "1234567.89"},
      {0.005, "0.01"},   {99.995, "100.00"}, {1e-9, "0.00"},    {12, "12.00"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(json::FormatReal(v), text) << v;
  EXPECT_EQ(json::Write(json::Value(123.4)), R"("123.40")");
}

TEST(JsonWriter, WritesObjectsAndArraysWithoutBlanksInMemberOrder) {
  json::Value o = json::Value::object();
  o["in_dt_abate"] = "2024-05-01";
  o["in_nr_sequencial"] = 12;
  o["in_nr_banda"] = 1;
  o["in_peso"] = 250.5;
  o["flag"] = false;
  o["nada"] = nullptr;
  o["lista"] = json::Value::array({1, "x y", json::Value::object(), json::Value::array()});
  o["in_nr_sequencial"] = -7;  // replaced in place
  // Members keep insertion order: sorted keys would put "flag" first. Integers stay bare while
  // reals are quoted.
  EXPECT_EQ(json::Write(o), R"({"in_dt_abate":"2024-05-01","in_nr_sequencial":-7,"in_nr_banda":1,"in_peso":"250.50","flag":false,)"
                            R"("nada":null,"lista":[1,"x\u0020y",{},[]]})");
  EXPECT_EQ(json::Write(json::Value::object()), "{}");
  EXPECT_EQ(json::Write(json::Value::array()), "[]");

  json::Writer w;
  w.BeginArray().BeginObject().Key("a b").Integer(1).Key("c").Real(1.5).EndObject().BeginObject().EndObject().Null().EndArray();
  EXPECT_EQ(w.Text(), R"([{"a\u0020b":1,"c":"1.50"},{},null])");
}

TEST(JsonWriter, ParsesAndReadsValuesBackAsText) {
  EXPECT_FALSE(json::Parse("not json"));
  EXPECT_FALSE(json::Parse(""));
  EXPECT_FALSE(json::Parse("{\"msg\":\"a\rb\"}")) << "a raw carriage return is no JSON string";
  EXPECT_FALSE(json::ParseObject("[]"));
  auto o = json::ParseObject(R"({"s":"a\u0020\u00E7","i":37,"u":18446744073709551615,"r":132.75,"b":true,"n":null,)"
                             R"("o":{"k":"v w"},"a":[1,2]})");
  ASSERT_TRUE(o);
  // A top-level string comes back bare and unescaped; other kinds come back as Write would give
  // them, so the nested "v w" is escaped again. The value of "u" is the largest unsigned 64-bit
  // integer, which neither a signed one nor a double holds exactly.
  const std::pair<const char*, const char*> cases[] = {
      {"s", "a ç"},  {"i", "37"},   {"u", "18446744073709551615"}, {"r", R"("132.75")"},
      {"b", "true"}, {"n", "null"}, {"o", R"({"k":"v\u0020w"})"},  {"a", "[1,2]"},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(json::MemberText(*o, name), text) << name;
  EXPECT_FALSE(json::MemberText(*o, "missing"));
  // Our own text survives a parse and a second write unchanged.
  const std::string text = R"({"in_peso":"132.75","x":"\u003C\/a\u003E\u0020\u00E7","y":[true,null]})";
  EXPECT_EQ(json::Write(*json::Parse(text)), text);
}

}  // namespace
