// Label printing against the real database, with the printer-sink tool as the printer on a
// loopback TCP port and files as printer ports.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "PrinterSink.h"
#include "labels/U_EtiquetaZPL.h"
#include "labels/U_ImpressaoEtiquetaClassificacaoFinal.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "support/PgTestDb.h"

namespace {

using testsupport::PgTestDb;

// Stores label layouts in the database, prints them through the label printer, and compares the
// exact bytes, messages and record flags that come out. The fixture starts each test with its own
// rows, temporary folder and recorded dialogs; a test then stores a template with Layout or a
// field-by-field layout with ColumnLayout, adds a station row or slaughter records where the case
// needs them, and prints. Output goes to the sink shared by the suite or to a file in the
// temporary folder, so its jobs are cleared between tests and whenever one test prints several
// cases to it.
const db::Date kAbate{2026, 3, 2};

// One row of layout_exp_campo. A formato or tamanho left out is stored as NULL, while elimina is
// stored as 0.
struct Campo {
  const char* tipo;  // "V" column, "U" Unicode column, "C" constant
  const char* conteudo;
  const char* formato = nullptr;
  std::optional<int> tamanho = std::nullopt;
  // 1 strips the blanks around the value: "  fim  " prints as "fim", and a field 30 wide loses its
  // padding too.
  int elimina = 0;
};
// One line of a column layout. With fixo 1 each field is padded or cut to its tamanho; with 0 the
// values follow each other at their own length.
struct Registro {
  int fixo;
  std::vector<Campo> campos;
};

// The sink and the counting trigger last for the whole suite, while the folder, connection,
// dialogs and printer belong to one test, because gtest builds a new fixture object for each.
class Labels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sink = new PrinterSink;
    // Counts every recorded use of a layout, one row per call.
    auto c = PgTestDb::Instance().Connect("setup");
    // IF NOT EXISTS and OR REPLACE let this run again on a database that already has the objects.
    // The trigger fires for each row whose UPDATE names data_utilizacao, even if the value stays
    // the same, so two uses within the same instant still count as two.
    c->ExecuteSimple(R"(
      CREATE TABLE IF NOT EXISTS public.uso_layout (id integer);
      CREATE OR REPLACE FUNCTION public.conta_uso_layout() RETURNS trigger LANGUAGE plpgsql AS
        $$ BEGIN INSERT INTO public.uso_layout VALUES (NEW.id_layout_exp); RETURN NEW; END $$;
      CREATE OR REPLACE TRIGGER conta_uso AFTER UPDATE OF data_utilizacao ON orvex_ven.layout_exp
        FOR EACH ROW EXECUTE FUNCTION public.conta_uso_layout();)");
  }
  static void TearDownTestSuite() { delete sink; }

  void SetUp() override {
    // The port stays 0 when the tool has not announced one; the failed assertion then ends SetUp
    // and gtest skips the test body.
    ASSERT_TRUE(sink->Running());
    ASSERT_TRUE(tmp.isValid());
    sink->Clear();
    // Puts the print folder under this test's directory, where PrintFiles looks for it. It has to
    // be set before anything prints.
    qputenv("TMPDIR", tmp.path().toUtf8());
    // Station stores this name in capitals, so finding the station's row depends on a lookup that
    // does not mind the case.
    qputenv("ClientName", "Balanca01");
    // Points CUPS at a socket that does not exist, so a test cannot reach a real print queue of
    // the machine.
    qputenv("CUPS_SERVER", (tmp.path() + "/no-cups.sock").toUtf8());
    PgTestDb::Instance().Truncate();
    conn = PgTestDb::Instance().Connect("Data_Base");
    // The printer is given only the name "Data_Base", so the connection opened under that name has
    // to be registered before a test prints.
    db::Session::Default().Register(*conn);
    // Tests compare this count with exact numbers, so it must start from zero.
    Exec("TRUNCATE public.uso_layout");
    Exec("SELECT orvex.pkg_orvex__set_empresa(1)");
    // Company 2 exists for the badge test, which checks that a record of another company stays
    // untouched.
    Exec("INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico'), (2, 'Outra')");
    ui::SetCurrent(&dialogs);
  }
  // The session and the dialog hook refer to members of this object, so both are detached before
  // the fixture is destroyed.
  void TearDown() override {
    ui::SetCurrent(nullptr);
    db::Session::Default().Unregister(*conn);
  }

  void Exec(const std::string& sql) { conn->ExecuteSimple(sql); }
  db::Value Scalar(const std::string& sql) {
    db::Query q(*conn, sql);
    q.Open();
    return q.Field(0);
  }
  // Given as the printer port, such a path makes the printer write the label into a plain file
  // that Read can compare.
  std::string File(const std::string& name) const { return (tmp.path() + "/" + QString::fromStdString(name)).toStdString(); }
  // A file that cannot be opened gives a visible marker, so it cannot be mistaken for an empty
  // print.
  static std::string Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
  }
  // Also empty when the folder was never created, so an empty list says that no print file is
  // left, not that one existed.
  QStringList PrintFiles() const { return QDir(tmp.path() + "/ORVEX").entryList(QDir::Files); }
  // Only the texts, in the order shown; a test that cares about the icon reads dialogs.shown
  // itself.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const auto& s : dialogs.shown) out.push_back(s.text);
    return out;
  }

  // Replaces whatever layout was there, so the table holds a single row and tests may query it
  // without a condition. novo 1 stores a template layout, 0 a column layout.
  void Layout(int id, const std::string& sql, int novo, const char* z203 = nullptr, const char* z300 = nullptr, const char* z600 = nullptr,
              int ativo = 1) {
    // Fields go first, then lines, then the layout, so that no row is left pointing at a deleted
    // parent.
    Exec("DELETE FROM orvex_ven.layout_exp_campo; DELETE FROM orvex_ven.layout_exp_registro; DELETE FROM orvex_ven.layout_exp");
    db::Query q(*conn,
                "INSERT INTO orvex_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, ativo, layout_etiqueta, "
                "layout_etiqueta_300dpi, layout_etiqueta_600dpi) VALUES (:id, 'Etiqueta carcaça', :sql, :novo, :ativo, :z1, :z2, :z3)");
    q.Bind("id", id).Bind("sql", sql).Bind("novo", novo).Bind("ativo", ativo);
    // A nullptr is stored as NULL while "" and " " are stored as given, because the error cases
    // need all three kinds of blank.
    q.Bind("z1", z203 ? db::Value(z203) : db::Value()).Bind("z2", z300 ? db::Value(z300) : db::Value());
    q.Bind("z3", z600 ? db::Value(z600) : db::Value()).ExecSQL();
  }
  // A column layout; the lines are stored in reverse so that only their ORDEM orders them.
  void ColumnLayout(int id, const std::string& sql, const std::vector<Registro>& registros, int ativo = 1) {
    Layout(id, sql, 0, nullptr, nullptr, nullptr, ativo);
    int campoId = 1;
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
    // without wrapping, and an empty list inserts nothing.
    for (size_t r = registros.size(); r-- > 0;) {
      // For layout 9 with three lines, the last line gets id 901 and ordem 3, the first id 903 and
      // ordem 1. Reading by id or by insertion would therefore print the label upside down.
      const int regId = id * 100 + static_cast<int>(registros.size() - r);
      db::Query reg(*conn, "INSERT INTO orvex_ven.layout_exp_registro VALUES (:id, :layout, :ordem, :fixo)");
      reg.Bind("id", regId).Bind("layout", id).Bind("ordem", static_cast<int>(r + 1)).Bind("fixo", registros[r].fixo).ExecSQL();
      // The order restarts at 1 in each line, while campoId runs on through the whole layout to
      // stay unique.
      int ordem = 1;
      for (const Campo& c : registros[r].campos) {
        db::Query q(*conn,
                    "INSERT INTO orvex_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, formato, "
                    "tamanho, conteudo, nome, elimina_espaco_vazio) VALUES (:id, :reg, :ordem, :tipo, :formato, :tamanho, :conteudo, "
                    "'campo', :elimina)");
        q.Bind("id", campoId++).Bind("reg", regId).Bind("ordem", ordem++).Bind("tipo", c.tipo).Bind("conteudo", c.conteudo);
        q.Bind("formato", c.formato ? db::Value(c.formato) : db::Value());
        q.Bind("tamanho", c.tamanho ? db::Value(*c.tamanho) : db::Value()).Bind("elimina", c.elimina).ExecSQL();
      }
    }
  }
  // nullptr leaves the station without a row, which is the case where the resolution has to fall
  // back to a default.
  void Station(const char* resolucao) {
    Exec("DELETE FROM orvex_pcp.parametro_balanca");
    if (!resolucao) return;
    db::Query q(
        *conn, "INSERT INTO orvex_pcp.parametro_balanca (codigo_empresa, estacao, resolucao_impressora_zebra) VALUES (1, 'BALANCA01', :r)");
    q.Bind("r", resolucao).ExecSQL();
  }
  // Slaughter records: badge, date, company, printed flag.
  void Animals(const std::vector<std::tuple<int, const char*, db::Date, int, std::optional<int>>>& rows) {
    // Each row refers to the one before: owner, purchase order, lot, then the animals. All animals
    // share lot 1, whatever their own date and company.
    Exec("INSERT INTO orvex_ven.entidade VALUES (1, 'Produtor')");
    Exec("INSERT INTO orvex_pec.ordem_compra_gado (id_ordem_compra_gado, id_entidade_proprietario, codigo_empresa) VALUES (1, 1, 1)");
    Exec(
        "INSERT INTO orvex_pec.lote_abate (id_lote_abate, numero_lote, sequencia, data, id_ordem_compra_gado) VALUES (1, '77', 1, "
        "'2026-03-02', 1)");
    for (const auto& [id, cracha, data, empresa, imprimiu] : rows) {
      db::Query q(*conn,
                  "INSERT INTO orvex_pec.registro_abate (id_registro_abate, id_lote_abate, data_abate, codigo_empresa, sequencia_abate, "
                  "cracha, imprimiu) VALUES (:id, 1, :data, :empresa, :seq, :cracha, :imprimiu)");
      q.Bind("id", id).Bind("seq", id).Bind("data", data).Bind("empresa", empresa).Bind("cracha", cracha);
      q.Bind("imprimiu", imprimiu ? db::Value(*imprimiu) : db::Value()).ExecSQL();
    }
  }
  // Joins the printed flag, second-copy flag and user with slashes. A NULL reads as empty text, so
  // an untouched record gives "//" and one printed once gives "1//".
  std::string Flags(int id) {
    db::Query q(*conn, "SELECT imprimiu, segunda_via, usuario_segunda_via FROM orvex_pec.registro_abate WHERE id_registro_abate = :id");
    q.Bind("id", id).Open();
    return q.Field(0).AsString() + "/" + q.Field(1).AsString() + "/" + q.Field(2).AsString();
  }
  // A complete request that tests alter where needed. The values reach the layout's query as
  // parameters, such as CRACHA, PESO and BANDA, and a query may use just some of them.
  TEtiqueta Request(double layout, const std::string& porta) const {
    TEtiqueta e;
    e.idLayoutImpressao = layout;
    e.portaImpressora = porta;
    e.numeroCaixa = "ISENTO";
    e.cracha = "0001A";
    e.dataAbate = kAbate;
    e.codigoEmpresa = 1;
    e.pesoLiquido = 132.7L;
    e.banda = 1;
    return e;
  }

  static inline PrinterSink* sink = nullptr;
  QTemporaryDir tmp;
  std::unique_ptr<db::Connection> conn;
  ui::RecordingDialogs dialogs;
  // Built before SetUp opens the connection, so at this point it can take only the name and not
  // the connection itself.
  TImprimeEtqClass printer{"Data_Base"};
};

