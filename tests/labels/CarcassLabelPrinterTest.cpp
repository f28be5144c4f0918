// Column layouts, badge printing and the print registration of the carcass label printer, against
// the real database, printed to the printer-sink tool and to files.
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>

#include "LabelsDbFixture.h"
#include "labels/LabelOutput.h"
#include "support/PrivateFolder.h"

namespace labelstest {
namespace {

// Two rows whose weights fall on either side of a thousand, to show the group separator. The
// condition on CRACHA holds for any badge that is not empty, so the parameter has to be bound for
// the query to run.
const char* kAnimais =
    "select seq, descricao, peso, quando from (values (1, 'Boi gordo', 1132.5, timestamp '2026-03-02 10:20:00'), "
    "(2, 'Vaca', 98.25, timestamp '2026-03-02 11:00:00')) v(seq, descricao, peso, quando) "
    "where cast(:CRACHA as varchar) <> '' order by seq";

// The stored query names a column that does not exist, so the print can succeed only if fixedQuery
// takes its place. Format FM9G990D00 turns 1132.5 into 1.132,50 and 98.25 into 98,25 without
// padding. PESO finds the column peso whatever its case, blanks at the end of a line are dropped,
// and the line break comes once, after the last row.
TEST_F(Labels, ColumnLayoutPrintsEveryRowInOneJobWithLinesInOrder) {
  ColumnLayout(9, "select erro_de_proposito",
               {
                   {0, {{"C", "^XA"}, {"C", "^FO20,20^A0N,30,30^FD"}, {"V", "descricao"}, {"C", "^FS"}}},
                   {0, {{"C", "^FO20,60^A0N,30,30^FDPeso: "}, {"V", "PESO", "FM9G990D00"}, {"C", " kg^FS  "}}},
                   {0, {{"C", "^XZ"}}},
               });
  labels::LabelRequest e = Request(9, sink->Port());
  e.fixedQuery = std::string("  \n  ") + kAnimais + "  \n ";  // replaces the layout's query; blanks around it
  EXPECT_TRUE(printer.Print(e));
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"^XA^FO20,20^A0N,30,30^FDBoi gordo^FS^FO20,60^A0N,30,30^FDPeso: 1.132,50 kg^FS^XZ"
                                                        "^XA^FO20,20^A0N,30,30^FDVaca^FS^FO20,60^A0N,30,30^FDPeso: 98,25 kg^FS^XZ\r\n"});
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(PrintFiles().isEmpty());  // the print file is gone once copied
  // The fixture's trigger adds a row per recorded use, so two printed rows still count as one use.
  EXPECT_EQ(Scalar("SELECT count(*) FROM public.uso_layout WHERE id = 9").AsInteger(), 1);
}

// In the fixed line, descricao is cut to 5 ("Boi g"), AB is padded to 4, and peso loses its
// leading blank before being padded to 8 ("132,5   "). The field with elimina set drops its
// padding to 30. In the free line, peso keeps the blank that its format puts in front, hence "fim
// 132,50". The skipped columns leave nothing behind, not even their width, and the quotes inside
// the column name and the date format must survive the building of the query.
TEST_F(Labels, FixedWidthLinesPadAndCutAndFormatsAreQuoted) {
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
  EXPECT_TRUE(printer.Print(Request(9, sink->Port())));
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"Boi gAB  132,5   02/03/2026  x  Boi gordo02/03 d'águafim 132,50\r\n"});
}

