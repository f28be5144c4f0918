#pragma once
// Message dialogs, sounds and clipboard on real Qt widgets.
#include <QPointer>

#include "platform/ui/Dialogs.h"
#include "ui/Sounds.h"

namespace ui {

class QtDialogs : public Dialogs {
 public:
  ui::Answer Message(const std::string& text, ui::Icon icon, ui::Buttons buttons, const std::string& caption) override;
  void Beep() override;
  void ErrorBeep() override;
  void SetClipboard(const std::string& text) override;
  std::optional<size_t> Choose(const std::string& question, const std::vector<std::string>& options) override;

  // Loads the sounds from the settings (again); they live until ReleaseSounds or the application's end.
  void LoadSounds();
  void ReleaseSounds();

 private:
  QPointer<Sounds> sounds_;
};

}  // namespace ui