// ---- template layouts -------------------------------------------------------------------------

TEST_F(Labels, TemplatePrintsEveryRowWithTheTemplateOfTheStationsResolution) {
  // The template contains <<PESO>>, so column peso is found and both spellings become 132.7.
  // <<LOTE>> in capitals appears nowhere, so that column is passed over and <<lote>> is printed
  // literally.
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
    // WaitJobs returns everything the sink has stored, so without this the second case would see
    // four jobs instead of two.
    sink->Clear();
    Station(c.resolucao);
    EXPECT_TRUE(printer.imprimirEtiqueta(Request(7, sink->Port()))) << (c.resolucao ? c.resolucao : "none");
    EXPECT_EQ(sink->WaitJobs(2), c.jobs);
  }
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(Scalar("SELECT data_utilizacao FROM orvex_ven.layout_exp").IsNull());
}

// Calls the template printing directly, so the exception itself reaches the test instead of
// becoming a dialog. A blank, NULL or empty template counts as missing, but only the one for the
// requested resolution matters.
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
    Layout(7, c.sql, c.novo, c.z203, c.z300, c.z600);
    TParametrosEtiquetaList lista;
    // The entries are named in lower case and still match :CRACHA. The second one is typed as
    // integer on purpose: "0001A" cannot be converted, and the 3 in the expected message is that
    // type's number.
    lista.Add({"peso", 132.7, TFieldType::ftFloat});
    lista.Add({"cracha", "0001A", TFieldType::ftInteger});
    try {
      lista.ImprimirLayoutZPL(File("lp0"), "", c.resolucao, 7);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.erro) << c.what;
    }
  }
  // One check after the loop is enough, since output from any of the cases would have left the
  // file behind.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp0"))));
}

