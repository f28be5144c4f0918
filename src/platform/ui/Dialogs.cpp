/*
 * Keeps the dialogs in use and a recorder that stands in when none are set. The recorder notes
 * each question before answering from its queues. SetCurrent takes no ownership: the object must
 * outlive its use, or be replaced first.
 */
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
  // Takes nothing from `answers`, so a script lists Yes/No replies only.
  if (buttons == Buttons::Ok) return Answer::Ok;
  if (answers.empty()) return Answer::Yes;
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

std::optional<size_t> RecordingDialogs::Choose(const std::string& question, const std::vector<std::string>& options) {
  shown.push_back({question, {}, Icon::Confirmation, Buttons::Ok});
  choicesShown.push_back(options);
  if (choices.empty()) return std::nullopt;
  const std::optional<size_t> choice = choices.front();
  choices.pop_front();
  // A scripted index outside the options counts as no choice: 3 with three options gives none.
  return choice && *choice < options.size() ? choice : std::nullopt;
}

}  // namespace ui
