#pragma once
// An operator message raised by a logic layer that must not open a dialog itself: the caller
// passes the callback in and decides where the text is shown (the station's window, a dialog).
#include <functional>
#include <string>

#include "platform/ui/Dialogs.h"

namespace ui {

using Notify = std::function<void(const std::string& text, Icon icon)>;

}  // namespace ui
