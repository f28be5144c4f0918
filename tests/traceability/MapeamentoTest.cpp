/*
 * Pins the exact JSON text built from data set records, plus the helpers that decode escapes and
 * split URLs. Each mapping test fills an in-memory data set, passes it with a list of
 * column-to-member entries to the converter, and compares the output character by character, so
 * member order, quoting and escapes all count. RegistroParaJSON handles the current record, while
 * DataSetParaJSONArray walks the whole set and moves its cursor. The schedule test parses the text
 * back because its object is too large to compare whole.
 */
#include <gtest/gtest.h>

#include "traceability/FMXUtils.h"
#include "traceability/UFMXAutenticacao.h"
#include "traceability/UMapeamentoDadosParaJSON.h"

namespace {

using db::FieldKind;

// Builds a one-record weighing set. The kind of PESO is a parameter because it decides the JSON
// form: a Float 250.5 comes out as the quoted "250.50", an Integer 251 as a bare 251.
db::DataSet Pesagem(db::Value peso, FieldKind kindPeso = FieldKind::Float) {
  db::DataSet ds({{"DATA_ABATE", FieldKind::Date},
                  {"SEQUENCIA", FieldKind::Integer},
                  {"CARCACA", FieldKind::Integer},
                  {"PESO", kindPeso},
                  {"ID_LOTE_ECOTRACE", FieldKind::String, 40}});
  ds.Append();
  ds.SetField("DATA_ABATE", db::Date{2024, 5, 1});
  ds.SetField("SEQUENCIA", 12);
  ds.SetField("CARCACA", 1);
  ds.SetField("PESO", std::move(peso));
  ds.SetField("ID_LOTE_ECOTRACE", "");
  ds.Post();
  return ds;
}

TEST(Mapeamento, WeightUpdateBodyIsTheExactText) {
  db::DataSet ds = Pesagem(250.5);
  EXPECT_EQ(RegistroParaJSON(&ds, MapaAtualizaPeso),
            R"({"in_dt_abate":"2024-05-01","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":"250.50"})");
  EXPECT_EQ(RegistroParaJSON(&ds, MapaAtualizaPesoResgate),
            R"({"in_dt_abate":"2024-05-01","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":"250.50","in_nr_lote_abate":""})");
  EXPECT_EQ(RegistroParaJSON(nullptr, MapaAtualizaPeso), "");
  // Record numbers start at zero, so the only record is still current after both conversions.
  EXPECT_EQ(ds.RecNo(), 0) << "the record is converted in place";
}

TEST(Mapeamento, ValuesByKindPresentNullAndAbsent) {
  db::DataSet ds({{"S", FieldKind::String},
                  {"N_INT", FieldKind::SmallInt},
                  {"N_REAL", FieldKind::Decimal},
                  {"I", FieldKind::Integer},
                  {"B", FieldKind::Boolean},
                  {"D", FieldKind::Date},
                  {"DT", FieldKind::DateTime},
                  {"M", FieldKind::Float}});
  ds.Append();
  ds.SetField("S", "Boa Vista");
  ds.SetField("N_INT", 7);
  ds.SetField("N_REAL", db::Decimal{"123.4"});
  ds.SetField("I", 5);
  ds.SetField("B", true);
  // The time of 10:00 is given on purpose: the expected text for D holds the date alone.
  ds.SetField("D", db::DateTime{{2024, 5, 1}, 10, 0, 0, 0});
  ds.SetField("DT", db::DateTime{{2024, 5, 1}, 13, 45, 7, 250});
  ds.SetField("M", 9.99);
  // Same columns with nothing assigned, so each field exists but is null. That differs from the
  // absent columns checked at the end of this test.
  db::DataSet nulos(ds.Fields());
  nulos.Append();

  struct Caso {
    TDeDadosParaJSON entrada;
    const char* presente;
    const char* nulo;
  };
  // The column "s" finds the field "S", so lookup ignores case. For tpNumeric the field's kind
  // picks the format even when null: 0 for the SmallInt, "0.00" for the Decimal. A tpMoney entry
  // writes no member, even with 9.99 present.
  const Caso casos[] = {
      {{"s", "v", TJSONTipoCampo::tpString}, R"({"v":"Boa\u0020Vista"})", R"({"v":""})"},
      {{"N_INT", "v", TJSONTipoCampo::tpNumeric}, R"({"v":7})", R"({"v":0})"},
      {{"N_REAL", "v", TJSONTipoCampo::tpNumeric}, R"({"v":"123.40"})", R"({"v":"0.00"})"},
      {{"I", "v", TJSONTipoCampo::tpInteger}, R"({"v":5})", R"({"v":0})"},
      {{"B", "v", TJSONTipoCampo::tpBoolean}, R"({"v":true})", R"({"v":false})"},
      {{"D", "v", TJSONTipoCampo::tpDate}, R"({"v":"2024-05-01"})", R"({"v":null})"},
      {{"DT", "v", TJSONTipoCampo::tpDateTime}, R"({"v":"2024-05-01T13\u003A45\u003A07.250"})", R"({"v":null})"},
      {{"M", "v", TJSONTipoCampo::tpMoney}, "{}", "{}"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(RegistroParaJSON(&ds, {c.entrada}), c.presente) << c.entrada.NomeColunaDataSet();
    EXPECT_EQ(RegistroParaJSON(&nulos, {c.entrada}), c.nulo) << c.entrada.NomeColunaDataSet();
  }
  // Absent fields give the kind's default; " " never matches a field.
  const TListaDadosParaJSON ausentes{{"X", "s", TJSONTipoCampo::tpString},  {"X", "n", TJSONTipoCampo::tpNumeric},
                                     {"X", "i", TJSONTipoCampo::tpInteger}, {"X", "b", TJSONTipoCampo::tpBoolean},
                                     {"X", "d", TJSONTipoCampo::tpDate},    {" ", "t", TJSONTipoCampo::tpDateTime},
                                     {"X", "m", TJSONTipoCampo::tpMoney}};
  // Seven entries give six members, since tpMoney is left out here too.
  EXPECT_EQ(RegistroParaJSON(&ds, ausentes), R"({"s":"","n":0,"i":0,"b":false,"d":null,"t":null})");
}

TEST(Mapeamento, IntegerWeightMissingWeightAndRepeatedMember) {
  db::DataSet inteiro = Pesagem(251, FieldKind::Integer);
  EXPECT_EQ(RegistroParaJSON(&inteiro, MapaAtualizaPeso),
            R"({"in_dt_abate":"2024-05-01","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":251})");
  db::DataSet semPeso({{"DATA_ABATE", FieldKind::Date}});
  semPeso.Append();
  EXPECT_EQ(RegistroParaJSON(&semPeso, MapaAtualizaPeso), R"({"in_dt_abate":null,"in_nr_sequencial":0,"in_nr_banda":0,"in_peso":0})");
  // Two entries write to "a". The later value replaces the earlier one but keeps its place, so 12
  // becomes 251 and "a" still comes before "b".
  const TListaDadosParaJSON repetida{
      {"SEQUENCIA", "a", TJSONTipoCampo::tpInteger}, {"CARCACA", "b", TJSONTipoCampo::tpInteger}, {"PESO", "a", TJSONTipoCampo::tpNumeric}};
  EXPECT_EQ(RegistroParaJSON(&inteiro, repetida), R"({"a":251,"b":1})");
}

TEST(Mapeamento, ScheduleHasPlaceholdersAndInvoices) {
  db::DataSet escala({{"NUMERO_ORDEM_PRODUCAO", FieldKind::String}, {"QUANTIDADE", FieldKind::Integer}, {" ", FieldKind::Date}});
  escala.Append();
  escala.SetField("NUMERO_ORDEM_PRODUCAO", "OP-1");
  escala.SetField("QUANTIDADE", 30);
  // A column really named " " holds a date here, yet dt_alteracao_escala must still be null: the
  // blank name is a placeholder, not a lookup.
  escala.SetField(" ", db::Date{2024, 1, 1});
  const std::string texto = RegistroParaJSON(&escala, MapaEscalaAbate, R"([{"chave":"1"}])", true);
  const auto objeto = json::ParseObject(texto);
  ASSERT_TRUE(objeto) << texto;
  // The count includes notas_fiscais, so it must change along with the mapping. Stopping here on a
  // mismatch also keeps the first and last member checks off an empty object.
  ASSERT_EQ(objeto->size(), 37u);
  EXPECT_EQ(objeto->begin().key(), "nr_op");
  EXPECT_EQ((--objeto->end()).key(), "notas_fiscais");
  for (const char* vazio : {"faz_num_lar_lau", "faz_num_licenca_ambiental", "faz_num_licenca_operacao", "faz_num_sisbov"})
    EXPECT_EQ((*objeto)[vazio], "") << vazio;
  EXPECT_TRUE((*objeto)["dt_alteracao_escala"].is_null());
  EXPECT_EQ((*objeto)["qtde"], 30);
  // The invoices text is embedded as a real array, not as a quoted string.
  EXPECT_EQ(json::Write((*objeto)["notas_fiscais"]), R"([{"chave":"1"}])");
}

TEST(Mapeamento, DataSetArrayFromTheFirstRecordToTheEnd) {
  db::DataSet notas({{"CHAVE_ACESSO", FieldKind::String}, {"NUMERO_NOTA_FISCAL_PRODUTOR", FieldKind::String}});
  EXPECT_EQ(DataSetParaJSONArray(&notas, MapaNotaFiscalEscala), "[]");
  for (const char* numero : {"101", "102"}) {
    notas.Append();
    notas.SetField("CHAVE_ACESSO", std::string("5124 ") + numero);
    notas.SetField("NUMERO_NOTA_FISCAL_PRODUTOR", numero);
  }
  // Moves to the second record first, to show that the conversion rewinds by itself: the array
  // still begins with 101.
  notas.SetRecNo(1);
  EXPECT_EQ(DataSetParaJSONArray(&notas, MapaNotaFiscalEscala),
            R"([{"chave":"5124\u0020101","numero":"101","serie":""},{"chave":"5124\u0020102","numero":"102","serie":""}])");
  // The cursor is left past the last record, so a caller that needs a current record must
  // reposition it.
  EXPECT_TRUE(notas.Eof());
  EXPECT_EQ(DataSetParaJSONArray(nullptr, MapaNotaFiscalEscala), "");
}

TEST(FMXUtils, ReplaceHexToString) {
  const std::pair<const char*, const char*> casos[] = {
      {R"({"a":"Boa\u0020Vista\u00E7"})", R"({"a":"Boa Vistaç"})"},
      {R"("diz\u0020\"oi\"")", R"("diz \"oi\"")"},
      {R"(\u20AC)", "\u00AC"},                     // codes above 255 keep their low byte
      {R"(C:\\users)", R"(C:\\users)"},            // an escaped backslash is data
      {R"(a\u000Ab\u0022)", R"(a\u000Ab\u0022)"},  // would break the JSON text
      {R"(\u00)", R"(\u00)"},
      {"sem escapes", "sem escapes"},
  };
  for (const auto& [in, out] : casos) EXPECT_EQ(TFMXUtils::ReplaceHexToString(in), out) << in;
  // Each pair of hex digits becomes one character: 00 a NUL, E7 a "ç" of two UTF-8 bytes. The
  // explicit length of 3 is needed because the leading NUL would otherwise end the literal.
  EXPECT_EQ(TFMXUtils::HexToString("00E7"), std::string("\0ç", 3));
  EXPECT_THROW(TFMXUtils::HexToString("0G"), std::invalid_argument);
}

TEST(FMXAutenticacao, SplitsTheUrlIntoHostAndPort) {
  const std::tuple<const char*, const char*, const char*> casos[] = {
      {"http://ecotrace.com.br:8080", "ecotrace.com.br", "8080"},
      {"https://ecotrace.com.br", "ecotrace.com.br", ""},
      {"http://10.0.0.5:3000/api/v1/rastreio", "10.0.0.5", "3000/api/v"},
      {"ecotrace:81", "ecotrace", "81"},
  };
  for (const auto& [url, host, porta] : casos) {
    // Declared inside the loop so that a port from the previous row cannot linger in the row that
    // expects an empty one.
    std::string h, p;
    TFMXAutenticacao::SeparaURL(url, h, p);
    EXPECT_EQ(h, host) << url;
    EXPECT_EQ(p, porta) << url;
  }
}

}  // namespace
