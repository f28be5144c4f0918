#include <gtest/gtest.h>

#include "station/WeightRounding.h"

namespace {

using station::RoundToInterval;
using station::RoundToIntervalText;

struct Caso {
  int decimais, intervalo;
  const char* peso;
  const char* esperado;
};

TEST(RoundToInterval, RoundsToTheScaleInterval) {
  const Caso casos[] = {
      {1, 2, "123.3", "123.4"},                                // odd last digit goes up to the next even one
      {1, 2, "123.4", "123.4"},    {1, 2, "123.35", "123.4"},  // rounds first (123.4), then it is on the grid
      {1, 5, "123.5", "123.5"},    {1, 5, "123.3", "123"},
      {1, 5, "123.7", "124"},      {2, 5, "123.43", "123.4"},  // off the 0.05 grid: one decimal fewer
      {2, 5, "123.45", "123.45"},  {0, 5, "123.3", "123.3"},   // interval 5 without decimals: unchanged
      {1, 3, "123.37", "123.37"},                              // interval 3: unchanged
      {1, 1, "123.35", "123.4"},                               // halves away from zero
      {1, 1, "-123.35", "-123.4"}, {2, 1, "0.005", "0.01"},
      {0, 2, "123", "124"},        {0, 2, "-123", "-124"},  // mod keeps the sign of the weight, as the database's does
      {3, 2, "10.0005", "10.002"}, {1, 2, "97.6", "97.6"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(RoundToIntervalText(c.decimais, c.intervalo, c.peso), c.esperado)
        << c.peso << " decimais " << c.decimais << " intervalo " << c.intervalo;
}

TEST(RoundToInterval, DoubleInputIsTakenAsItsDecimalText) {
  // 100.1 - 2.5 is 97.59999999999999 in binary; the database receives "97.6".
  EXPECT_EQ(RoundToInterval(1, 2, 100.1 - 2.5), 97.6);
  EXPECT_EQ(RoundToInterval(1, 5, 0.1 + 0.2 + 123.0), 123.0);  // "123.3": off the 0.5 grid
  EXPECT_EQ(RoundToInterval(2, 1, 1.005), 1.01);               // binary 1.00499999999999989 must not round down
  EXPECT_EQ(RoundToInterval(1, 3, 0.1 + 0.2), 0.1 + 0.2);      // unchanged, not even reparsed
}

}  // namespace