// The same error through the printer class: it is caught there, shown with a prefix, and turned
// into a false result. No station row exists, so the 203 dpi template is the one wanted.
TEST_F(Labels, TemplateErrorIsShownByTheLabelPrinter) {
  Layout(7, "select 1 as x", 1, nullptr);
  EXPECT_FALSE(printer.imprimirEtiqueta(Request(7, File("lp0"))));
  // An assertion, because the lines below index the first dialog.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text,
            "Erro ao Imprimir Etiqueta O campo Código ZPL 203 dpi do Layout Etiqueta (7) está vazio. Por favor verifique.");
  EXPECT_EQ(dialogs.shown[0].icon, ui::Icon::Error);
}

// Resolution 4 selects no template. The call still succeeds and walks all rows, and the use is
// recorded once for each of them, here 3, although no file is written.
TEST_F(Labels, UnknownResolutionSendsNothingButMarksTheUsePerRow) {
  Layout(7, "select n from (values (1), (2), (3)) v(n)", 1, "^XA^FD<<N>>^FS^XZ");
  TParametrosEtiquetaList lista;
  EXPECT_TRUE(lista.ImprimirLayoutZPL(File("lp0"), "", "4", 7));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp0"))));
  EXPECT_EQ(Scalar("SELECT count(*) FROM public.uso_layout WHERE id = 7").AsInteger(), 3);
}

