/*
 * Checks the journal file that holds a terminal's weights across restarts: who may open it, which
 * database it is tied to, how a weight moves from kept to committed or set aside, and how a file
 * with the earlier table is taken in. The fixture points the journal folder at a temporary
 * directory through an environment variable. Several tests close a journal by ending its scope and
 * open the same file again, because a second opening shows what was really stored and because a
 * file admits only one open journal at a time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/WorkFolder.h"
#include "platform/local/LocalDatabase.h"
#include "station/WeightJournal.h"

namespace {

namespace fs = std::filesystem;
using station::BoundWeight;
using station::WeightJournal;

// The record number follows from the sequence, so sequence 15 is record 1015, and the gross is the
// net plus 3 kg. Both halves of an animal share the sequence and differ in banda and token.
BoundWeight Weight(const std::string& token, int sequencia, const char* banda, double kg) {
  BoundWeight w;
  w.token = token;
  w.half.slaughterRecord = 1000 + sequencia;
  w.half.slaughterSequence = sequencia;
  w.half.banda = banda;
  w.half.lote = 1;
  w.weight = kg;
  w.gross = kg + 3;
  // The text is split in two because a \x escape takes every hex digit that follows it: written in
  // one piece, the E and the digits would become part of the escape.
  w.scaleLog =
      "\x02"
      "E0001530 kg";
  return w;
}

class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Only the path is set here. FileFor creates the folder, and the first test checks the mode it
    // gets.
    folder = fs::path(dir.path().toStdString()) / "terminal";
    setenv("PESAGEM_ABATE_JOURNAL_FOLDER", folder.c_str(), 1);
  }
  void TearDown() override { unsetenv("PESAGEM_ABATE_JOURNAL_FOLDER"); }
  // The variable is read on each call, which the link test needs when it moves the folder halfway
  // through.
  fs::path File() const { return WeightJournal::FileFor(1, "BALANCA01"); }

  QTemporaryDir dir;
  fs::path folder;
};

TEST_F(Journal, IsTheTerminalsAndTwoTerminalNamesNeverShareOne) {
  EXPECT_EQ(WeightJournal::FileFor(1, "PC1").parent_path(), folder);
  struct stat st {};
  // lstat does not follow a link, so the mode read is that of the entry itself.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  // The setgid bit makes files created inside take the folder's group, the group may read and
  // write, and other users get nothing.
  EXPECT_EQ(st.st_mode & 07777, 02770u) << std::oct << (st.st_mode & 07777);  // every operator of the computer
  // These pairs would meet if odd characters were simply turned into an underscore. "PC/1" and
  // "PC_2f1" would also meet if the slash were written as its hex code, _2f, while a real
  // underscore stayed as it is.
  const std::pair<const char*, const char*> pairs[] = {{"PC.1", "PC_1"}, {"PC 1", "PC_1"}, {"PC/1", "PC_2f1"}, {"PC-1", "PC.1"}, {"", "_"}};
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(std::string(a) + " / " + b);
    EXPECT_NE(WeightJournal::FileFor(1, a), WeightJournal::FileFor(1, b));
    EXPECT_EQ(WeightJournal::FileFor(1, a).parent_path(), folder);  // nothing of a name leaves the folder
  }
  EXPECT_NE(WeightJournal::FileFor(1, "PC1"), WeightJournal::FileFor(2, "PC1"));
}

TEST_F(Journal, ASecondStationOnTheTerminalIsRefusedUntilTheFirstCloses) {
  // Held by pointer so that reset() can close the first journal while the test goes on; the lock
  // works even between two journals of one process.
  auto first = std::make_unique<WeightJournal>(File());
  first->Keep(Weight("t1", 15, "A", 150));
  EXPECT_THROW(WeightJournal second(File()), station::JournalInUse);
  first.reset();
  WeightJournal second(File());
  EXPECT_EQ(second.Count(), 1u);
}

TEST_F(Journal, NeverReplaysAWeightIntoAnotherDatabase) {
  struct Case {
    const char* name;
    // Brings the journal into the state under test while it is tied to the first database.
    std::function<void(WeightJournal&)> hold;
    bool refused;
  } cases[] = {
      {"nothing held: it follows the station", [](WeightJournal&) {}, false},
      {"a kept weight", [](WeightJournal& j) { j.Keep(Weight("t1", 15, "A", 150)); }, true},
      // Checkable only where it was recorded: set aside, and the station goes on in the other.
      {"a committed weight not yet checked",
       [](WeightJournal& j) {
         j.Keep(Weight("t1", 15, "A", 150));
         j.Committed("t1", 77);
       },
       false},
      {"a half set aside there",
       [](WeightJournal& j) {
         j.SetAsideHalves({{{1015, "B"}, 15}}, "2026-12-18", "passed over");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a journal, or weights left by the case before would decide the
    // result.
    fs::remove_all(folder);
    {
      WeightJournal j(File());
      j.CheckDatabase("7311/orvex");
      c.hold(j);
    }
    WeightJournal j(File());
    EXPECT_NO_THROW(j.CheckDatabase("7311/orvex"));
    // A weight still only kept could be sent to the wrong database, so the check throws, and the
    // refusal must leave the weight in the journal.
    if (c.refused) {
      EXPECT_THROW(j.CheckDatabase("9999/orvex"), station::JournalOfAnotherDatabase);
      EXPECT_EQ(j.Count(), 1u);
      continue;
    }
    EXPECT_NO_THROW(j.CheckDatabase("9999/orvex"));
    EXPECT_TRUE(j.Committed().empty());  // never checked against a database it was not recorded in
    EXPECT_TRUE(j.HalvesSetAside().empty());
    // The second call shows that the journal now belongs to the other database and is accepted
    // there again.
    EXPECT_NO_THROW(j.CheckDatabase("9999/orvex"));
  }
}

// Three weights take three ways: "a" is committed as carcass 77, "b" stays kept and "c" is set
// aside. Count covers only the kept ones, so it falls from 3 to 1 and stays there through each
// reopening.
TEST_F(Journal, AWeightGoesFromKeptToCommittedToCheckedAcrossReopenings) {
  {
    WeightJournal j(File());
    j.Keep(Weight("a", 15, "A", 150));
    j.Keep(Weight("b", 15, "B", 160.5));
    j.Keep(Weight("c", 16, "A", 200));
    j.Committed("a", 77);
    j.SetAside("c", "refused by the server");
  }
  {
    WeightJournal j(File());  // a crash here: the kept weight and the owed labels are still known
    ASSERT_EQ(j.Count(), 1u);
    EXPECT_EQ(j.Kept()[0].token, "b");
    EXPECT_EQ(j.Kept()[0].scaleLog,
              "\x02"
              "E0001530 kg");
    ASSERT_EQ(j.Committed().size(), 1u);
    EXPECT_EQ(j.Committed()[0].weight.token, "a");
    EXPECT_EQ(j.Committed()[0].carcaca, 77);
    EXPECT_TRUE(j.Committed()[0].labelsOwed);
    EXPECT_TRUE(j.Committed()[0].weight.scaleLog.empty());  // it went with the commit
    EXPECT_EQ(j.SetAsideCount(), 1u);
    j.Confirmed({"a"});  // found after a loss, but its labels are still owed: it stays for them
  }
  {
    WeightJournal j(File());
    ASSERT_EQ(j.Committed().size(), 1u);
    j.Labelled("a");
  }
  WeightJournal j(File());
  EXPECT_TRUE(j.Committed().empty());
  EXPECT_EQ(j.Count(), 1u);
  EXPECT_EQ(j.SetAsideCount(), 1u);  // never deleted
}

TEST_F(Journal, LinksAboveTheFolderAreFollowedALinkPlantedInItIsNot) {
  const fs::path real = fs::path(dir.path().toStdString()) / "var-home";
  fs::create_directories(real);
  fs::create_symlink(real, fs::path(dir.path().toStdString()) / "home");  // /home -> /var/home on some systems
  // Replaces the fixture's folder with one reached through the link "home"; TearDown clears the
  // variable either way.
  setenv("PESAGEM_ABATE_JOURNAL_FOLDER", (fs::path(dir.path().toStdString()) / "home" / "terminal").c_str(), 1);
  {
    WeightJournal j(WeightJournal::FileFor(1, "BALANCA01"));
    j.Keep(Weight("t1", 15, "A", 150));
  }
  EXPECT_EQ(WeightJournal(WeightJournal::FileFor(1, "BALANCA01")).Count(), 1u);

  // The journal's own place taken by a link.
  const fs::path planted = WeightJournal::FileFor(1, "BALANCA02");
  fs::create_symlink(real / "elsewhere.sqlite", planted);
  EXPECT_THROW(WeightJournal j(planted), local::LocalError);
  // The target did not exist, so a file there would mean that the link had been followed before
  // the refusal.
  EXPECT_FALSE(fs::exists(real / "elsewhere.sqlite"));
  // The folder itself a link, or open to anyone.
  const fs::path linked = fs::path(dir.path().toStdString()) / "linked";
  fs::create_symlink(real, linked);
  // The last part of the path is itself a link here, which is refused, while "home" above was a
  // link higher up and was accepted.
  EXPECT_THROW(files::SharedFolder(linked), files::WorkFolderError);
  const fs::path open = fs::path(dir.path().toStdString()) / "open";
  fs::create_directories(open);
  // Set after the folder is made, because the umask limits the mode given at creation.
  fs::permissions(open, fs::perms::all);
  EXPECT_THROW(files::SharedFolder(open), files::WorkFolderError);
}

// Of the three rows, the two marked GUARDADA become kept weights in the order of ordem, k1 before
// k2, and the RECUSADA one becomes a weight set aside.
TEST_F(Journal, AJournalOfTheFirstKindComesOverWithItsWeights) {
  const fs::path earlier = fs::path(dir.path().toStdString()) / "pesagens-1-BALANCA01.sqlite";
  {
    local::LocalDatabase old(earlier);
    old.Execute(R"(CREATE TABLE pesagem (ordem INTEGER PRIMARY KEY AUTOINCREMENT, token TEXT NOT NULL UNIQUE,
      id_registro_abate INTEGER NOT NULL, banda TEXT NOT NULL, sequencia_abate INTEGER NOT NULL, bruto REAL NOT NULL,
      liquido REAL NOT NULL, fator REAL NOT NULL, tara REAL NOT NULL, textos_balanca TEXT NOT NULL, tomado_em INTEGER NOT NULL,
      banda_fila TEXT NOT NULL, situacao TEXT NOT NULL DEFAULT 'GUARDADA' CHECK (situacao IN ('GUARDADA', 'RECUSADA')), motivo TEXT))");
    old.Execute(R"(INSERT INTO pesagem VALUES (1, 'k1', 1015, 'A', 15, 153, 150, 0, 3, '', 1, '{"lote":1}', 'GUARDADA', NULL),
      (2, 'r1', 1016, 'A', 16, 203, 200, 0, 3, '', 2, '{"lote":1}', 'RECUSADA', 'refused'),
      (3, 'k2', 1015, 'B', 15, 163.5, 160.5, 0, 3, '', 3, '{"lote":1}', 'GUARDADA', NULL))");
  }
  // Opened in its place (a file of the same kind left in the terminal's folder)...
  fs::create_directories(folder);
  // Copied rather than moved: the second half of the test still needs the earlier file as its
  // source.
  fs::copy_file(earlier, File());
  {
    WeightJournal j(File());
    ASSERT_EQ(j.Count(), 2u);
    EXPECT_EQ(j.Kept()[0].token, "k1");
    EXPECT_EQ(j.Kept()[1].token, "k2");
    EXPECT_EQ(j.SetAsideCount(), 1u);
  }
  // Removes the converted copy so that the takeover below starts from an empty journal.
  fs::remove(File());
  // ...or taken over from a user's own folder, once.
  WeightJournal j(File());
  // Returns the number of kept weights brought over, 2 of the 3 rows. The source file is gone
  // afterwards, so a second call finds nothing and returns 0 without an error.
  EXPECT_EQ(j.TakeOver(earlier), 2u);
  EXPECT_EQ(j.Count(), 2u);
  EXPECT_FALSE(fs::exists(earlier));
  EXPECT_EQ(j.TakeOver(earlier), 0u);
}

}  // namespace
