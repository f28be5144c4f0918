// Printer ports without a database: port names, the printer error texts, the lower-case names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "labels/LabelOutput.h"
#include "platform/printing/PrinterPort.h"
#include "session/GlobalRoutines.h"

namespace {

std::string ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

class Ports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // No spooler answers here: CUPS requests fail at once instead of reaching a real printer.
    qputenv("CUPS_SERVER", (tmp.path() + "/no-cups.sock").toUtf8());
    previous = QDir::currentPath();
    QDir::setCurrent(tmp.path());
  }
  void TearDown() override { QDir::setCurrent(previous); }
  std::string Path(const char* name) const { return (tmp.path() + "/" + name).toStdString(); }

  QTemporaryDir tmp;
  QString previous;
};

TEST(PortNames, SocketPortsAreRecognisedAndOtherNamesAreNot) {
  struct Case {
    const char* port;
    const char* host;  // nullptr: not a socket port
    const char* service;
  } cases[] = {
      {"127.0.0.1:9100", "127.0.0.1", "9100"},
      {"tcp://zebra-01.plant:9100", "zebra-01.plant", "9100"},
      {"TCP://10.0.0.7:6101", "10.0.0.7", "6101"},
      {"[::1]:9100", "::1", "9100"},
      {"/dev/usb/lp0", nullptr, nullptr},
      {"LPT1:", nullptr, nullptr},
      {"COM1", nullptr, nullptr},
      {"printer:abc", nullptr, nullptr},
      {"/tmp/a:9100", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto a = printing::ParseSocketPort(c.port);
    ASSERT_EQ(a.has_value(), c.host != nullptr) << c.port;
    if (a) {
      EXPECT_EQ(a->host, c.host) << c.port;
      EXPECT_EQ(a->service, c.service) << c.port;
    }
  }
}

TEST(HexText, DecodesWholeUtf16CharactersAndKeepsWhatPrecedesBadDigits) {
  EXPECT_EQ(session::HexToText("4100420043"), "AB");
  EXPECT_EQ(session::HexToText("4100E700AC20"), "Aç€");
  EXPECT_EQ(session::HexToText("4100zz00"), "A");
  EXPECT_EQ(session::HexToText(""), "");
}

TEST_F(Ports, PortsThatCannotBeOpenedOrWrittenRaiseThePrinterErrorText) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const std::string refused = "127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();
  const std::string ports[] = {
      tmp.path().toStdString(),  // a folder cannot be opened for writing
      Path("missing/dir/lp0"),   // no such folder
      refused,                   // nobody listens
      "/dev/full",               // opens, but every write fails
      "TSPRN",                   // the default printer, and no spooler answers
  };
  for (const auto& port : ports) {
    try {
      labels::SendLabel("^XA^FDteste^FS^XZ", port);
      ADD_FAILURE() << port << ": no error";
    } catch (const labels::PrinterError& e) {
      EXPECT_EQ(std::string(e.what()), "Problemas ao abrir conexão com a porta " + port + " da impressora !");
    }
  }
}

TEST_F(Ports, LowerCaseNamesGenericToTheSpoolerAndTsprnToAFile) {
  // "generic": the spooler, which reports nothing; no file of that name appears.
  EXPECT_NO_THROW(labels::SendLabel("^XA^XZ", "generic"));
  EXPECT_FALSE(QFile::exists(tmp.path() + "/generic"));
  // "tsprn" is not the text device: it is opened as a file in the working folder.
  labels::SendLabel("^XA^FDç^XZ", "tsprn");
  EXPECT_EQ(ReadFile(tmp.path() + "/tsprn"), "^XA^FDç^XZ\r\n");
}

TEST_F(Ports, BlankTextSendsNothing) {
  labels::SendLabel(" \r\n\t", Path("lp0"));
  EXPECT_FALSE(QFile::exists(tmp.path() + "/lp0"));
}

TEST_F(Ports, PrintFileIsSentAsOneLine) {
  const std::string arquivo = Path("etiqueta_ISENTO");
  {
    QFile f(QString::fromStdString(arquivo));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("^XA^FDa^FS\n^FDb^FS\r\n^XZ\n");
  }
  EXPECT_EQ(labels::SendPrintFile(arquivo, Path("lp0")), 1);
  EXPECT_EQ(ReadFile(tmp.path() + "/lp0"), "^XA^FDa^FS^FDb^FS^XZ\r\n");

  EXPECT_EQ(labels::SendPrintFile(Path("nao_existe"), Path("lp1")), 1);
  EXPECT_FALSE(QFile::exists(tmp.path() + "/lp1"));
  try {
    labels::SendPrintFile(arquivo, "/dev/full");
    ADD_FAILURE() << "no error";
  } catch (const labels::PrinterError& e) {
    EXPECT_STREQ(e.what(), "Problemas ao abrir conexão com a porta /dev/full da impressora !");
  }
}

}  // namespace
