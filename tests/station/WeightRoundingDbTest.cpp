// The local interval rounding gives exactly what the database's expression gives. Weights and
// the local results travel as arrays; the server evaluates the station's own expression over
// them and reports the weights where the two differ, so a million cases cost a few round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "StationDbFixture.h"
#include "platform/db/Dialect.h"
#include "platform/db/Value.h"
#include "station/WeightRounding.h"

namespace {

using namespace stationtest;

// The database's reference arithmetic for rounding to the scale interval, which the station's
// local rounding must match: the expression for intervals 1 and 2, and for interval 5, over three
// SQL expressions.
std::string RoundToIntervalExpr(int intervalo, const std::string& peso, const std::string& decimais, const std::string& fatorIntervalo) {
  const std::string r = "ROUND(" + peso + ", " + decimais + ")";
  const std::string naGrade = "CASE WHEN MOD(" + r + ", " + fatorIntervalo + ") = 0 THEN " + r;
  if (intervalo == 5)
    return naGrade + " WHEN " + decimais + " = 1 THEN ROUND(" + peso + ") ELSE ROUND(" + peso + ", " + decimais + " - 1) END";
  return naGrade + " ELSE " + r + " + MOD(" + r + ", " + fatorIntervalo + ") END";
}

// One-row select returning column peso. :peso, :decimais, :fator_intervalo, bound as decimal
// texts: a double parameter is sent with 17 digits (0.1 as 0.10000000000000001), and mod by such a
// factor is never 0.
std::string RoundToIntervalSelect(int intervalo) {
  return "SELECT " +
         RoundToIntervalExpr(intervalo, "CAST(:peso AS NUMERIC)", "CAST(:decimais AS INTEGER)", "CAST(:fator_intervalo AS NUMERIC)") +
         " AS peso" + db::CurrentDialect().FromDual();
}

struct Combinacao {
  int intervalo, decimais;
};
// The combinations that reach the database; the others keep the weight (see the unit test).
const Combinacao kCombinacoes[] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {5, 1}, {5, 2}, {5, 3}};

// A number as the text the station binds for it (15 significant digits).
db::Value Decimal(double v) { return db::Decimal{db::FormatFloat(v)}; }

std::string ArrayText(const std::vector<std::string>& v) {
  std::string s = "{";
  for (const auto& x : v) s += x + ",";
  s.back() = '}';
  return s;
}

class ArredondaPesoDb : public StationDb {
 protected:
  // Weights the station would send (as their parameter text) and what the local rounding says.
  void Compara(const std::vector<double>& pesos) {
    std::vector<std::string> textos;
    textos.reserve(pesos.size());
    for (double p : pesos) textos.push_back(db::FormatFloat(p));
    for (const auto& c : kCombinacoes) {
      std::vector<std::string> esperados;
      esperados.reserve(pesos.size());
      for (double p : pesos) esperados.push_back(db::FormatFloat(station::RoundToInterval(c.decimais, c.intervalo, p)));
      const std::string expr =
          RoundToIntervalExpr(c.intervalo, "CAST(e.peso AS NUMERIC)", "CAST(:decimais AS INTEGER)", "CAST(:fator_intervalo AS NUMERIC)");
      auto q = Open(
          "SELECT count(*) AS total, count(*) FILTER (WHERE d.res <> CAST(e.esperado AS NUMERIC)) AS diferentes,"
          " min(CASE WHEN d.res <> CAST(e.esperado AS NUMERIC) THEN e.peso || ' -> ' || d.res || ' / ' || e.esperado END) AS exemplo"
          " FROM unnest(CAST(:pesos AS TEXT[]), CAST(:esperados AS TEXT[])) AS e(peso, esperado)"
          " CROSS JOIN LATERAL (SELECT " +
              expr + " AS res) d",
          {{"pesos", ArrayText(textos)},
           {"esperados", ArrayText(esperados)},
           {"decimais", c.decimais},
           {"fator_intervalo", Decimal(c.intervalo / std::pow(10.0, c.decimais))}});
      EXPECT_EQ(q->FieldByName("total").AsInteger(), static_cast<int64_t>(pesos.size()));
      EXPECT_EQ(q->FieldByName("diferentes").AsInteger(), 0)
          << "intervalo " << c.intervalo << " decimais " << c.decimais << ": " << q->FieldByName("exemplo").AsString();
    }
  }
};

// Every 0.001 kg step of 0-20 kg: all residues of the grids (0.5 ... 5 kg divide 10 kg, so each
// later 10 kg repeats these). PA_ROUNDING_FULL_GRID=1 walks the whole 0-2000 kg range (~1 min).
TEST_F(ArredondaPesoDb, EqualsTheDatabaseOnTheGramGrid) {
  const int ate = std::getenv("PA_ROUNDING_FULL_GRID") ? 2000000 : 20000;
  std::vector<double> pesos;
  for (int i = 0; i <= ate; ++i) pesos.push_back(i / 1000.0);
  Compara(pesos);
}

// Weights as the deductions leave them: any number of decimals, up to binary noise.
TEST_F(ArredondaPesoDb, EqualsTheDatabaseOnRandomWeights) {
  std::mt19937_64 rng(20240506);
  std::uniform_real_distribution<double> peso(0, 2000);
  std::uniform_int_distribution<int> casas(0, 6);
  std::vector<double> pesos;
  for (int i = 0; i < 20000; ++i) {
    const double w = peso(rng);
    const int k = casas(rng);
    const double escala = std::pow(10.0, k);
    pesos.push_back(i % 3 == 0 ? w : std::round(w * escala) / escala);  // raw doubles and short decimals
    pesos.push_back(std::round(w * 10) / 10 * (1 - 1.0 * 0.5 / 100));   // mode "P" with fator 1, k 0.5
  }
  for (double half = 0.0005; half < 2000; half += 37.1) pesos.push_back(std::round(half * 1000) / 1000 + 0.0005);
  Compara(pesos);
}

TEST_F(ArredondaPesoDb, TheStationsStatementsGiveTheSameAsTheLocalRounding) {
  struct Caso {
    int decimais, intervalo;
    double peso;
  } casos[] = {{1, 2, 123.3}, {1, 5, 123.5}, {1, 5, 123.3}, {1, 5, 123.7}, {2, 5, 123.43}, {1, 1, 97.65}, {0, 2, 247}};
  for (const auto& c : casos) {
    auto q =
        Open(RoundToIntervalSelect(c.intervalo == 5 ? 5 : 2),
             {{"peso", Decimal(c.peso)}, {"decimais", c.decimais}, {"fator_intervalo", Decimal(c.intervalo / std::pow(10.0, c.decimais))}});
    EXPECT_EQ(q->FieldByName("peso").AsFloat(), station::RoundToInterval(c.decimais, c.intervalo, c.peso)) << c.peso;
  }
}

}  // namespace
