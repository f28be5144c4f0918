#include "ui/Sounds.h"

#include <dlfcn.h>

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QUrl>
#include <algorithm>

#include "platform/Log.h"
#include "platform/config/Settings.h"

namespace ui {
namespace {

QString SettingsText(const char* key) { return QString::fromStdString(config::Settings::Instance().Value(key, "")).trimmed(); }

// The file this code was loaded from: the module library once installed.
QString LoadedFrom() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ShippedSoundsFolder), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

}  // namespace

QString ShippedSoundsFolder() {
  // The module is installed as <prefix>/lib/pesagem-abate/libpesagemabate.so.
  const QString installed = QDir::cleanPath(LoadedFrom() + "/../../share/pesagem-abate/sounds");
  if (QFileInfo::exists(installed + "/confirmado.wav")) return installed;
  return QStringLiteral(PA_SOURCE_SOUNDS_DIR);
}

SoundSettings SoundSettings::Shipped() {
  SoundSettings s;
  s.success = ShippedSoundsFolder() + "/confirmado.wav";
  s.error = ShippedSoundsFolder() + "/erro.wav";
  return s;
}

SoundSettings SoundSettings::FromSettings() {
  SoundSettings s = Shipped();
  const QString enabled = SettingsText("sound/enabled").toLower();
  s.enabled = !(enabled == "false" || enabled == "no" || enabled == "off" || enabled == "0");
  if (const QString file = SettingsText("sound/success"); !file.isEmpty()) s.success = file;
  if (const QString file = SettingsText("sound/error"); !file.isEmpty()) s.error = file;
  bool ok = false;
  const int volume = SettingsText("sound/volume").toInt(&ok);
  if (ok) s.volume = std::clamp(volume, 0, 100) / 100.0;
  return s;
}

Sounds::Sounds(const SoundSettings& settings, QObject* parent, std::function<bool()> hasOutput, std::function<void()> systemBeep)
    : QObject(parent), enabled_(settings.enabled), hasOutput_(std::move(hasOutput)), systemBeep_(std::move(systemBeep)) {
  if (!hasOutput_) hasOutput_ = [] { return !QMediaDevices::audioOutputs().isEmpty(); };
  if (!systemBeep_) systemBeep_ = [] { QApplication::beep(); };
  const QString files[] = {settings.success, settings.error};
  for (size_t i = 0; i < effects_.size(); ++i) {
    effects_[i] = new QSoundEffect(this);
    effects_[i]->setVolume(static_cast<float>(settings.volume));
    // Loaded now, so that the first weighing is heard at once.
    if (enabled_ && QFileInfo(files[i]).isFile()) effects_[i]->setSource(QUrl::fromLocalFile(files[i]));
  }
}

Sounds::Outcome Sounds::Play(Sound sound) {
  if (!enabled_) return Outcome::Off;
  QSoundEffect& effect = *effects_[Index(sound)];
  // A sound still loading plays as soon as it is ready; a missing or unreadable file, or a machine
  // without an audio output, falls back to the system beep.
  if (effect.status() == QSoundEffect::Error || effect.status() == QSoundEffect::Null || !hasOutput_()) {
    if (!warned_)
      qCWarning(lcStation) << "sound" << (sound == Sound::Success ? "success" : "error") << effect.source().toLocalFile()
                           << "not playable; system beep instead";
    warned_ = true;
    systemBeep_();
    return Outcome::SystemBeep;
  }
  effect.stop();  // a sound already playing starts again
  effect.play();
  return Outcome::Played;
}

}  // namespace ui
