#pragma once
// Message dialogs, beeps and clipboard on real Qt widgets.
#include "platform/ui/Dialogs.h"

namespace ui {

class QtDialogs : public Dialogs {
 public:
  ui::Answer Message(const std::string& text, ui::Icon icon, ui::Buttons buttons, const std::string& caption) override;
  void Beep() override;
  void ErrorBeep() override;
  void SetClipboard(const std::string& text) override;
};

}  // namespace ui
