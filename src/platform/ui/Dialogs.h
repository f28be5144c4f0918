#pragma once
// Message dialogs, beeps and the clipboard as the module's logic uses them. The Qt implementation
// shows real dialogs; the recording implementation answers from a script and keeps a transcript.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class Icon { Information, Warning, Error, Confirmation };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual Answer Message(const std::string& text, Icon icon, Buttons buttons, const std::string& caption = {}) = 0;
  virtual void Beep() = 0;       // the default beep
  virtual void ErrorBeep() = 0;  // the error beep
  virtual void SetClipboard(const std::string& text) = 0;
  // A numbered choice, answered with a digit and Enter: the option chosen, none when the operator
  // chose none of them (Esc).
  virtual std::optional<size_t> Choose(const std::string& question, const std::vector<std::string>& options) = 0;

  Answer Confirm(const std::string& text, const std::string& caption = {}) {
    return Message(text, Icon::Confirmation, Buttons::YesNo, caption);
  }
};

// The dialogs in use (the Qt one in the module, a recording one in tests).
Dialogs& Current();
void SetCurrent(Dialogs* d);  // nullptr restores the default (recording) instance
bool HasCurrent();

class RecordingDialogs : public Dialogs {
 public:
  struct Shown {
    std::string text, caption;
    Icon icon;
    Buttons buttons;
  };
  std::vector<Shown> shown;
  std::deque<Answer> answers;                          // next answers to Yes/No questions; Yes when empty
  std::vector<std::vector<std::string>> choicesShown;  // the options of each choice (its question is in `shown`)
  std::deque<std::optional<size_t>> choices;           // next answers to choices; none (Esc) when empty
  int beeps = 0, errorBeeps = 0;
  std::string clipboard;

  Answer Message(const std::string& text, Icon icon, Buttons buttons, const std::string& caption) override;
  void Beep() override { ++beeps; }
  void ErrorBeep() override { ++errorBeeps; }
  void SetClipboard(const std::string& text) override { clipboard = text; }
  std::optional<size_t> Choose(const std::string& question, const std::vector<std::string>& options) override;
  void Clear() { *this = RecordingDialogs(); }
};

}  // namespace ui