// The hex text holds UTF-16 units with the low byte first: 4100 is A, E700 is ç and AC20 is €. The
// query joins it from two parts, and the field is decoded from the complete value.
TEST_F(Labels, UnicodeFieldSendsTheWholeLabelAsOneUtf8Text) {
  ColumnLayout(9, "select '4100E700' || 'AC20' as nome_hex, 'Boi' as descricao where cast(:CRACHA as varchar) <> ''",
               {
                   {0, {{"C", "^XA^CI28^FO20,20^A0N,30,30^FD"}, {"U", "nome_hex"}, {"C", "^FS"}}},
                   {0, {{"C", "^FO20,60^A0N,30,30^FD"}, {"V", "descricao"}, {"C", "^FS^XZ"}}},
               });
  EXPECT_TRUE(printer.Print(Request(9, sink->Port())));
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"^XA^CI28^FO20,20^A0N,30,30^FDAç€^FS^FO20,60^A0N,30,30^FDBoi^FS^XZ\r\n"});
  EXPECT_TRUE(PrintFiles().isEmpty());

  // The Unicode send failing only makes the result false.
  EXPECT_FALSE(printer.Print(Request(9, "/dev/full")));
  // A layout without a U field behaves differently on the same port: there the failed send raises
  // PrinterError.
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Labels, NoOutputRowWarnsWithTheParametersAndStillRegisters) {
  // The record that the registration flags; without it there would be nothing to see after the
  // print.
  Animals({{1, "0001A", kAbate, 1, std::nullopt}});
  ColumnLayout(9,
               "select descricao from (values ('Boi')) v(descricao) where cast(:CRACHA as varchar) = 'nenhum' and :BANDA = 1 "
               "and cast(:DATA_ABATE as timestamp) is not null and cast(:PESO as numeric) > 0",
               {{0, {{"V", "descricao"}}}});
  labels::LabelRequest e = Request(9, sink->Port());
  // Registration does not depend on the output: Print returns false below, yet record 1 ends as
  // "1//". A caller must not read false as "not registered".
  e.registerPrint = true;
  EXPECT_FALSE(printer.Print(e));
  // The parameters are listed in the order in which the query uses them, and the total closes the
  // text.
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Etiqueta não impressa, faça a pesagem novamente.Layout (9) ! Parametros: CRACHA = 0001A\r"
                                                 "BANDA = 1\rDATA_ABATE = 02/03/2026\rPESO = 132.7\r"
                                                 "Total parametros: 4"});
  EXPECT_EQ(Flags(1), "1//");
  EXPECT_TRUE(PrintFiles().isEmpty());
}

// An inactive layout gives two warnings, its own and then the general one, while an unknown field
// gives only the general one with the error text. In both cases Print returns false instead of
// throwing, and the port is never opened.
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
    // The recorded messages pile up, so each case has to start from an empty list.
    dialogs.Clear();
    ColumnLayout(9, kAnimais, {{0, {{"V", c.conteudo}}}}, c.ativo);
    EXPECT_FALSE(printer.Print(Request(9, File("lp0")))) << c.what;
    EXPECT_EQ(Warnings(), c.avisos) << c.what;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp0")))) << c.what;
  }
}

TEST_F(Labels, PrintFileNameStaysInThePrintFolderAndTakenNamesCancel) {
  ColumnLayout(9, kAnimais, {{0, {{"V", "descricao"}}}});
  labels::LabelRequest e = Request(9, File("lp0"));
  // The box number becomes part of the print file's name, so its separators and dots must not lead
  // out of the work folder.
  e.boxNumber = "../../x/..";
  EXPECT_TRUE(printer.Print(e));
  // Both rows run together because the layout has no constant between them.
  EXPECT_EQ(Read(File("lp0")), "Boi gordoVaca\r\n");
  EXPECT_FALSE(QFile::exists(tmp.path() + "/x"));

  // The plain name and the timestamped names of the next seconds all taken: nothing is printed.
  e.boxNumber = "CX1";
  const QString base = WorkFolder() + "/etiqueta_CX1";
  // Opening for writing is enough to create the empty file that takes the name.
  QFile(base).open(QIODevice::WriteOnly);
  const QDateTime agora = QDateTime::currentDateTime();
  // Print reads the clock a little later than this line, so the second may have changed by then.
  // Starting at 10:20:59, the loop takes the names for 10:20:59, 10:21:00 and 10:21:01.
  for (int s = 0; s < 3; ++s) QFile(base + agora.addSecs(s).toString("ddMMyy_HH_mm_ss")).open(QIODevice::WriteOnly);
  e.printerPort = File("lp1");
  EXPECT_FALSE(printer.Print(e));
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                            "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r9 - Etiqueta carcaça!\r\rOperação abortada"});
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp1"))));
}

