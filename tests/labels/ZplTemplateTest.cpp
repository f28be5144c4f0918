// Template (ZPL) layouts against the real database, printed to the printer-sink tool and to files.
#include "LabelsDbFixture.h"
#include "labels/LayoutParameters.h"
#include "labels/ZplTemplate.h"

namespace labelstest {
namespace {

// Checks how template layouts turn query rows into ZPL text: which resolution's template is used,
// how placeholders are found and filled, how each kind of value is written, and which errors are
// raised. Tests that need the station's resolution or the error dialog go through printer.Print;
// the others call PrintZplLayout with the connection, parameters and resolution given directly, so
// exceptions reach them unchanged. Each test stores its layout first, then compares the sink's
// jobs or the file used as printer port.
TEST_F(Labels, TemplatePrintsEveryRowWithTheTemplateOfTheStationsResolution) {
  Layout(7,
         "select n as SEQ, cast(:PESO as numeric(8,1)) as peso, cast(:CRACHA as varchar(10)) as cracha, 'x' as lote "
         "from (values (1), (2)) v(n) order by n",
         1, "^XA^FO20,20^A0N,30,30^FD203 <<SEQ>> <<PESO>> <<peso>> <<lote>> <<CRACHA>>^FS^XZ", "^XA^FD300 <<SEQ>>^FS^XZ",
         "^XA^FD600 <<SEQ>>^FS^XZ");
  struct Case {
    const char* resolucao;  // nullptr: the station has no row
    std::vector<std::string> jobs;
  } cases[] = {
      // The presence test is exact (<<lote>> alone stays), the replacement ignores case (<<peso>>).
      {nullptr,
       {"^XA^FO20,20^A0N,30,30^FD203 1 132.7 132.7 <<lote>> 0001A^FS^XZ\r\n",
        "^XA^FO20,20^A0N,30,30^FD203 2 132.7 132.7 <<lote>> 0001A^FS^XZ\r\n"}},
      {"2", {"^XA^FD300 1^FS^XZ\r\n", "^XA^FD300 2^FS^XZ\r\n"}},
      {"3", {"^XA^FD600 1^FS^XZ\r\n", "^XA^FD600 2^FS^XZ\r\n"}},
  };
  for (const auto& c : cases) {
    // Each case expects exactly its own two jobs, one per row, while the sink keeps all jobs until
    // it is cleared.
    sink->Clear();
    Station(c.resolucao);
    EXPECT_TRUE(printer.Print(Request(7, sink->Port()))) << (c.resolucao ? c.resolucao : "none");
    EXPECT_EQ(sink->WaitJobs(2), c.jobs);
  }
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(Scalar("SELECT data_utilizacao FROM orvex_ven.layout_exp").IsNull());
}

// A placeholder prints its column as the module writes values for people, whatever the server's
// own text of the value.
TEST_F(Labels, PlaceholdersPrintTheModulesTextOfEachValue) {
  // Dates are written day first, and a timestamp at midnight loses its time, so it looks like a
  // plain date. Numbers use a point, no thousands separator and no trailing zeros: 132.70 gives
  // 132.7 and 250.000 gives 250. Milliseconds are left out.
  struct Case {
    const char* what;
    const char* column;  // the select expression of the column VALOR
    const char* text;
  } cases[] = {
      {"date", "date '2026-03-02'", "02/03/2026"},
      {"date-time at midnight", "timestamp '2026-03-02 00:00:00'", "02/03/2026"},
      {"date-time", "timestamp '2026-03-02 10:20:05'", "02/03/2026 10:20:05"},
      {"date-time with milliseconds", "timestamp '2026-03-02 07:05:09.250'", "02/03/2026 07:05:09"},
      {"numeric with trailing zeros", "cast(132.70 as numeric(8,2))", "132.7"},
      {"numeric, whole", "cast(250 as numeric(8,3))", "250"},
      {"numeric, negative", "cast(-0.50 as numeric(6,2))", "-0.5"},
      {"numeric, many digits", "cast(1234567.125 as numeric(12,4))", "1234567.125"},
      {"double precision", "cast(98.25 as double precision)", "98.25"},
      {"integer", "cast(37 as integer)", "37"},
      {"null", "cast(null as numeric)", ""},
      {"text", "cast('Boi gordo 01/02' as varchar(20))", "Boi gordo 01/02"},
  };
  for (const auto& c : cases) {
    // The brackets make an empty value visible: NULL must print as [], neither skipping the row
    // nor leaving the placeholder.
    Layout(7, std::string("select ") + c.column + " as valor", 1, "^XA^FD[<<VALOR>>]^FS^XZ");
    // A case that prints nothing then reads as missing instead of matching the text of the case
    // before.
    QFile::remove(QString::fromStdString(File("lp0")));
    // The query has no parameters, so an empty list is enough, and the resolution is passed in, so
    // no station row is needed.
    EXPECT_TRUE(labels::PrintZplLayout(*conn, labels::LayoutParameters(), File("lp0"), "", "1", 7)) << c.what;
    EXPECT_EQ(Read(File("lp0")), std::string("^XA^FD[") + c.text + "]^FS^XZ\r\n") << c.what;
  }
}

TEST_F(Labels, TemplateLayoutErrorsAreRaisedWithTheirTexts) {
  struct Case {
    const char* what;
    int novo;
    const char* sql;
    const char* z203;
    const char* z300;
    const char* z600;
    const char* resolucao;
    std::string erro;
  } cases[] = {
      {"not a template", 0, "select 1 x", "^XA^XZ", "^XA^XZ", "^XA^XZ", "1", "Layout Etiqueta (7) não localizado. Por favor verifique."},
      {"no query", 1, "  ", "^XA^XZ", "^XA^XZ", "^XA^XZ", "1",
       "O campo Comando SQL do Layout Etiqueta (7) está vazio. Por favor verifique."},
      {"203 blank", 1, "select 1 x", " ", "^XA^XZ", "^XA^XZ", "1",
       "O campo Código ZPL 203 dpi do Layout Etiqueta (7) está vazio. Por favor verifique."},
      {"300 blank", 1, "select 1 x", "^XA^XZ", nullptr, "^XA^XZ", "2",
       "O campo Código ZPL 300 dpi do Layout Etiqueta (7) está vazio. Por favor verifique."},
      {"600 blank", 1, "select 1 x", "^XA^XZ", "^XA^XZ", "", "3",
       "O campo Código ZPL 600 dpi do Layout Etiqueta (7) está vazio. Por favor verifique."},
      // Raised before the query runs: running it would divide by zero.
      {"parameter without entry", 1, "select 1/0 as x where :LOTE = 1", "^XA^XZ", "^XA^XZ", "^XA^XZ", "1",
       "Parâmetro (LOTE) informado no SQL do Layout de Etiqueta (7) não previsto na Rotina de Impressão"},
      {"value not of its type", 1, "select 1 as x where :CRACHA = 1", "^XA^XZ", "^XA^XZ", "^XA^XZ", "1",
       "Atenção Problemas no parâmetro CRACHA com valor 0001A e tipo de dados 3"},
  };
  for (const auto& c : cases) {
    // Each call replaces layout 7, so the cases cannot affect one another.
    Layout(7, c.sql, c.novo, c.z203, c.z300, c.z600);
    labels::LayoutParameters lista;
    lista.Add({"peso", 132.7, labels::ParameterType::Float});
    // The text cannot become an integer, but that only matters to the last case, the one whose
    // query asks for :CRACHA.
    lista.Add({"cracha", "0001A", labels::ParameterType::Integer});
    try {
      labels::PrintZplLayout(*conn, lista, File("lp0"), "", c.resolucao, 7);
      // Reached only when nothing was thrown; otherwise a case without its error would pass
      // unnoticed.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.erro) << c.what;
    }
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp0"))));
}

TEST_F(Labels, TemplateErrorIsShownByTheLabelPrinter) {
  Layout(7, "select 1 as x", 1, nullptr);
  // Print catches the exception that PrintZplLayout would let through, shows it and returns false.
  EXPECT_FALSE(printer.Print(Request(7, File("lp0"))));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text,
            "Erro ao Imprimir Etiqueta O campo Código ZPL 203 dpi do Layout Etiqueta (7) está vazio. Por favor verifique.");
  EXPECT_EQ(dialogs.shown[0].icon, ui::Icon::Error);
}

TEST_F(Labels, UnknownResolutionSendsNothingButMarksTheUsePerRow) {
  Layout(7, "select n from (values (1), (2), (3)) v(n)", 1, "^XA^FD<<N>>^FS^XZ");
  labels::LayoutParameters lista;
  // True here means only that no error occurred: no template belongs to resolution 4, so no output
  // file appears.
  EXPECT_TRUE(labels::PrintZplLayout(*conn, lista, File("lp0"), "", "4", 7));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp0"))));
  // The trigger adds a row per update of the layout, so 3 shows that the use is recorded inside
  // the row loop, not once per call.
  EXPECT_EQ(Scalar("SELECT count(*) FROM public.uso_layout WHERE id = 7").AsInteger(), 3);
}

TEST_F(Labels, TemplateUnicodePlaceholderIsDecodedAndSentAsUtf8) {
  // The row is needed for its id, which is what :MAQUINA passes to the query, as well as for the
  // resolution.
  Station("1");
  Layout(7, "select '4100E700' || 'AC20' as nome, cast(:MAQUINA as varchar) as maquina, cast(:EMPRESA_CONECTADA as numeric) as empresa", 1,
         "^XA^CI28^FO20,20^A0N,30,30^FD<<UNICODE NOME>> <<NOME>> <<MAQUINA>>/<<EMPRESA>>^FS^XZ");
  const std::string maquina = Scalar("SELECT id_parametro_balanca FROM orvex_pcp.parametro_balanca").AsString();
  EXPECT_TRUE(printer.Print(Request(7, sink->Port())));
  // The same column appears twice: decoded from low-byte-first UTF-16 (E700 is ç) where the
  // placeholder says UNICODE, and as raw digits where it does not.
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"^XA^CI28^FO20,20^A0N,30,30^FDAç€ 4100E700AC20 " + maquina + "/1^FS^XZ\r\n"});
}

}  // namespace
}  // namespace labelstest
