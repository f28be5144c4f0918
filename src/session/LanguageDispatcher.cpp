/*
 * Switches the module's language at run time. The number separators change first, the old
 * translator goes next, and then the first folder with a loadable file supplies the new one. The
 * QCoreApplication must already exist, as the folders depend on its path.
 */
#include "session/LanguageDispatcher.h"

#include <QCoreApplication>

#include "platform/Log.h"
#include "platform/text/NumberFormat.h"

namespace session {

QStringList LanguageDispatcher::TranslationFolders() {
  QStringList folders;
  if (const QString named = qEnvironmentVariable("PESAGEM_TRANSLATIONS_DIR"); !named.isEmpty()) folders << named;
  const QString host = QCoreApplication::applicationDirPath();
  folders << host + "/translations" << host + "/../" PA_TRANSLATIONS_SUBDIR << PA_TRANSLATIONS_INSTALL_DIR;
  return folders;
}

void LanguageDispatcher::SetActiveLanguage(int index) {
  // Must precede the kFiles lookup, whose slot 0 is null.
  if (index < 1 || index > 3) index = 1;
  active_ = index;
  // Set before the translators change, so widgets that redraw on LanguageChange already use the
  // new separators.
  text::SetDisplaySeparators(text::SeparatorsOfLanguage(index));
  // Qt keeps a bare pointer to the translator, so it is withdrawn before reset() destroys it.
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  translator_.reset();
  // The module's own texts are Portuguese: its file holds only the singular and plural of counts.
  static const char* const kFiles[] = {nullptr, "pesagemabate_pt", "pesagemabate_es", "pesagemabate_en"};
  auto t = std::make_unique<QTranslator>();
  const QStringList folders = TranslationFolders();
  for (const QString& folder : folders) {
    if (!t->load(kFiles[index], folder)) continue;
    // Ownership is kept only if Qt accepts the translator; otherwise Translated() stays false.
    // Either way the search ends at the first file that loads.
    if (QCoreApplication::installTranslator(t.get())) translator_ = std::move(t);
    return;
  }
  qCWarning(lcStation).noquote() << "translation" << kFiles[index] << "not found in" << folders.join(", ")
                                 << "- texts stay as the code has them";
}

}  // namespace session
