/*
 * Checks the sound files as raw samples and the sound player through real QSoundEffect objects.
 * The settings tests write a configuration file into a temporary folder, read it back as
 * SoundSettings and hand that to PlayOnce, which plays one sound and reports in a Heard what came
 * of it. The loaded settings are shared by the whole process, so a file just written counts only
 * after Settings::Reload().
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include "platform/config/Settings.h"
#include "support/Wait.h"
#include "ui/Sounds.h"

namespace {

using testsupport::WaitFor;

// A 16-bit mono PCM file as the generator writes it: its samples and rate.
struct Wav {
  // Stays 0 when ReadWav rejects a file, which is what the tests check first; Seconds() then
  // returns 0 instead of dividing by it.
  int rate = 0;
  std::vector<qint16> samples;
  double Seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
  // Sign changes per second: twice the pitch of a plain tone, a fair measure of how high it sounds.
  double Crossings() const {
    // Zero counts as positive, so the samples -3, 0, 5 make one change and not two.
    int n = 0;
    for (size_t i = 1; i < samples.size(); ++i) n += (samples[i - 1] < 0) != (samples[i] < 0);
    return n / Seconds();
  }
};

// Accepts only the plain 44-byte header, with a 16-bit mono PCM format and the data chunk right
// after it. Anything else, a file with further chunks in between included, gives an empty Wav with
// rate 0.
Wav ReadWav(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt ") return {};
  const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
  if (u16(20) != 1 || u16(22) != 1 || u16(34) != 16 || b.mid(36, 4) != "data") return {};
  Wav w;
  w.rate = static_cast<int>(qFromLittleEndian<quint32>(b.constData() + 24));
  const auto bytes = static_cast<int>(qFromLittleEndian<quint32>(b.constData() + 40));
  // Stops at the declared length or at the end of the file, whichever comes first, and drops an
  // odd last byte: 5 declared bytes give the samples at 44 and 46, since 48 would need byte 49.
  for (int at = 44; at + 1 < 44 + bytes && at + 1 < b.size(); at += 2) w.samples.push_back(qFromLittleEndian<qint16>(b.constData() + at));
  return w;
}

TEST(ShippedSounds, AreTwoShortClearlyDifferentSounds) {
  const QString folder = ui::ShippedSoundsFolder();
  const Wav success = ReadWav(folder + "/confirmado.wav"), error = ReadWav(folder + "/erro.wav");
  ASSERT_GT(success.rate, 0) << "confirmado.wav in " << folder.toStdString();
  ASSERT_GT(error.rate, 0) << "erro.wav in " << folder.toStdString();
  for (const Wav* w : {&success, &error}) {
    EXPECT_GT(w->Seconds(), 0.1);
    EXPECT_LT(w->Seconds(), 1.0) << "short: the next half is already on the scale";
  }
  // Crossings are counted per second, so the two files may differ in length without upsetting the
  // comparison.
  EXPECT_GT(success.Crossings(), 3 * error.Crossings()) << "a high chime for a weight, a low buzz for an error";
}

// The settings file of one case, read as the module reads it.
class SoundSettingsTest : public ::testing::Test {
 protected:
  // Sends the settings lookup to the temporary folder, so that the user's own configuration
  // neither affects the tests nor is overwritten by them.
  void SetUp() override {
    previous_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
  }
  void TearDown() override {
    // The variable goes back before the reload; the other way round, the process would keep the
    // settings of the temporary folder.
    qputenv("XDG_CONFIG_HOME", previous_);
    config::Settings::Reload();
  }
  // Opening with WriteOnly empties the file, so no key of an earlier case survives into the next.
  // The file is closed before the reload because buffered text might not have reached the disk
  // yet.
  ui::SoundSettings Read(const QString& soundSection) {
    QDir(dir_.path()).mkpath("pesagem-abate");
    QFile f(dir_.path() + "/pesagem-abate/pesagem-abate.conf");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[sound]\n" + soundSection).toUtf8());
    f.close();
    config::Settings::Reload();
    return ui::SoundSettings::FromSettings();
  }
  QString File(const QString& name, const QByteArray& content) {
    QFile f(dir_.path() + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // The file is closed when f goes out of scope, so its content is complete by the time the
    // caller has the path.
    return f.fileName();
  }
  static QByteArray Shipped(const char* name) {
    QFile f(ui::ShippedSoundsFolder() + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir_;
  QByteArray previous_;
};

// What one Play did, as the operator would hear it.
struct Heard {
  // What Play reported, kept apart from what the effects and the beep really did, so that a test
  // can compare the two.
  ui::Sounds::Outcome outcome;
  bool playedSuccess = false, playedError = false;
  int systemBeeps = 0;
  QString source;  // the file of the sound asked for
};

// The two callbacks given to Sounds replace the check for an audio output and the system beep, so
// a machine without output can be imitated and beeps are counted instead of heard.
Heard PlayOnce(const ui::SoundSettings& settings, ui::Sound sound, bool hasOutput = true) {
  // Declared before sounds and so destroyed after it: the callbacks and connections below write
  // into heard by reference.
  Heard heard{};
  ui::Sounds sounds(
      settings, nullptr, [hasOutput] { return hasOutput; }, [&heard] { ++heard.systemBeeps; });
  for (ui::Sound s : {ui::Sound::Success, ui::Sound::Error}) {
    const QSoundEffect& e = sounds.Effect(s);
    // Play is called only after both effects have finished loading, whether well or not, so the
    // outcome does not depend on how fast a file loads.
    EXPECT_TRUE(WaitFor([&] { return e.status() != QSoundEffect::Loading; })) << e.source().toString().toStdString();
    bool& played = s == ui::Sound::Success ? heard.playedSuccess : heard.playedError;
    // Remembers that the effect has played at all; a short sound could be over again before a poll
    // of isPlaying() saw it. Connected before Play so that the start is not missed.
    QObject::connect(&e, &QSoundEffect::playingChanged, &e, [&e, &played] { played = played || e.isPlaying(); });
  }
  heard.outcome = sounds.Play(sound);
  heard.source = sounds.Effect(sound).source().toLocalFile();
  // Returns as soon as an effect plays. When none should, it runs the full 500 ms, which gives a
  // wrong sound time to show up; the result is ignored because silence is a valid answer.
  WaitFor([&] { return heard.playedSuccess || heard.playedError; }, std::chrono::milliseconds(500));
  return heard;
}

TEST_F(SoundSettingsTest, DefaultsAreTheShippedFilesPlayedThroughTheirOwnEffect) {
  const ui::SoundSettings s = Read("");
  EXPECT_TRUE(s.enabled);
  EXPECT_TRUE(s.success.endsWith("/confirmado.wav"));
  EXPECT_TRUE(s.error.endsWith("/erro.wav"));
  EXPECT_DOUBLE_EQ(s.volume, 1.0);
  {
    // Built from the settings alone, so the player's own output check and beep are in place, and
    // both shipped files must reach Ready, not merely stop loading.
    ui::Sounds sounds(s);
    for (ui::Sound kind : {ui::Sound::Success, ui::Sound::Error}) {
      const QSoundEffect& e = sounds.Effect(kind);
      ASSERT_TRUE(WaitFor([&] { return e.status() == QSoundEffect::Ready; })) << e.source().toString().toStdString();
    }
    EXPECT_EQ(sounds.Effect(ui::Sound::Success).source(), QUrl::fromLocalFile(s.success));
    EXPECT_EQ(sounds.Effect(ui::Sound::Error).source(), QUrl::fromLocalFile(s.error));
  }
  const Heard success = PlayOnce(s, ui::Sound::Success), error = PlayOnce(s, ui::Sound::Error);
  EXPECT_EQ(success.outcome, ui::Sounds::Outcome::Played);
  EXPECT_TRUE(success.playedSuccess);
  EXPECT_FALSE(success.playedError);
  EXPECT_EQ(error.outcome, ui::Sounds::Outcome::Played);
  EXPECT_TRUE(error.playedError);
  EXPECT_FALSE(error.playedSuccess);
  EXPECT_EQ(success.systemBeeps + error.systemBeeps, 0) << "the system beep only as a fallback";
}

TEST_F(SoundSettingsTest, SettingsAreHonoured) {
  // The error sound's bytes under another name: a valid file whose path can only have come from
  // the settings.
  const QString other = File("apito.wav", Shipped("erro.wav"));
  // Exists and starts like a WAV file but cannot be loaded, which is a different case from a
  // missing file: the effect keeps this path as its source, and the beep replaces the sound.
  const QString broken = File("quebrado.wav", "RIFF this is not a sound");
  const QString shipped = Read("").success;
  struct Case {
    QString section;
    ui::Sound sound;
    bool hasOutput;
    ui::Sounds::Outcome outcome;
    bool playedSuccess, playedError;
    int systemBeeps;
    QString source;
  } cases[] = {
      {"enabled=false\n", ui::Sound::Success, true, ui::Sounds::Outcome::Off, false, false, 0, ""},
      {"enabled=off\n", ui::Sound::Error, true, ui::Sounds::Outcome::Off, false, false, 0, ""},
      {"success=" + other + "\n", ui::Sound::Success, true, ui::Sounds::Outcome::Played, true, false, 0, other},
      {"error=" + other + "\n", ui::Sound::Error, true, ui::Sounds::Outcome::Played, false, true, 0, other},
      {"success=" + other + ".missing\n", ui::Sound::Success, true, ui::Sounds::Outcome::SystemBeep, false, false, 1, ""},
      {"error=" + broken + "\n", ui::Sound::Error, true, ui::Sounds::Outcome::SystemBeep, false, false, 1, broken},
      {"", ui::Sound::Success, false, ui::Sounds::Outcome::SystemBeep, false, false, 1, shipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section.toStdString() + (c.hasOutput ? "" : " (no audio output)"));
    const ui::SoundSettings s = Read(c.section);
    const Heard h = PlayOnce(s, c.sound, c.hasOutput);
    EXPECT_EQ(h.outcome, c.outcome);
    EXPECT_EQ(h.playedSuccess, c.playedSuccess);
    EXPECT_EQ(h.playedError, c.playedError);
    EXPECT_EQ(h.systemBeeps, c.systemBeeps);
    EXPECT_EQ(h.source, c.source);
  }
  EXPECT_TRUE(Read("success=" + other + "\n").success == other);
  // The volume is given in percent and limited to full: 40 becomes 0.4, while 250 would be 2.5 and
  // is cut to 1.0.
  EXPECT_DOUBLE_EQ(Read("volume=40\n").volume, 0.4);
  EXPECT_DOUBLE_EQ(Read("volume=250\n").volume, 1.0);
}

}  // namespace
