#pragma once
// Operator texts of widgets in the plant's language. The module's dialogs are made when it loads,
// before the session says which language the plant uses, so a widget keeps the Portuguese source
// of its texts and shows them again whenever the language changes (Qt's LanguageChange, see
// BaseForm). lupdate reads Source(context, text) as it reads QCoreApplication::translate.
#include <QString>

class QComboBox;
class QObject;
class QWidget;

namespace ui {

struct SourceText {
  const char* context = nullptr;
  const char* text = nullptr;            // Portuguese, UTF-8; null for no text
  const char* disambiguation = nullptr;  // the place, when one Portuguese word is said two ways elsewhere
};
constexpr SourceText Source(const char* context, const char* text, const char* disambiguation = nullptr) {
  return {context, text, disambiguation};
}

QString Translated(SourceText source);
// The text of a button, label, check box or action (with `suffix` after it, e.g. a menu item's key).
void SetText(QObject* target, SourceText source, const QString& suffix = {});
void SetToolTip(QWidget* target, SourceText source);
void SetWindowTitle(QWidget* window, SourceText source);
// A chooser whose items are sources: each item keeps its source as its data (what the code compares),
// and shows it translated.
void AddItems(QComboBox* combo, const char* context, const QList<const char*>& sources);
// Shows every kept text of `root` and its children in the active language again.
void Retranslate(QObject* root);

}  // namespace ui
