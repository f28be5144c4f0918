// The scale source on real transports: a socat pty pair for a serial scale and a loopback TCP
// server for a converter. Frames are the generic layout: STX, 'E' stable / 'O' moving, seven
// digits with one decimal, " kg\r\n".
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GenericLayout.h"
#include "peripherals/ScaleLinks.h"
#include "peripherals/ScaleSource.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using peripherals::ScaleSource;
using peripherals::ScaleText;
using testsupport::WaitFor;
using Clock = std::chrono::steady_clock;

std::string Frame(double kg, bool stable = true) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x02%c%07.0f kg\r\n", stable ? 'E' : 'O', kg * 10);
  return buf;
}

// A scale at the far end of a transport: what it writes reaches the source's link.
class FarScale {
 public:
  virtual ~FarScale() = default;
  virtual bool Ready() = 0;
  virtual void Write(const std::string& characters) = 0;
  virtual std::unique_ptr<peripherals::ScaleLink> MakeLink() = 0;
};

class PtyScale : public FarScale {
 public:
  PtyScale() : a_(dir_.path() + "/scale"), b_(dir_.path() + "/station") {
    socat_.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a_, QStringLiteral("pty,raw,echo=0,link=") + b_});
    // The cable is there before the station opens its end.
    if (!WaitFor([&] { return QFileInfo::exists(a_) && QFileInfo::exists(b_); })) return;
    end_.setFileName(a_);
    end_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  ~PtyScale() override {
    end_.close();
    socat_.terminate();
    socat_.waitForFinished(3000);
  }
  bool Ready() override { return end_.isOpen(); }
  void Write(const std::string& characters) override { end_.write(characters.data(), static_cast<qint64>(characters.size())); }
  std::unique_ptr<peripherals::ScaleLink> MakeLink() override {
    serial::SerialSettings s;
    s.port = b_.toStdString();
    return std::make_unique<peripherals::SerialScaleLink>(s, peripherals::SerialScaleLink::Unavailable::Log);
  }

 private:
  QTemporaryDir dir_;
  QString a_, b_;
  QProcess socat_;
  QFile end_;
};

class TcpScale : public FarScale {
 public:
  TcpScale() { server.listen(QHostAddress::LocalHost, 0); }
  bool Ready() override {
    if (!WaitFor([&] { return server.hasPendingConnections(); })) return false;
    while (server.hasPendingConnections()) connection = server.nextPendingConnection();
    return WaitFor([&] { return connection->state() == QAbstractSocket::ConnectedState; });
  }
  void Write(const std::string& characters) override {
    connection->write(characters.data(), static_cast<qint64>(characters.size()));
    connection->flush();
  }
  std::unique_ptr<peripherals::ScaleLink> MakeLink() override {
    return std::make_unique<peripherals::TcpScaleLink>("127.0.0.1", server.serverPort());
  }
  QTcpServer server;
  QTcpSocket* connection = nullptr;
};

// What the source handed over, and when.
struct Readings {
  std::vector<ScaleText> texts;
  std::vector<Clock::time_point> at;
  std::vector<std::string> events;  // "lost", "back", or a warning's text
  void Watch(ScaleSource& source) {
    QObject::connect(&source, &ScaleSource::Reading, &source, [this](const ScaleText& t) {
      texts.push_back(t);
      at.push_back(Clock::now());
    });
    QObject::connect(&source, &ScaleSource::Lost, &source, [this](const std::string&) { events.push_back("lost"); });
    QObject::connect(&source, &ScaleSource::Back, &source, [this] { events.push_back("back"); });
    QObject::connect(&source, &ScaleSource::Warning, &source, [this](const std::string& t) { events.push_back(t); });
  }
  std::vector<double> Stable() const {
    std::vector<double> r;
    for (const ScaleText& t : texts)
      if (t.parsed && t.stable) r.push_back(t.gross);
    return r;
  }
};

// A source reading the generic layout from the far end of a transport, started.
struct Reader {
  explicit Reader(FarScale& scale, std::chrono::milliseconds wait = 0ms) {
    source.SetLayout(testsupport::GenericLayout(13, 7, 1));
    source.SetTextWait(static_cast<int>(wait.count()));
    source.SetLink(scale.MakeLink());
    readings.Watch(source);
    source.Start();
  }
  ScaleSource source;
  Readings readings;
};

struct Transport {
  const char* name;
  std::function<std::unique_ptr<FarScale>()> make;
};

const std::vector<Transport> kTransports{
    {"serial pty", [] { return std::unique_ptr<FarScale>(std::make_unique<PtyScale>()); }},
    {"tcp loopback", [] { return std::unique_ptr<FarScale>(std::make_unique<TcpScale>()); }},
};

