#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/config/Settings.h"
#include "platform/printing/PrinterPort.h"

namespace {

// The installation's settings file, written into a folder of the test's own.
class PrinterTimeLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", tmp.path().toLocal8Bit());
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", previous);
    config::Settings::Reload();
  }
  void Configure(const std::string& timeout) {
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("pesagem-abate")));
    QFile f(tmp.filePath("pesagem-abate/pesagem-abate.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[printing]\ntimeout_ms=" + timeout + "\n").c_str());
    f.close();
    config::Settings::Reload();
  }
  QTemporaryDir tmp;
  QByteArray previous;
};

TEST_F(PrinterTimeLimit, SettingOrThreeSeconds) {
  struct Case {
    const char* setting;
    long long ms;
  } cases[] = {{"500", 500}, {"", 3000}, {"abc", 3000}, {"0", 3000}, {"-5", 3000}, {"250ms", 3000}, {"999999", 60000}};
  for (const auto& c : cases) {
    Configure(c.setting);
    EXPECT_EQ(printing::TimeLimit().count(), c.ms) << "'" << c.setting << "'";
  }
}

// A printer that took the connection (or is a device) and reads nothing: the hand-over ends at the
// limit with a write failure, whatever the amount of data.
TEST_F(PrinterTimeLimit, APrinterThatStopsReadingFailsTheWriteAtTheLimit) {
  Configure("400");
  // Raw TCP: a listener whose accepted connection is never read.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // A device: a pseudo-terminal whose other side is never read.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string device = ::ptsname(master);
  {  // raw output: the terminal passes the bytes on as a printer line would
    const int slave = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::close(slave);
  }

  const std::string label(16 * 1024 * 1024, 'Z');
  const std::string ports[] = {"127.0.0.1:" + std::to_string(ntohs(address.sin_port)), device};
  for (const auto& port : ports) {
    SCOPED_TRACE(port);
    const auto start = std::chrono::steady_clock::now();
    try {
      printing::WriteToPort(port, label);
      ADD_FAILURE() << "the write must fail";
    } catch (const printing::PortError& e) {
      EXPECT_EQ(e.GetStage(), printing::Stage::Write) << e.what();
      EXPECT_NE(std::string(e.what()).find("400 ms"), std::string::npos) << e.what();
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 350);
    EXPECT_LT(ms, 2000) << "the station is back within the limit";
  }
  ::close(master);
  ::close(listener);
}

}  // namespace
