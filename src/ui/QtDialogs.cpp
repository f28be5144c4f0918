#include "ui/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

#include "platform/Log.h"
#include "ui/Translation.h"

namespace ui {

ui::Answer QtDialogs::Message(const std::string& text, ui::Icon icon, ui::Buttons buttons, const std::string& caption) {
  static const QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Question};
  static const SourceText kCaptions[] = {Source("QtDialogs", "Informação"), Source("QtDialogs", "Aviso"), Source("QtDialogs", "Erro"),
                                         Source("QtDialogs", "Confirmação")};
  const auto i = static_cast<size_t>(icon);
  QMessageBox box(kIcons[i], caption.empty() ? Translated(kCaptions[i]) : QString::fromStdString(caption), QString::fromStdString(text),
                  buttons == ui::Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, QApplication::activeWindow());
  if (buttons == ui::Buttons::YesNo) {
    box.button(QMessageBox::Yes)->setText(Translated(Source("QtDialogs", "&Sim")));
    box.button(QMessageBox::No)->setText(Translated(Source("QtDialogs", "&Não")));
  }
  const int r = box.exec();
  if (buttons == ui::Buttons::Ok) return ui::Answer::Ok;
  return r == QMessageBox::Yes ? ui::Answer::Yes : ui::Answer::No;
}

void QtDialogs::LoadSounds() {
  delete sounds_;
  SoundSettings settings = SoundSettings::Shipped();
  try {
    settings = SoundSettings::FromSettings();
  } catch (const std::exception& e) {  // a refused settings file is reported where it matters; the shipped sounds play
    qCWarning(lcStation) << "sound settings unavailable:" << e.what();
  }
  sounds_ = new Sounds(settings, QApplication::instance());
}

void QtDialogs::ReleaseSounds() { delete sounds_; }

void QtDialogs::Beep() {
  if (!sounds_) LoadSounds();
  sounds_->Play(Sound::Success);
}

void QtDialogs::ErrorBeep() {
  if (!sounds_) LoadSounds();
  sounds_->Play(Sound::Error);
}

void QtDialogs::SetClipboard(const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); }

}  // namespace ui