// Each arrival is written and waited for before the next, so the pieces reach the source as cut.
TEST(ScaleSource, CutsTextsOutOfWhateverArrivesOnEveryTransport) {
  const std::string a = Frame(120.5), b = Frame(98.2, false), c = Frame(250.0);
  struct Case {
    const char* name;
    std::vector<std::string> arrivals;
    std::vector<size_t> deliveredAfter;  // texts handed over once each arrival is in
    std::vector<std::string> texts;      // all of them, in order
  };
  const std::vector<Case> cases{
      {"one frame split in three", {a.substr(0, 3), a.substr(3, 6), a.substr(9)}, {0, 0, 1}, {a.substr(1)}},
      {"three frames in one arrival", {a + b + c}, {3}, {a.substr(1), b.substr(1), c.substr(1)}},
      {"a frame's end with the next one's start",
       {"noise" + a.substr(0, 8), a.substr(8) + c.substr(0, 2), c.substr(2)},
       {0, 1, 2},
       {a.substr(1), c.substr(1)}},
      {"blank texts are not texts", {"\x02" + std::string(13, ' ') + a}, {1}, {a.substr(1)}},
  };
  for (const Transport& transport : kTransports) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(transport.name) + ": " + k.name);
      auto scale = transport.make();
      Reader reader(*scale);
      ScaleSource& source = reader.source;
      Readings& readings = reader.readings;
      ASSERT_TRUE(scale->Ready());
      for (size_t i = 0; i < k.arrivals.size(); ++i) {
        scale->Write(k.arrivals[i]);
        if (k.deliveredAfter[i] > (i ? k.deliveredAfter[i - 1] : 0)) {
          ASSERT_TRUE(WaitFor([&] { return readings.texts.size() == k.deliveredAfter[i]; })) << "arrival " << i;
        } else {  // nothing complete yet: the piece stays in the source until the rest comes
          EXPECT_FALSE(WaitFor([&] { return readings.texts.size() > k.deliveredAfter[i]; }, 150ms)) << "arrival " << i;
        }
      }
      std::vector<std::string> texts;
      for (const ScaleText& t : readings.texts) texts.push_back(t.text);
      EXPECT_EQ(texts, k.texts);
      EXPECT_EQ(source.TextsReceived(), k.texts.size());
      EXPECT_TRUE(readings.events.empty());
      source.Stop();
      EXPECT_FALSE(source.Link()->IsOpen());
    }
  }
}

// The station's wait before each text is a timer: texts that arrive together wait their turn, one
// wait apart, while the event loop goes on (a timer ticking meanwhile keeps its pace).
TEST(ScaleSource, PacesTextsWithoutHoldingTheThread) {
  constexpr auto kWait = 300ms;
  TcpScale scale;
  Reader reader(scale, kWait);
  ScaleSource& source = reader.source;
  Readings& readings = reader.readings;
  ASSERT_TRUE(scale.Ready());
  int ticks = 0;
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, &tick, [&] { ++ticks; });
  tick.start();

  const auto sent = Clock::now();
  scale.Write(Frame(0.0) + Frame(120.5) + Frame(250.0));
  ASSERT_TRUE(WaitFor([&] { return source.TextsWaiting() + readings.texts.size() == 3; }));
  EXPECT_TRUE(readings.texts.empty()) << "the first text waits too";
  ASSERT_TRUE(WaitFor([&] { return readings.texts.size() == 3; }));
  EXPECT_GE(readings.at[0] - sent, kWait);
  EXPECT_GE(readings.at[1] - readings.at[0], kWait - 5ms);
  EXPECT_GE(readings.at[2] - readings.at[1], kWait - 5ms);
  EXPECT_GE(ticks, 10) << "the loop kept running while the texts waited";
  EXPECT_EQ(readings.Stable(), (std::vector<double>{0.0, 120.5, 250.0}));

  // Paused, what waits is dropped with what arrives; resumed, texts flow again.
  scale.Write(Frame(1.0) + Frame(2.0));
  ASSERT_TRUE(WaitFor([&] { return source.TextsWaiting() == 2; }));
  source.Pause();
  EXPECT_EQ(source.TextsWaiting(), 0u);
  scale.Write(Frame(3.0));
  EXPECT_FALSE(WaitFor([&] { return readings.texts.size() > 3 || source.TextsWaiting() > 0; }, 2 * kWait));
  source.Resume();
  scale.Write(Frame(4.0));
  ASSERT_TRUE(WaitFor([&] { return readings.texts.size() == 4; }));
  EXPECT_EQ(readings.texts.back().gross, 4.0);
}

