// Serial settings of a scale port without a device: the words of the parameter rows, the value
// tables, the settings file, the COM name mapping, and which link the parameters make.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "peripherals/PeripheralParameters.h"
#include "peripherals/ReplayScaleLink.h"
#include "peripherals/ScaleLinks.h"
#include "platform/db/DataSet.h"
#include "platform/db/Row.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/SerialSettings.h"

namespace {

using serial::FlowControl;
using serial::Parity;
using serial::StopBits;

// The match is exact in case, accent and spaces, and whatever does not match becomes Space, not
// None: "NENHUM", " Par" and the empty text all do. Only the five words in their exact spelling
// give their own parity.
TEST(ScalePortSettings, ParityWordsAsWritten) {
  const std::vector<std::pair<std::string, Parity>> casos{
      {"Nenhum", Parity::None},  {"NENHUM", Parity::Space}, {"par", Parity::Space},   {"Par", Parity::Even},
      {"Ímpar", Parity::Odd},    {"ímpar", Parity::Space},  {"Impar", Parity::Space}, {"Marca", Parity::Mark},
      {"Espaço", Parity::Space}, {"", Parity::Space},       {" Par", Parity::Space},  {"even", Parity::Space},
  };
  for (const auto& [texto, valor] : casos) EXPECT_EQ(serial::ParityFromName(texto), valor) << "'" << texto << "'";
}

// A known word gives its own value whatever the fall-back. An unknown one, even "hardware" in
// lower case, gives the fall-back, which is None when the caller passes none.
TEST(ScalePortSettings, FlowControlWords) {
  struct Caso {
    std::string texto;
    FlowControl semOutro, comOutro;  // with no fall-back given, and with Hardware as the fall-back
  };
  const std::vector<Caso> casos{
      {"Nenhum", FlowControl::None, FlowControl::None},           {"Hardware", FlowControl::Hardware, FlowControl::Hardware},
      {"Software", FlowControl::Software, FlowControl::Software}, {"hardware", FlowControl::None, FlowControl::Hardware},
      {"XON/XOFF", FlowControl::None, FlowControl::Hardware},     {"", FlowControl::None, FlowControl::Hardware},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(serial::FlowControlFromName(c.texto), c.semOutro) << "'" << c.texto << "'";
    EXPECT_EQ(serial::FlowControlFromName(c.texto, FlowControl::Hardware), c.comOutro) << "'" << c.texto << "'";
  }
}

// COM numbers start at 1 and ttyS numbers at 0, so COM12 becomes ttyS11. COM0 and COMX do not
// count as COM numbers and are treated like any other name, with /dev/ put before them. A path
// that begins with a slash is left as it is.
TEST(ScalePortSettings, DevicePaths) {
  EXPECT_EQ(serial::DevicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(serial::DevicePath("COM12"), "/dev/ttyS11");
  EXPECT_EQ(serial::DevicePath("ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(serial::DevicePath("/tmp/scale"), "/tmp/scale");
  EXPECT_EQ(serial::DevicePath("COM0"), "/dev/COM0");
  EXPECT_EQ(serial::DevicePath("COMX"), "/dev/COMX");
}

// One parameter row with the serial columns, as the station row and the loader's row carry them.
db::Row Linha(const db::Value& porta, const db::Value& bitsSegundos, const db::Value& bitsDados, const db::Value& bitsParada,
              const db::Value& paridade, const db::Value& fluxo) {
  // The values are added by position, so this order of columns must match the order in AddRow.
  db::DataSet d({{"Porta"}, {"Bits_Segundos"}, {"Bits_Dados"}, {"Bits_Parada"}, {"Paridade"}, {"Controle_Fluxo"}});
  d.AddRow({porta, bitsSegundos, bitsDados, bitsParada, paridade, fluxo});
  return db::RowSet(std::move(d)).One();
}

TEST(ScalePortSettings, ValueTablesKeepWhatTheyDoNotKnow) {
  // The first three members are the row's columns; the last three are what the port should hold
  // afterwards.
  struct Caso {
    int bitsSegundos, bitsDados;
    double bitsParada;
    int baud, dados;
    StopBits parada;
  };
  // Rate and data bits outside the table keep the current value: 9601 and 9 give 4800 and 6. Stop
  // bits are not kept but become Two, as 0 and 1.25 show.
  const std::vector<Caso> casos{
      {19200, 7, 1, 19200, 7, StopBits::One}, {9601, 9, 2, 4800, 6, StopBits::Two},  {256000, 5, 1.5, 256000, 5, StopBits::OneAndHalf},
      {0, 0, 0, 4800, 6, StopBits::Two},      {110, 6, 1.25, 110, 6, StopBits::Two},
  };
  serial::SerialSettings atual;
  atual.baudRate = 4800;  // a value out of the table keeps these
  atual.dataBits = 6;
  atual.flowControl = FlowControl::Software;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.bitsSegundos);
    const serial::SerialSettings s =
        peripherals::ScalePortSettings(Linha("ttyUSB1", c.bitsSegundos, c.bitsDados, c.bitsParada, "Marca", "XON"), atual);
    serial::SerialPort porta;
    // The settings are read back through a port that is never opened, so the test also covers
    // Apply carrying each of them over.
    porta.Apply(s);
    EXPECT_EQ(porta.Port(), "ttyUSB1");
    EXPECT_EQ(porta.BaudRate(), c.baud);
    EXPECT_EQ(porta.DataBits(), c.dados);
    EXPECT_EQ(porta.GetStopBits(), c.parada);
    EXPECT_EQ(porta.GetParity(), Parity::Mark);
    EXPECT_EQ(porta.GetFlowControl(), FlowControl::Software) << "an unknown flow-control word keeps the setting";
  }
  // Null columns: nothing known, so the current settings stay but for stop bits and parity.
  const serial::SerialSettings nulos = peripherals::ScalePortSettings(Linha(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), atual);
  EXPECT_EQ(nulos.port, "");
  EXPECT_EQ(nulos.baudRate, 4800);
  EXPECT_EQ(nulos.dataBits, 6);
  // Null stop bits end up like 0 in the table above, and a null parity like the empty word.
  EXPECT_EQ(nulos.stopBits, StopBits::Two);
  EXPECT_EQ(nulos.parity, Parity::Space);
  EXPECT_EQ(nulos.flowControl, FlowControl::Software);
}

TEST(ScalePortSettings, SettingsFileRoundTrip) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  serial::SerialPort a;
  // In order: port, rate, data bits, stop bits, parity, flow control. Neither port is opened, so
  // no device is needed.
  a.Apply({"COM3", 56000, 7, StopBits::OneAndHalf, Parity::Odd, FlowControl::Hardware});
  const QString ini = tmp.filePath(QStringLiteral("PORT.INI"));
  a.StoreSettings(ini);
  // A second, fresh port, so what it reports can only have come from the file.
  serial::SerialPort b;
  b.LoadSettings(ini);
  const serial::SerialSettings lido = b.Settings();
  // The name is stored as it was given, not as the device path it maps to.
  EXPECT_EQ(lido.port, "COM3");
  EXPECT_EQ(lido.baudRate, 56000);
  EXPECT_EQ(lido.dataBits, 7);
  EXPECT_EQ(lido.stopBits, StopBits::OneAndHalf);
  EXPECT_EQ(lido.parity, Parity::Odd);
  EXPECT_EQ(lido.flowControl, FlowControl::Hardware);

  // A rate outside the named ones is kept as a custom rate.
  a.SetBaudRate(31250);
  a.StoreSettings(tmp.filePath(QStringLiteral("outro.ini")));
  b.LoadSettings(tmp.filePath(QStringLiteral("outro.ini")));
  // The second port still held 56000 from the first file, so this also shows that loading replaces
  // an earlier rate.
  EXPECT_EQ(b.BaudRate(), 31250);
}

// Only a capital "S" means serial; the empty text and "s" lead to TCP. Protocol 2 chooses the
// polled link only together with "S" and changes nothing for TCP.
TEST(MakeScaleLink, PicksTheLinkTheParametersName) {
  struct Caso {
    std::string comunicacao;
    int protocolo;
    std::string descricao;
    bool serial, consultado;
  };
  const std::vector<Caso> casos{
      {"S", 0, "serial ttyUSB3", true, false},      {"S", 2, "serial ttyUSB3", true, true},
      {"I", 0, "tcp 10.0.0.5:40000", false, false}, {"", 2, "tcp 10.0.0.5:40000", false, false},
      {"s", 0, "tcp 10.0.0.5:40000", false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("'" + c.comunicacao + "' " + std::to_string(c.protocolo));
    peripherals::PeripheralParameters p;
    p.communication = c.comunicacao;
    p.frame.captureProtocol = c.protocolo;
    // The network address and the serial port are both filled in for every case, so the choice can
    // depend only on the letter and the protocol.
    p.host = "10.0.0.5";
    p.tcpPort = 40000;
    serial::SerialSettings estacao;
    estacao.port = "ttyUSB3";
    const auto link = peripherals::MakeScaleLink(p, estacao);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Describe(), c.descricao);
    // The polled indicator keeps its serial port on a thread of its own, inside the link.
    EXPECT_EQ(dynamic_cast<peripherals::SerialScaleLink*>(link.get()) != nullptr, c.serial && !c.consultado);
    EXPECT_EQ(dynamic_cast<peripherals::PolledIndicatorLink*>(link.get()) != nullptr, c.consultado);
    EXPECT_EQ(dynamic_cast<peripherals::TcpScaleLink*>(link.get()) != nullptr, !c.serial);
    EXPECT_EQ(link->TextsStaleAfterRecording(), c.serial ? 5 : 0) << "a serial scale's first texts after a half may still be that half";
    EXPECT_EQ(link->ReconnectsAfterRecording(), !c.serial) << "a converter serves one connection at a time";
    EXPECT_FALSE(link->IsOpen()) << "made closed";
  }
}

TEST(ReplayScaleLink, PlaysOnlyWhileOpen) {
  peripherals::ReplayScaleLink link;
  std::vector<std::string> recebido;
  QObject::connect(&link, &peripherals::ScaleLink::Received, &link, [&](const std::string& s) { recebido.push_back(s); });
  // Text played before the first Open is dropped, not held back: it is missing from the list
  // below, as is the text played after Close.
  link.Play("antes");
  EXPECT_TRUE(link.Open());
  EXPECT_TRUE(link.IsOpen());
  link.Play(
      "\x02"
      "E0012050");
  // An empty piece is not signalled, so it leaves no entry between the two real ones.
  link.Play("");
  link.Play(" kg\r\n");
  link.Close();
  EXPECT_FALSE(link.IsOpen());
  link.Play("depois");
  // Compared without waiting, since Play signals before it returns. The pieces stay separate, as
  // they were played.
  EXPECT_EQ(recebido, (std::vector<std::string>{"\x02"
                                                "E0012050",
                                                " kg\r\n"}));
  link.Open();
  // The count goes on across a Close, so the second opening makes it two.
  EXPECT_EQ(link.Opens(), 2);
}

}  // namespace
