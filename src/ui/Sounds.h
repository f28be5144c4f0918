#pragma once
// The station's two sounds, played through the sound card: a weight confirmed and an error. The
// system beep is silent on most desktops and lost beside a slaughter line, so it is only the
// fallback when a sound cannot be played. Settings ([sound] in the settings file):
//   enabled=false          no sound at all (nor the beep)
//   success=/path/a.wav    the weight-confirmed sound (default: the shipped confirmado.wav)
//   error=/path/b.wav      the error sound (default: the shipped erro.wav)
//   volume=80              percent
#include <QObject>
#include <QSoundEffect>
#include <QString>
#include <array>
#include <functional>

namespace ui {

enum class Sound { Success, Error };

struct SoundSettings {
  bool enabled = true;
  QString success, error;  // WAV files
  double volume = 1.0;     // 0..1

  // The shipped files, on.
  static SoundSettings Shipped();
  // From the settings file, the shipped files where none is set.
  static SoundSettings FromSettings();
};

// Where the shipped sounds are: beside an installed module (<prefix>/share/pesagem-abate/sounds)
// or, in a build tree, the source tree's sounds/.
QString ShippedSoundsFolder();

class Sounds : public QObject {
 public:
  enum class Outcome { Played, SystemBeep, Off };

  // hasOutput tells whether the machine has an audio output; systemBeep is the fallback.
  explicit Sounds(const SoundSettings& settings, QObject* parent = nullptr, std::function<bool()> hasOutput = {},
                  std::function<void()> systemBeep = {});

  Outcome Play(Sound sound);
  const QSoundEffect& Effect(Sound sound) const { return *effects_[Index(sound)]; }

 private:
  static size_t Index(Sound sound) { return sound == Sound::Success ? 0 : 1; }

  bool enabled_;
  bool warned_ = false;  // the fallback is logged once, not at every weighing
  std::array<QSoundEffect*, 2> effects_{};
  std::function<bool()> hasOutput_;
  std::function<void()> systemBeep_;
};

}  // namespace ui