TEST_F(Labels, TemplateUnicodePlaceholderIsDecodedAndSentAsUtf8) {
  Station("1");
  // The hex text holds UTF-16 units with the low byte first: 4100 is A, E700 is ç and AC20 is €.
  // <<UNICODE NOME>> prints the decoded text, plain <<NOME>> the digits themselves.
  Layout(7, "select '4100E700' || 'AC20' as nome, cast(:MAQUINA as varchar) as maquina, cast(:EMPRESA_CONECTADA as numeric) as empresa", 1,
         "^XA^CI28^FO20,20^A0N,30,30^FD<<UNICODE NOME>> <<NOME>> <<MAQUINA>>/<<EMPRESA>>^FS^XZ");
  // :MAQUINA receives the id of the station's row, not its name. The database assigns that id, so
  // it is read back.
  const std::string maquina = Scalar("SELECT id_parametro_balanca FROM orvex_pcp.parametro_balanca").AsString();
  EXPECT_TRUE(printer.imprimirEtiqueta(Request(7, sink->Port())));
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"^XA^CI28^FO20,20^A0N,30,30^FDAç€ 4100E700AC20 " + maquina + "/1^FS^XZ\r\n"});
}

// ---- column layouts ---------------------------------------------------------------------------

const char* kAnimais =
    "select seq, descricao, peso, quando from (values (1, 'Boi gordo', 1132.5, timestamp '2026-03-02 10:20:00'), "
    "(2, 'Vaca', 98.25, timestamp '2026-03-02 11:00:00')) v(seq, descricao, peso, quando) "
    "where cast(:CRACHA as varchar) <> '' order by seq";

