/*
 * Keeps the source of each text as dynamic properties on the object that shows it, so the text can
 * be translated again later. The setters store the source and show its translation at once.
 * Retranslate walks the object tree and rebuilds each text from the properties it finds, without
 * touching objects that carry none.
 */
#include "ui/Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

namespace ui {
namespace {

// Dynamic properties that keep the sources on the object itself: it may be any widget or action,
// and the texts go with it.
constexpr const char* kContext = "paTrContext";
constexpr const char* kText = "paTrText";
constexpr const char* kDisambiguation = "paTrDisambiguation";
constexpr const char* kSuffix = "paTrSuffix";
constexpr const char* kToolTipContext = "paTrToolTipContext";
constexpr const char* kToolTip = "paTrToolTip";
constexpr const char* kTitleContext = "paTrTitleContext";
constexpr const char* kTitle = "paTrTitle";
constexpr const char* kItemsContext = "paTrItemsContext";

// The byte arrays are named locals because translate reads their raw pointers. SetText stores an
// empty disambiguation when the source has none, and that goes to Qt as null.
QString Kept(const QObject* o, const char* context, const char* text, const char* disambiguation = nullptr) {
  const QByteArray c = o->property(context).toByteArray(), t = o->property(text).toByteArray();
  const QByteArray d = disambiguation ? o->property(disambiguation).toByteArray() : QByteArray();
  return QCoreApplication::translate(c.constData(), t.constData(), d.isEmpty() ? nullptr : d.constData());
}

void ApplyText(QObject* o) {
  // The suffix is joined after the lookup, so it is never part of the key that is translated.
  const QString text = Kept(o, kContext, kText, kDisambiguation) + o->property(kSuffix).toString();
  if (auto* b = qobject_cast<QAbstractButton*>(o))
    b->setText(text);
  else if (auto* l = qobject_cast<QLabel*>(o))
    l->setText(text);
  else if (auto* a = qobject_cast<QAction*>(o))
    a->setText(text);
}

void Apply(QObject* o) {
  if (o->property(kText).isValid()) ApplyText(o);
  auto* w = qobject_cast<QWidget*>(o);
  if (w && o->property(kToolTip).isValid()) w->setToolTip(Kept(o, kToolTipContext, kToolTip));
  if (w && o->property(kTitle).isValid()) w->setWindowTitle(Kept(o, kTitleContext, kTitle));
  if (auto* combo = qobject_cast<QComboBox*>(o); combo && o->property(kItemsContext).isValid()) {
    const QByteArray context = o->property(kItemsContext).toByteArray();
    // Only the shown text changes: the item data stays the source, so it can be translated again
    // and compared in any language.
    for (int i = 0; i < combo->count(); ++i)
      combo->setItemText(i, QCoreApplication::translate(context.constData(), combo->itemData(i).toByteArray().constData()));
  }
}

void Keep(QObject* o, const char* contextName, const char* textName, SourceText source) {
  // QByteArray copies the characters, so the source's pointers need not outlive the call.
  o->setProperty(contextName, QByteArray(source.context));
  o->setProperty(textName, QByteArray(source.text));
}

}  // namespace

QString Translated(SourceText source) {
  return source.text ? QCoreApplication::translate(source.context, source.text, source.disambiguation) : QString();
}

void SetText(QObject* target, SourceText source, const QString& suffix) {
  // A null text leaves the target as it is, with any source kept earlier.
  if (!source.text) return;
  Keep(target, kContext, kText, source);
  target->setProperty(kDisambiguation, QByteArray(source.disambiguation));
  target->setProperty(kSuffix, suffix);
  ApplyText(target);
}

void SetToolTip(QWidget* target, SourceText source) {
  if (!source.text) return;
  Keep(target, kToolTipContext, kToolTip, source);
  target->setToolTip(Translated(source));
}

void SetWindowTitle(QWidget* window, SourceText source) {
  Keep(window, kTitleContext, kTitle, source);
  window->setWindowTitle(Translated(source));
}

void AddItems(QComboBox* combo, const char* context, const QList<const char*>& sources) {
  // One context serves the whole chooser: a later call with another context would replace it for
  // the earlier items too.
  combo->setProperty(kItemsContext, QByteArray(context));
  for (const char* s : sources) combo->addItem(QCoreApplication::translate(context, s), QByteArray(s));
}

void Retranslate(QObject* root) {
  Apply(root);
  // findChildren goes down through all levels but leaves out the root itself, hence the separate
  // call before.
  for (QObject* child : root->findChildren<QObject*>()) Apply(child);
}

}  // namespace ui
