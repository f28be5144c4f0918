#pragma once
// The module's active language: 1 Portuguese, 2 Spanish, 3 English. The module's own texts are
// Portuguese (pesagemabate_pt.qm gives only the singular and plural of counts); the other two
// come from the translation files pesagemabate_es.qm and pesagemabate_en.qm. Installing or
// removing one makes Qt tell every widget (LanguageChange), so dialogs made before the language
// was known show it too. The screen's numbers follow the language as well (text::FormatNumber).
#include <QStringList>
#include <QTranslator>
#include <memory>

namespace session {

class LanguageDispatcher {
 public:
  int ActiveLanguage() const { return active_; }
  // Anything outside 1..3 selects Portuguese.
  void SetActiveLanguage(int index);
  // The screen shows a translation: Spanish or English chosen and its file found.
  bool Translated() const { return active_ != 1 && translator_ != nullptr; }
  // Where the translation files are looked for, first found wins: the folder named by
  // PESAGEM_TRANSLATIONS_DIR (a plant's own files, the build tree under tests), the host
  // program's "translations" folder, the installed layout beside the host (bin/../share/...) and
  // the installed folder itself.
  static QStringList TranslationFolders();

 private:
  int active_ = 1;
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace session