TEST_F(Labels, ColumnLayoutPrintsEveryRowInOneJobWithLinesInOrder) {
  // The stored query would fail if it ran, so a successful print shows that the request's own
  // query took its place.
  ColumnLayout(9, "select erro_de_proposito",
               {
                   {0, {{"C", "^XA"}, {"C", "^FO20,20^A0N,30,30^FD"}, {"V", "descricao"}, {"C", "^FS"}}},
                   {0, {{"C", "^FO20,60^A0N,30,30^FDPeso: "}, {"V", "PESO", "FM9G990D00"}, {"C", " kg^FS  "}}},
                   {0, {{"C", "^XZ"}}},
               });
  TEtiqueta e = Request(9, sink->Port());
  e.sqlFixaImpressao = std::string("  \n  ") + kAnimais + "  \n ";  // replaces the layout's query; blanks around it
  EXPECT_TRUE(printer.imprimirEtiqueta(e));
  // Both animals arrive in one job with a single line end. The blanks after "kg^FS" at the end of
  // a line are dropped, the one after "Peso:" inside a line stays, and 1132.5 with FM9G990D00
  // becomes 1.132,50.
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"^XA^FO20,20^A0N,30,30^FDBoi gordo^FS^FO20,60^A0N,30,30^FDPeso: 1.132,50 kg^FS^XZ"
                                                        "^XA^FO20,20^A0N,30,30^FDVaca^FS^FO20,60^A0N,30,30^FDPeso: 98,25 kg^FS^XZ\r\n"});
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(PrintFiles().isEmpty());  // the print file is gone once copied
  // A column layout records one use for the whole job, where a template layout records one per
  // row.
  EXPECT_EQ(Scalar("SELECT count(*) FROM public.uso_layout WHERE id = 9").AsInteger(), 1);
}

TEST_F(Labels, FixedWidthLinesPadAndCutAndFormatsAreQuoted) {
  // Column cor"te and the format with d'água contain quote characters, which would break any
  // statement they were pasted into unquoted.
  ColumnLayout(9,
               "select cast('Boi gordo' as varchar(20)) as descricao, 132.5 as peso, timestamp '2026-03-02 10:20:00' as quando, "
               "'x' as \"cor\"\"te\", 7::smallint as pequeno, date '2026-03-02' as dia",
               {
                   {1,
                    {{"V", "descricao", nullptr, 5},
                     {"C", "AB", nullptr, 4},
                     {"V", "peso", "990D0", 8},
                     {"V", "quando", "DD/MM/YYYY", 12},
                     {"V", "cor\"te", nullptr, 3},
                     {"V", "pequeno", "9", 4},  // a 16-bit column is not printed
                     {"V", "descricao", nullptr, 30, 1}}},
                   {0,
                    {{"V", "quando", "DD/MM \"d'água\""},
                     {"C", "  fim  ", nullptr, std::nullopt, 1},
                     {"V", "peso", "990D00"},
                     {"V", "dia", "DD"}}},  // nor a date-only column
               });
  EXPECT_TRUE(printer.imprimirEtiqueta(Request(9, sink->Port())));
  // "Boi gordo" is cut to "Boi g", "AB" padded to 4, and 132,5 loses its leading blank before
  // being padded to 8. On the free line the blank that 990D00 leaves for the sign stays, hence
  // "fim 132,50".
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"Boi gAB  132,5   02/03/2026  x  Boi gordo02/03 d'águafim 132,50\r\n"});
}

// A single U field switches the whole label, its other lines included, to the UTF-8 route.
TEST_F(Labels, UnicodeFieldSendsTheWholeLabelAsOneUtf8Text) {
  ColumnLayout(9, "select '4100E700' || 'AC20' as nome_hex, 'Boi' as descricao where cast(:CRACHA as varchar) <> ''",
               {
                   {0, {{"C", "^XA^CI28^FO20,20^A0N,30,30^FD"}, {"U", "nome_hex"}, {"C", "^FS"}}},
                   {0, {{"C", "^FO20,60^A0N,30,30^FD"}, {"V", "descricao"}, {"C", "^FS^XZ"}}},
               });
  EXPECT_TRUE(printer.imprimirEtiqueta(Request(9, sink->Port())));
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"^XA^CI28^FO20,20^A0N,30,30^FDAç€^FS^FO20,60^A0N,30,30^FDBoi^FS^XZ\r\n"});
  EXPECT_TRUE(PrintFiles().isEmpty());

  // The Unicode send failing only makes the result false.
  EXPECT_FALSE(printer.imprimirEtiqueta(Request(9, "/dev/full")));
  // No dialog and no exception either, whereas the same port on the plain route raises
  // EErroImpressora.
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Labels, NoOutputRowWarnsWithTheParametersAndStillRegisters) {
  Animals({{1, "0001A", kAbate, 1, std::nullopt}});
  // The condition on the badge matches nothing, so the query yields no row. The warning lists the
  // two parameters this query uses, not everything the request carries.
  ColumnLayout(9, "select descricao from (values ('Boi')) v(descricao) where cast(:CRACHA as varchar) = 'nenhum' and :BANDA = 1",
               {{0, {{"V", "descricao"}}}});
  TEtiqueta e = Request(9, sink->Port());
  e.setaImpressaoClassificacaoFinalRastreabilidade = true;
  EXPECT_FALSE(printer.imprimirEtiqueta(e));
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Etiqueta não impressa, faça a pesagem novamente.Layout (9) ! Parametros: CRACHA = 0001A\r"
                                                 "BANDA = 1\rTotal parametros: 2"});
  // The record is flagged as printed even though no label came out.
  EXPECT_EQ(Flags(1), "1//");
  EXPECT_TRUE(PrintFiles().isEmpty());
}