// Names of the files written and closed in `folder` while `action` ran.
std::vector<std::string> FilesWrittenIn(const std::string& folder, const std::function<void()>& action) {
  // Non-blocking, so the read loop below ends with an error once the queue is empty instead of
  // waiting for more events.
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(fd, 0);
  // The watch has to exist before the action runs, because earlier events are not delivered.
  // Closing after a write is reported even if the file is deleted straight away, which a listing
  // of the folder afterwards would miss.
  EXPECT_GE(inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE), 0);
  action();
  std::vector<std::string> names;
  // One read can return several records of different length, each a header followed by len bytes
  // of name. The step therefore adds len to the header size, and the buffer needs the alignment of
  // the header.
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
      names.emplace_back(reinterpret_cast<inotify_event*>(p)->name);
  close(fd);
  return names;
}

// Print files go to the user's private work folder: a link another user plants in the shared
// temporary folder, where they used to go, is never followed.
TEST_F(Labels, PrintFileIsWrittenInThePrivateWorkFolderAndPlantedLinksAreNotFollowed) {
  ColumnLayout(9, kAnimais, {{0, {{"V", "descricao"}}}});
  // Never created, so the link points to nothing. A write through the link would create this file,
  // which makes its absence the proof.
  const QString victim = tmp.path() + "/victim";
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/ORVEX"));
  ASSERT_TRUE(QFile::link(victim, tmp.path() + "/ORVEX/etiqueta_ISENTO"));

  const std::string folder = WorkFolder().toStdString();
  const auto written = FilesWrittenIn(folder, [&] { EXPECT_TRUE(printer.Print(Request(9, File("lp0")))); });
  EXPECT_EQ(Read(File("lp0")), "Boi gordoVaca\r\n");
  // The name comes from the box number ISENTO set by Request, the same name the link carries.
  EXPECT_EQ(written, std::vector<std::string>{"etiqueta_ISENTO"});
  EXPECT_FALSE(QFile::exists(victim)) << "the planted link was followed";
  EXPECT_TRUE(PrintFiles().isEmpty());
  EXPECT_TRUE(testsupport::IsPrivateFolder(folder));
}

TEST_F(Labels, PrinterErrorOfThePrintFilePropagatesAfterTheFileIsDeleted) {
  ColumnLayout(9, kAnimais, {{0, {{"V", "descricao"}}}});
  try {
    printer.Print(Request(9, "/dev/full"));
    // Reached only when Print returns normally, which would otherwise let the test pass without an
    // error.
    ADD_FAILURE() << "no error";
  } catch (const labels::PrinterError& e) {
    EXPECT_STREQ(e.what(), "Problemas ao abrir conexão com a porta /dev/full da impressora !");
  }
  EXPECT_TRUE(PrintFiles().isEmpty());
}

// No layout has id 0. Unlike an inactive layout, which makes Print return false, a missing one
// ends in ui::Abort after the warning.
TEST_F(Labels, MissingLayoutWarnsAndAborts) {
  EXPECT_THROW(printer.Print(Request(0, File("lp0"))), ui::Abort);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Verifique a existência do Layout Informado(0)!"});
}

// ---- badge printing and registration --------------------------------------------------------