// A recording made on a text: what the scale sent until it ended is dropped (the rest of that
// arrival too), then a serial scale's first five texts are counted and dropped; a converter is
// connected anew and its texts count at once.
TEST(ScaleSource, AfterARecordingTheTransportDecides) {
  for (const Transport& transport : kTransports) {
    SCOPED_TRACE(transport.name);
    auto scale = transport.make();
    Reader reader(*scale);
    ScaleSource& source = reader.source;
    Readings& readings = reader.readings;
    ASSERT_TRUE(scale->Ready());
    bool recorded = false;
    QObject::connect(&source, &ScaleSource::Reading, &source, [&](const ScaleText&) {
      if (!std::exchange(recorded, true)) source.AfterRecording();
    });
    scale->Write(Frame(250.0) + Frame(250.0) + Frame(250.0));
    ASSERT_TRUE(WaitFor([&] { return readings.texts.size() == 1; }));
    EXPECT_FALSE(WaitFor([&] { return readings.texts.size() > 1; }, 200ms)) << "sent before the recording ended";
    EXPECT_EQ(source.TextsReceived(), 1u);
    const bool serial = source.Link()->TextsStaleAfterRecording() > 0;
    if (!serial) {
      ASSERT_TRUE(scale->Ready()) << "a new connection";
    }
    for (int i = 1; i <= 6; ++i) scale->Write(Frame(i));
    ASSERT_TRUE(WaitFor([&] { return source.TextsReceived() == 7; }));
    ASSERT_TRUE(WaitFor([&] { return readings.texts.size() == (serial ? 2u : 7u); }));
    EXPECT_EQ(readings.texts.back().gross, 6.0);
    EXPECT_TRUE(readings.events.empty());
  }
}

// A converter that drops the connection, then one that goes silent: each is a loss told once, the
// source connects again by itself with no word to the operator, and the first texts are "back".
TEST(ScaleSource, ALostScaleIsReconnectedByItself) {
  TcpScale scale;
  Reader reader(scale);
  ScaleSource& source = reader.source;
  Readings& readings = reader.readings;
  source.SetSilenceLimit(400ms);
  ASSERT_TRUE(scale.Ready());
  scale.Write(Frame(0.0));
  ASSERT_TRUE(WaitFor([&] { return readings.texts.size() == 1; }));

  scale.connection->abort();
  ASSERT_TRUE(WaitFor([&] { return source.IsLost(); }));
  ASSERT_TRUE(scale.Ready()) << "connected again";
  scale.Write(Frame(120.5));
  ASSERT_TRUE(WaitFor([&] { return readings.texts.size() == 2; }));
  EXPECT_FALSE(source.IsLost());

  // Silent with the connection up: lost after the limit, and the connection is made anew.
  ASSERT_TRUE(WaitFor([&] { return source.IsLost(); }, 2s));
  ASSERT_TRUE(scale.Ready());
  scale.Write(Frame(250.0));
  ASSERT_TRUE(WaitFor([&] { return readings.texts.size() == 3; }));
  EXPECT_EQ(readings.events, (std::vector<std::string>{"lost", "back", "lost", "back"}));
  source.Stop();
  EXPECT_FALSE(WaitFor([&] { return scale.server.hasPendingConnections(); }, 600ms)) << "stopped, it does not reconnect";
}

// A converter that refuses at the start: Start returns at once, the loss is told, then the operator's
// text; the source keeps trying quietly until the converter is there.
TEST(ScaleSource, AScaleThatRefusesAtTheStartIsToldAndTriedAgain) {
  quint16 port = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }
  ScaleSource source;
  source.SetLayout(testsupport::GenericLayout(13, 7, 1));
  source.SetLink(std::make_unique<peripherals::TcpScaleLink>("127.0.0.1", port));
  Readings readings;
  readings.Watch(source);
  const auto start = Clock::now();
  source.Start();
  EXPECT_LT(Clock::now() - start, 100ms);
  const std::string warning =
      "Porta de Comunicação parametrizada \"127.0.0.1:" + std::to_string(port) + "\" não existe ou está indisponível.";
  ASSERT_TRUE(WaitFor([&] { return readings.events.size() >= 2; }));
  EXPECT_EQ(readings.events[0], "lost");
  EXPECT_EQ(readings.events[1], warning) << "shown after the loss, so the operator reads why";

  TcpScale scale;
  scale.server.close();
  ASSERT_TRUE(scale.server.listen(QHostAddress::LocalHost, port));
  ASSERT_TRUE(scale.Ready()) << "tried again with a growing wait";
  scale.Write(Frame(0.0));
  ASSERT_TRUE(WaitFor([&] { return readings.texts.size() == 1; }));
  EXPECT_EQ(readings.events, (std::vector<std::string>{"lost", warning, "back"})) << "reopening tells only the log";
}

}  // namespace