TEST_F(Labels, ColumnLayoutFailuresAreReportedWithTheLayout) {
  struct Case {
    const char* what;
    int ativo;
    const char* conteudo;
    std::vector<std::string> avisos;
  } cases[] = {
      {"inactive",
       0,
       "descricao",
       {"O Layout Informado(9) encontra-se inativo! Por favor, verifique!",
        "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r9 - Etiqueta carcaça!\r\rOperação abortada"}},
      {"field naming no column",
       1,
       "nada",
       {"Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r9 - Etiqueta carcaça!\r\rField 'nada' not found"}},
  };
  for (const auto& c : cases) {
    // Warnings returns everything recorded so far, so each case starts from an empty list.
    dialogs.Clear();
    ColumnLayout(9, kAnimais, {{0, {{"V", c.conteudo}}}}, c.ativo);
    EXPECT_FALSE(printer.imprimirEtiqueta(Request(9, File("lp0")))) << c.what;
    EXPECT_EQ(Warnings(), c.avisos) << c.what;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp0")))) << c.what;
  }
}

TEST_F(Labels, PrintFileNameStaysInThePrintFolderAndTakenNamesCancel) {
  ColumnLayout(9, kAnimais, {{0, {{"V", "descricao"}}}});
  TEtiqueta e = Request(9, File("lp0"));
  // The box number becomes part of the print file's name. Used as a path, these parts would lead
  // out of the ORVEX folder.
  e.numeroCaixa = "../../x/..";
  EXPECT_TRUE(printer.imprimirEtiqueta(e));
  EXPECT_EQ(Read(File("lp0")), "Boi gordoVaca\r\n");
  EXPECT_FALSE(QFile::exists(tmp.path() + "/x"));

  // The plain name and the timestamped names of the next seconds all taken: nothing is printed.
  e.numeroCaixa = "CX1";
  const QString base = tmp.path() + "/ORVEX/etiqueta_CX1";
  // Opening for writing creates an empty file, and the temporary object closes it at once.
  QFile(base).open(QIODevice::WriteOnly);
  const QDateTime agora = QDateTime::currentDateTime();
  // The printer reads the clock slightly later than the test, so three seconds are covered: from
  // 10:20:05 the names ending in _05, _06 and _07 are taken.
  for (int s = 0; s < 3; ++s) QFile(base + agora.addSecs(s).toString("ddMMyy_HH_mm_ss")).open(QIODevice::WriteOnly);
  e.portaImpressora = File("lp1");
  EXPECT_FALSE(printer.imprimirEtiqueta(e));
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                            "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r9 - Etiqueta carcaça!\r\rOperação abortada"});
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp1"))));
}

TEST_F(Labels, PrinterErrorOfThePrintFilePropagatesAfterTheFileIsDeleted) {
  ColumnLayout(9, kAnimais, {{0, {{"V", "descricao"}}}});
  try {
    // /dev/full can be opened, but every write to it fails. This error leaves the printer as an
    // exception instead of a dialog, and any other exception type would fail the test.
    printer.imprimirEtiqueta(Request(9, "/dev/full"));
    ADD_FAILURE() << "no error";
  } catch (const EErroImpressora& e) {
    EXPECT_STREQ(e.what(), "Problemas ao abrir conexão com a porta /dev/full da impressora !");
  }
  EXPECT_TRUE(PrintFiles().isEmpty());
}

// A layout that does not exist warns and throws Abort, unlike an inactive one, which only returns
// false.
TEST_F(Labels, MissingLayoutWarnsAndAborts) {
  EXPECT_THROW(printer.imprimirEtiqueta(Request(0, File("lp0"))), ui::Abort);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Verifique a existência do Layout Informado(0)!"});
}

