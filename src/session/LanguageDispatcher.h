#pragma once
// The module's active language: 1 Portuguese, 2 Spanish, 3 English. The module's own texts are
// Portuguese; the other two come from translation files beside the host program.
#include <QTranslator>
#include <memory>

namespace session {

class LanguageDispatcher {
 public:
  int ActiveLanguage() const { return active_; }
  // Anything outside 1..3 selects Portuguese.
  void SetActiveLanguage(int index);

 private:
  int active_ = 1;
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace session
