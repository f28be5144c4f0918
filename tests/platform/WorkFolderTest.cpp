#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>

#include "platform/files/WorkFolder.h"
#include "support/PrivateFolder.h"

namespace {

// Each test its own runtime folder; what was set before comes back afterwards.
class WorkFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", tmp.path().toLocal8Bit());
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", previous); }
  std::string Path(const char* leaf) const { return tmp.filePath(leaf).toStdString(); }
  QTemporaryDir tmp;
  QByteArray previous;
};

TEST_F(WorkFolder, IsCreatedPrivateInTheUsersRuntimeFolder) {
  EXPECT_EQ(files::WorkFolder().string(), Path("pesagem-abate"));
  EXPECT_TRUE(testsupport::IsPrivateFolder(Path("pesagem-abate")));
  // One left open to others is made private again.
  ASSERT_EQ(chmod(Path("pesagem-abate").c_str(), 0777), 0);
  files::WorkFolder();
  EXPECT_TRUE(testsupport::IsPrivateFolder(Path("pesagem-abate")));
}

TEST_F(WorkFolder, APlantedLinkOrFileIsRefusedNotFollowed) {
  struct Case {
    const char* name;
    bool link;
  } cases[] = {{"a link to another folder", true}, {"a plain file", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(tmp.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("elsewhere")));
    if (c.link)
      ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere"), tmp.filePath("pesagem-abate")));
    else
      std::ofstream(Path("pesagem-abate")) << "x";
    EXPECT_THROW(files::WorkFolder(), files::WorkFolderError);
    EXPECT_THROW(files::WritePrivateFile("PORT.INI", "[ComPort]\n"), files::WorkFolderError);
    EXPECT_TRUE(QDir(tmp.filePath("elsewhere")).isEmpty()) << "nothing written through the link";
  }
}

TEST_F(WorkFolder, NeverFallsBackToASharedFolder) {
  std::ofstream(Path("file")) << "x";
  qputenv("XDG_RUNTIME_DIR", tmp.filePath("file").toLocal8Bit());  // no folder can be made inside a file
  EXPECT_THROW(files::WorkFolder(), files::WorkFolderError);
}

TEST_F(WorkFolder, FilesAreWrittenPrivateWithoutFollowingLinks) {
  const auto path = files::WritePrivateFile("etiqueta_1", "^XA^XZ");
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "^XA^XZ");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Truncated when written again; a link in a file's place is not followed.
  files::WritePrivateFile("etiqueta_1", "2");
  EXPECT_EQ(std::filesystem::file_size(path), 1u);
  std::ofstream(Path("victim")) << "keep";
  ASSERT_TRUE(QFile::link(tmp.filePath("victim"), QString::fromStdString((files::WorkFolder() / "linked").string())));
  EXPECT_THROW(files::WritePrivateFile("linked", "overwrite"), files::WorkFolderError);
  std::ifstream victim(Path("victim"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
  // A name is only a name: a path given is kept inside the folder.
  EXPECT_EQ(files::WritePrivateFile("../escape", "x").parent_path(), files::WorkFolder());
}

}  // namespace
