// The "\u" escapes of a JSON text replaced by their characters.
#include <gtest/gtest.h>

#include <stdexcept>

#include "traceability/UnicodeEscapes.h"

namespace traceability {
namespace {

TEST(UnicodeEscapes, ReplacedExceptWhereTheyWouldBreakTheJsonText) {
  const std::pair<const char*, const char*> casos[] = {
      {R"({"a":"Boa\u0020Vista\u00E7"})", R"({"a":"Boa Vistaç"})"},
      {R"("diz\u0020\"oi\"")", R"("diz \"oi\"")"},
      {R"(\u20AC)", "\u00AC"},                     // codes above 255 keep their low byte
      {R"(C:\\users)", R"(C:\\users)"},            // an escaped backslash is data
      {R"(a\u000Ab\u0022)", R"(a\u000Ab\u0022)"},  // would break the JSON text
      {R"(\u00)", R"(\u00)"},
      {"sem escapes", "sem escapes"},
  };
  for (const auto& [in, out] : casos) EXPECT_EQ(ReplaceUnicodeEscapes(in), out) << in;
  EXPECT_EQ(HexToLatin1("00E7"), std::string("\0ç", 3));
  EXPECT_THROW(HexToLatin1("0G"), std::invalid_argument);
}

}  // namespace
}  // namespace traceability