// ---- badge printing and registration --------------------------------------------------------

TEST_F(Labels, BadgeLabelsGoToEachPrinterWithItsPiecesAndOnlyTheFirstRegisters) {
  // Only 1 and 2 should be registered: they share badge number 0001 and differ in the letter.
  // Record 3 has another badge, 4 another date and 5 another company.
  Animals({{1, "0001A", kAbate, 1, std::nullopt},
           {2, "0001B", kAbate, 1, std::nullopt},
           {3, "0002A", kAbate, 1, std::nullopt},
           {4, "0001A", db::Date{2026, 3, 1}, 1, std::nullopt},
           {5, "0001A", kAbate, 2, std::nullopt}});
  // The query returns all three pieces and has no condition on origem; limiting them to the
  // entry's list is left to the printer.
  ColumnLayout(11,
               "select origem, peca from (values (1, 'Traseiro'), (2, 'Ponta de agulha'), (3, 'Dianteiro')) v(origem, peca) "
               "where cast(:CRACHA as varchar) = '0001A' and :BANDA = 2",
               {{0, {{"C", "^XA^FD"}, {"V", "peca"}, {"C", "^FS^XZ"}}}});
  printer.SetIDLayout(11);
  printer.SetDataAbate(kAbate);
  printer.Config()[0] = {11, sink->Port(), "1, 3"};
  printer.Config()[1] = {11, File("lp1"), "2"};

  // The blanks around the badge must be removed, as the query compares it with '0001A' exactly. An
  // empty port means all configured printers, and the last argument arrives as :BANDA.
  printer.imprimirEtiquetas(" 0001A ", false, 0, "", 2);
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"^XA^FDTraseiro^FS^XZ^XA^FDDianteiro^FS^XZ\r\n"});
  EXPECT_EQ(Read(File("lp1")), "^XA^FDPonta de agulha^FS^XZ\r\n");
  EXPECT_EQ((std::vector<std::string>{Flags(1), Flags(2), Flags(3), Flags(4), Flags(5)}),
            (std::vector<std::string>{"1//", "1//", "//", "//", "//"}));

  // Only the second printer: it prints, nobody registers.
  Exec("UPDATE orvex_pec.registro_abate SET imprimiu = NULL");
  // Without removing the earlier output, the next check could pass on the file of the first call.
  QFile::remove(QString::fromStdString(File("lp1")));
  printer.imprimirEtiquetas("0001A", false, 0, File("lp1"), 2);
  EXPECT_EQ(Read(File("lp1")), "^XA^FDPonta de agulha^FS^XZ\r\n");
  EXPECT_EQ(Flags(1), "//");

  // A port no entry has, and an entry without pieces: nothing printed.
  printer.Config()[1].Pecas = "";
  QFile::remove(QString::fromStdString(File("lp1")));
  printer.imprimirEtiquetas("0001A", false, 0, "/dev/nenhuma", 2);
  printer.imprimirEtiquetas("0001A", false, 0, File("lp1"), 2);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp1"))));
  // Still the single job from the first call, so none of the later calls reached the sink.
  EXPECT_EQ(sink->Jobs().size(), 1u);
}

TEST_F(Labels, SecondCopyMarksPrintedRecordsOrElseFlagsThemPrinted) {
  // Record 1 is already printed; 2 has the same badge number but is not, and 3 is the only one of
  // badge 0002.
  Animals({{1, "0001A", kAbate, 1, 1}, {2, "0001B", kAbate, 1, std::nullopt}, {3, "0002A", kAbate, 1, std::nullopt}});
  const std::string usuario = Scalar("SELECT session_user").AsString();
  TEtiqueta e = Request(9, "");
  e.seta2ViaImpressa = true;
  RegistrarImpressao(e);
  // The second copy is noted with the database login as its user, and only on the record already
  // printed; its unprinted sibling stays as it was.
  EXPECT_EQ(Flags(1), "1/1/" + usuario);
  EXPECT_EQ(Flags(2), "//");

  e.cracha = "0002Z";  // no printed record of that badge yet
  RegistrarImpressao(e);
  // Badge 0002Z matches record 3 by number despite the other letter. With no printed record to
  // mark, the call sets the printed flag and leaves the second-copy fields empty.
  EXPECT_EQ(Flags(3), "1//");
}

}  // namespace