TEST_F(Labels, BadgeLabelsGoToEachPrinterWithItsPiecesAndOnlyTheFirstRegisters) {
  // Records 2 to 5 each differ from the first in one respect: last letter of the badge, badge
  // number, date, company. Only the different letter still gets flagged.
  Animals({{1, "0001A", kAbate, 1, std::nullopt},
           {2, "0001B", kAbate, 1, std::nullopt},
           {3, "0002A", kAbate, 1, std::nullopt},
           {4, "0001A", db::Date{2026, 3, 1}, 1, std::nullopt},
           {5, "0001A", kAbate, 2, std::nullopt}});
  // The numbers in origem are what the pieces of a printer select: "1, 3" gives Traseiro and
  // Dianteiro. The badge is compared exactly, so the blanks around it in the first call must be
  // gone before it is bound.
  ColumnLayout(11,
               "select origem, peca from (values (1, 'Traseiro'), (2, 'Ponta de agulha'), (3, 'Dianteiro')) v(origem, peca) "
               "where cast(:CRACHA as varchar) = '0001A' and :BANDA = 2",
               {{0, {{"C", "^XA^FD"}, {"V", "peca"}, {"C", "^FS^XZ"}}}});
  printer.SetLayoutId(11);
  printer.SetSlaughterDate(kAbate);
  printer.Printers()[0] = {sink->Port(), "1, 3"};
  printer.Printers()[1] = {File("lp1"), "2"};

  // An empty port means all configured printers; a port name, as in the later calls, limits the
  // print to the matching entry.
  printer.PrintBadge(" 0001A ", "", 2);
  EXPECT_EQ(sink->WaitJobs(1), std::vector<std::string>{"^XA^FDTraseiro^FS^XZ^XA^FDDianteiro^FS^XZ\r\n"});
  EXPECT_EQ(Read(File("lp1")), "^XA^FDPonta de agulha^FS^XZ\r\n");
  EXPECT_EQ((std::vector<std::string>{Flags(1), Flags(2), Flags(3), Flags(4), Flags(5)}),
            (std::vector<std::string>{"1//", "1//", "//", "//", "//"}));

  // Only the second printer: it prints, nobody registers.
  Exec("UPDATE orvex_pec.registro_abate SET imprimiu = NULL");
  // Removes the first output, so that the text read next can only come from the second print.
  QFile::remove(QString::fromStdString(File("lp1")));
  printer.PrintBadge("0001A", File("lp1"), 2);
  EXPECT_EQ(Read(File("lp1")), "^XA^FDPonta de agulha^FS^XZ\r\n");
  EXPECT_EQ(Flags(1), "//");

  // A port no entry has, and an entry without pieces: nothing printed.
  printer.Printers()[1].pieces = "";
  QFile::remove(QString::fromStdString(File("lp1")));
  printer.PrintBadge("0001A", "/dev/nenhuma", 2);
  printer.PrintBadge("0001A", File("lp1"), 2);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File("lp1"))));
  // Still the single job of the first call, so none of the later calls reached the sink.
  EXPECT_EQ(sink->Jobs().size(), 1u);
}

// A second copy looks for printed records of the badge. Record 1 is printed, so it gets the
// second-copy mark and the user, while the unprinted record 2 is left alone.
TEST_F(Labels, SecondCopyMarksPrintedRecordsOrElseFlagsThemPrinted) {
  Animals({{1, "0001A", kAbate, 1, 1}, {2, "0001B", kAbate, 1, std::nullopt}, {3, "0002A", kAbate, 1, std::nullopt}});
  const std::string usuario = Scalar("SELECT session_user").AsString();
  labels::LabelRequest e = Request(9, "");
  e.secondCopy = true;
  labels::RegisterPrint(*conn, e);
  EXPECT_EQ(Flags(1), "1/1/" + usuario);
  EXPECT_EQ(Flags(2), "//");

  // The last letter does not count, so 0002Z reaches record 3, badge 0002A. As that one is not
  // printed yet, it gets the plain printed flag and no second-copy mark.
  e.badge = "0002Z";  // no printed record of that badge yet
  labels::RegisterPrint(*conn, e);
  EXPECT_EQ(Flags(3), "1//");
}

}  // namespace
}  // namespace labelstest
