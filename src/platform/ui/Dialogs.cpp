#include "platform/ui/Dialogs.h"

namespace ui {
namespace {
RecordingDialogs& Fallback() {
  static RecordingDialogs d;
  return d;
}
Dialogs* current = nullptr;
}  // namespace

Dialogs& Current() { return current ? *current : Fallback(); }
void SetCurrent(Dialogs* d) { current = d; }
bool HasCurrent() { return current != nullptr; }

Answer RecordingDialogs::Message(const std::string& text, Icon icon, Buttons buttons, const std::string& caption) {
  shown.push_back({text, caption, icon, buttons});
  if (buttons == Buttons::Ok) return Answer::Ok;
  if (answers.empty()) return Answer::Yes;
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

}  // namespace ui
