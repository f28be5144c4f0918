// Peripheral routines that need no device: parameter words, the serial value tables, the work
// folder, the settings file and the COM name mapping.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "peripherals/Rotinas.h"
#include "platform/files/WorkFolder.h"
#include "platform/serial/SerialPort.h"
#include "support/PrivateFolder.h"

namespace {

TEST(Rotinas, ParityWords) {
  const std::vector<std::pair<std::string, TParidadePeriferico>> casos{
      {"Nenhum", ppNenhum}, {"NENHUM", ppNenhum}, {"par", ppPar},       {"Par", ppPar}, {"Ímpar", ppImpar}, {"ímpar", ppImpar},
      {"Impar", ppEspaco},  {"Marca", ppMarca},   {"Espaço", ppEspaco}, {"", ppEspaco}, {" Par", ppEspaco}, {"even", ppEspaco},
  };
  for (const auto& [texto, valor] : casos) EXPECT_EQ(ParidadePorNome(texto), valor) << "'" << texto << "'";
}

TEST(Rotinas, FlowControlWords) {
  const std::vector<std::pair<std::string, TControleFluxo>> casos{
      {"Nenhum", cfNenhum}, {"hardware", cfHardware}, {"Software", cfSoftware}, {"XON/XOFF", cfNenhum}, {"", cfNenhum},
  };
  for (const auto& [texto, valor] : casos) EXPECT_EQ(ControleFluxoPorNome(texto), valor) << "'" << texto << "'";
}

TEST(Rotinas, DevicePaths) {
  EXPECT_EQ(serial::DevicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(serial::DevicePath("COM12"), "/dev/ttyS11");
  EXPECT_EQ(serial::DevicePath("ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(serial::DevicePath("/tmp/scale"), "/tmp/scale");
  EXPECT_EQ(serial::DevicePath("COM0"), "/dev/COM0");
  EXPECT_EQ(serial::DevicePath("COMX"), "/dev/COMX");
}

// TMPDIR is the shared temporary folder the work folder used to live in; the user's runtime
// folder is where it lives now.
class ComTmp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    antigoTmp = qgetenv("TMPDIR");
    antigoRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("run"))));
    qputenv("XDG_RUNTIME_DIR", tmp.filePath(QStringLiteral("run")).toLocal8Bit());
  }
  void TearDown() override {
    qputenv("TMPDIR", antigoTmp);
    qputenv("XDG_RUNTIME_DIR", antigoRuntime);
  }
  QTemporaryDir tmp;
  QByteArray antigoTmp, antigoRuntime;
};

TEST_F(ComTmp, WorkFolderIsPrivateToTheUser) {
  const std::string pasta = PastaTrabalhoTemporaria();
  EXPECT_EQ(pasta, tmp.filePath(QStringLiteral("run")).toStdString() + "/pesagem-abate/");
  EXPECT_TRUE(testsupport::IsPrivateFolder(pasta));
}

TEST_F(ComTmp, WorkFolderNeverFallsBackToASharedFolder) {
  QFile arquivo(tmp.filePath(QStringLiteral("arquivo")));
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.close();
  qputenv("XDG_RUNTIME_DIR", arquivo.fileName().toLocal8Bit());  // a file, so no folder can be made inside it
  EXPECT_THROW(PastaTrabalhoTemporaria(), files::WorkFolderError);
}

// A link another user plants where the settings file used to go is not followed.
TEST_F(ComTmp, SettingsFileIgnoresALinkPlantedInTheSharedFolder) {
  ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("alheia"))));
  ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("alheia")), tmp.filePath(QStringLiteral("QUORVANE"))));
  serial::SerialPort porta;
  porta.SetPort("COM3");
  GravarConfiguracaoPorta(&porta, "", "PORT.INI");
  EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("alheia"))).isEmpty());
  EXPECT_TRUE(QFile::exists(QString::fromStdString(PastaTrabalhoTemporaria()) + QStringLiteral("PORT.INI")));
}

TEST(Rotinas, SerialValueTables) {
  struct Caso {
    int bitsSegundos, bitsDados;
    double bitsParada;
    int baud, dados;
    serial::StopBits parada;
  };
  const std::vector<Caso> casos{
      {19200, 7, 1, 19200, 7, serial::StopBits::One},
      {9601, 9, 2, 4800, 8, serial::StopBits::Two},
      {256000, 5, 1.5, 256000, 5, serial::StopBits::OneAndHalf},
      {0, 0, 0, 4800, 8, serial::StopBits::Two},
      {110, 6, 1.25, 110, 6, serial::StopBits::Two},
  };
  for (const Caso& c : casos) {
    serial::SerialPort porta;
    porta.SetBaudRate(4800);  // a value out of the table keeps this one
    TParametrizacaoPeriferico p;
    p.BitsSegundos = c.bitsSegundos;
    p.BitsDados = c.bitsDados;
    p.BitsParada = c.bitsParada;
    p.Paridade = ppMarca;
    p.ControleFluxo = cfSoftware;
    ConfigurarPortaSerial(porta, p);
    EXPECT_EQ(porta.BaudRate(), c.baud);
    EXPECT_EQ(porta.DataBits(), c.dados);
    EXPECT_EQ(porta.GetStopBits(), c.parada);
    EXPECT_EQ(porta.GetParity(), serial::Parity::Mark);
    EXPECT_EQ(porta.GetFlowControl(), serial::FlowControl::Software);
  }
}

TEST_F(ComTmp, SettingsFileRoundTrip) {
  serial::SerialPort a;
  a.SetPort("COM3");
  a.SetBaudRate(56000);
  a.SetDataBits(7);
  a.SetStopBits(serial::StopBits::OneAndHalf);
  a.SetParity(serial::Parity::Odd);
  a.SetFlowControl(serial::FlowControl::Hardware);
  GravarConfiguracaoPorta(&a, "  ", "PORT.INI");  // a blank folder means the work folder
  const QString ini = QString::fromStdString(PastaTrabalhoTemporaria()) + QStringLiteral("PORT.INI");
  ASSERT_TRUE(QFile::exists(ini));
  serial::SerialPort b;
  b.LoadSettings(ini);
  EXPECT_EQ(b.Port(), "COM3");
  EXPECT_EQ(b.BaudRate(), 56000);
  EXPECT_EQ(b.DataBits(), 7);
  EXPECT_EQ(b.GetStopBits(), serial::StopBits::OneAndHalf);
  EXPECT_EQ(b.GetParity(), serial::Parity::Odd);
  EXPECT_EQ(b.GetFlowControl(), serial::FlowControl::Hardware);

  // A rate outside the named ones is kept as a custom rate.
  a.SetBaudRate(31250);
  GravarConfiguracaoPorta(&a, tmp.path().toStdString() + "/", "outro.ini");
  b.LoadSettings(tmp.filePath(QStringLiteral("outro.ini")));
  EXPECT_EQ(b.BaudRate(), 31250);

  // Any other object is not a serial port: nothing is written.
  QObject nada;
  GravarConfiguracaoPorta(&nada, tmp.path().toStdString() + "/", "nada.ini");
  EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("nada.ini"))));
}

}  // namespace
