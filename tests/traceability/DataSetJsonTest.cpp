// Records of a dataset as the JSON text the traceability service receives.
#include <gtest/gtest.h>

#include "traceability/JsonMaps.h"

namespace traceability {
namespace {

using db::FieldKind;

// One appended record for the weight maps. The kind of PESO is a parameter because it decides the
// JSON form: 250.5 in a Float field is expected as the quoted "250.50", 251 in an Integer field as
// the bare number 251.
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
  // Empty on purpose: the resgate map must still write in_nr_lote_abate, as "".
  ds.SetField("ID_LOTE_ECOTRACE", "");
  return ds;
}

TEST(DataSetJson, WeightUpdateBodyIsTheExactText) {
  db::DataSet ds = Pesagem(250.5);
  EXPECT_EQ(RecordToJson(&ds, kWeightUpdateMap),
            R"({"in_dt_abate":"2024-05-01","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":"250.50"})");
  EXPECT_EQ(RecordToJson(&ds, kResgateWeightUpdateMap),
            R"({"in_dt_abate":"2024-05-01","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":"250.50","in_nr_lote_abate":""})");
  // No dataset gives an empty text, not "{}", so a caller can tell that nothing was generated.
  EXPECT_EQ(RecordToJson(nullptr, kWeightUpdateMap), "");
  EXPECT_EQ(ds.RecNo(), 0) << "the record is converted in place";
}

// Runs one single-member map per kind over two records with the same fields, one filled and one
// left null. The pairs fix the defaults: "" for text, 0 or "0.00" for numbers, false, and null for
// dates.
TEST(DataSetJson, ValuesByKindPresentNullAndAbsent) {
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
  // A date with a time goes into a Date field; the 10:00 must not show in the JSON, which expects
  // just "2024-05-01".
  ds.SetField("D", db::DateTime{{2024, 5, 1}, 10, 0, 0, 0});
  ds.SetField("DT", db::DateTime{{2024, 5, 1}, 13, 45, 7, 250});
  ds.SetField("M", 9.99);
  // Built from the same field list, so a difference in the result comes from the values alone.
  db::DataSet nulos(ds.Fields());
  nulos.Append();

  struct Caso {
    JsonMapping entrada;
    const char* presente;
    const char* nulo;
  };
  const Caso casos[] = {
      {{"s", "v", JsonFieldKind::String}, R"({"v":"Boa\u0020Vista"})", R"({"v":""})"},
      {{"N_INT", "v", JsonFieldKind::Numeric}, R"({"v":7})", R"({"v":0})"},
      {{"N_REAL", "v", JsonFieldKind::Numeric}, R"({"v":"123.40"})", R"({"v":"0.00"})"},
      {{"I", "v", JsonFieldKind::Integer}, R"({"v":5})", R"({"v":0})"},
      {{"B", "v", JsonFieldKind::Boolean}, R"({"v":true})", R"({"v":false})"},
      {{"D", "v", JsonFieldKind::Date}, R"({"v":"2024-05-01"})", R"({"v":null})"},
      {{"DT", "v", JsonFieldKind::DateTime}, R"({"v":"2024-05-01T13\u003A45\u003A07.250"})", R"({"v":null})"},
      {{"M", "v", JsonFieldKind::Money}, "{}", "{}"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(RecordToJson(&ds, {c.entrada}), c.presente) << c.entrada.column;
    EXPECT_EQ(RecordToJson(&nulos, {c.entrada}), c.nulo) << c.entrada.column;
  }
  // Absent fields give the kind's default; " " never matches a field.
  const JsonMap ausentes{{"X", "s", JsonFieldKind::String},  {"X", "n", JsonFieldKind::Numeric}, {"X", "i", JsonFieldKind::Integer},
                         {"X", "b", JsonFieldKind::Boolean}, {"X", "d", JsonFieldKind::Date},    {" ", "t", JsonFieldKind::DateTime},
                         {"X", "m", JsonFieldKind::Money}};
  // Seven mappings give six members, since the Money one is left out. An absent Numeric field
  // gives the bare 0, whereas the null Decimal above gives "0.00": with no field there is no kind
  // to format by.
  EXPECT_EQ(RecordToJson(&ds, ausentes), R"({"s":"","n":0,"i":0,"b":false,"d":null,"t":null})");
}

TEST(DataSetJson, IntegerWeightMissingWeightAndRepeatedMember) {
  db::DataSet inteiro = Pesagem(251, FieldKind::Integer);
  EXPECT_EQ(RecordToJson(&inteiro, kWeightUpdateMap),
            R"({"in_dt_abate":"2024-05-01","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":251})");
  // Just the date field exists, and it is null; the three numbers of the map have no field and
  // must still appear, as 0.
  db::DataSet semPeso({{"DATA_ABATE", FieldKind::Date}});
  semPeso.Append();
  EXPECT_EQ(RecordToJson(&semPeso, kWeightUpdateMap), R"({"in_dt_abate":null,"in_nr_sequencial":0,"in_nr_banda":0,"in_peso":0})");
  // "a" is mapped twice: SEQUENCIA writes 12 first, then PESO replaces it with 251. The member
  // keeps its first place, before "b", and is not written twice.
  const JsonMap repetida{
      {"SEQUENCIA", "a", JsonFieldKind::Integer}, {"CARCACA", "b", JsonFieldKind::Integer}, {"PESO", "a", JsonFieldKind::Numeric}};
  EXPECT_EQ(RecordToJson(&inteiro, repetida), R"({"a":251,"b":1})");
}

TEST(DataSetJson, ScheduleHasPlaceholdersAndInvoices) {
  // The field named with a single space holds a real date, yet dt_alteracao_escala is expected to
  // be null below: a blank column in the map is a placeholder, even when a field has that name.
  db::DataSet escala({{"NUMERO_ORDEM_PRODUCAO", FieldKind::String}, {"QUANTIDADE", FieldKind::Integer}, {" ", FieldKind::Date}});
  escala.Append();
  escala.SetField("NUMERO_ORDEM_PRODUCAO", "OP-1");
  escala.SetField("QUANTIDADE", 30);
  escala.SetField(" ", db::Date{2024, 1, 1});
  // The invoices come in as finished JSON text and must end up as a nested array, not as a quoted
  // string; the last check writes the member back out to see that.
  const std::string texto = RecordToJson(&escala, kSlaughterScheduleMap, R"([{"chave":"1"}])", true);
  const auto objeto = json::ParseObject(texto);
  ASSERT_TRUE(objeto) << texto;
  ASSERT_EQ(objeto->size(), 37u);
  // The order of members counts as well as their number: the order number leads and the invoices
  // close the object.
  EXPECT_EQ(objeto->begin().key(), "nr_op");
  EXPECT_EQ((--objeto->end()).key(), "notas_fiscais");
  for (const char* vazio : {"faz_num_lar_lau", "faz_num_licenca_ambiental", "faz_num_licenca_operacao", "faz_num_sisbov"})
    EXPECT_EQ((*objeto)[vazio], "") << vazio;
  EXPECT_TRUE((*objeto)["dt_alteracao_escala"].is_null());
  EXPECT_EQ((*objeto)["qtde"], 30);
  EXPECT_EQ(json::Write((*objeto)["notas_fiscais"]), R"([{"chave":"1"}])");
}

// No records gives "[]" and no dataset gives "". The two are kept apart so that an order without
// invoices is not taken for a failure.
TEST(DataSetJson, DataSetArrayFromTheFirstRecordToTheEnd) {
  db::DataSet notas({{"CHAVE_ACESSO", FieldKind::String}, {"NUMERO_NOTA_FISCAL_PRODUTOR", FieldKind::String}});
  EXPECT_EQ(DataSetToJsonArray(&notas, kScheduleInvoiceMap), "[]");
  for (const char* numero : {"101", "102"}) {
    notas.Append();
    notas.SetField("CHAVE_ACESSO", std::string("5124 ") + numero);
    notas.SetField("NUMERO_NOTA_FISCAL_PRODUTOR", numero);
  }
  // Moved to the second record on purpose: the result still has both, so the conversion starts
  // from the first record whatever the position, and it leaves the dataset at its end.
  notas.SetRecNo(1);
  EXPECT_EQ(DataSetToJsonArray(&notas, kScheduleInvoiceMap),
            R"([{"chave":"5124\u0020101","numero":"101","serie":""},{"chave":"5124\u0020102","numero":"102","serie":""}])");
  EXPECT_TRUE(notas.Eof());
  EXPECT_EQ(DataSetToJsonArray(nullptr, kScheduleInvoiceMap), "");
}

}  // namespace
}  // namespace traceability
