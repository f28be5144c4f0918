#include "session/LanguageDispatcher.h"

#include <QCoreApplication>

namespace session {
namespace {
QString TranslationsFolder() { return QCoreApplication::applicationDirPath() + "/translations"; }
}  // namespace

void LanguageDispatcher::SetActiveLanguage(int index) {
  if (index < 1 || index > 3) index = 1;
  active_ = index;
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  translator_.reset();
  static const char* const kFiles[] = {nullptr, nullptr, "pesagemabate_es", "pesagemabate_en"};
  if (!kFiles[index]) return;  // the module's own texts are Portuguese
  auto t = std::make_unique<QTranslator>();
  if (t->load(kFiles[index], TranslationsFolder()) && QCoreApplication::installTranslator(t.get())) translator_ = std::move(t);
}

}  // namespace session
