/*
 * Implements the Dialogs interface with Qt: message boxes, a numbered choice, beeps and the
 * clipboard. The modal calls run their own event loop and return once the user has answered. The
 * beeps share one Sounds object, loaded on first use or by LoadSounds and held through a QPointer,
 * so its destruction elsewhere is noticed and the next beep loads it again.
 */
#include "ui/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/Log.h"
#include "ui/Translation.h"

namespace ui {

ui::Answer QtDialogs::Message(const std::string& text, ui::Icon icon, ui::Buttons buttons, const std::string& caption) {
  // Both tables are indexed by the numeric value of ui::Icon, so their order must follow that
  // enum, and a new icon needs an entry in each.
  static const QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Question};
  static const SourceText kCaptions[] = {Source("QtDialogs", "Informação"), Source("QtDialogs", "Aviso"), Source("QtDialogs", "Erro"),
                                         Source("QtDialogs", "Confirmação")};
  // The captions are kept as source text and translated at each call, so they follow the language
  // in force at that moment.
  const auto i = static_cast<size_t>(icon);
  QMessageBox box(kIcons[i], caption.empty() ? Translated(kCaptions[i]) : QString::fromStdString(caption), QString::fromStdString(text),
                  buttons == ui::Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, QApplication::activeWindow());
  if (buttons == ui::Buttons::YesNo) {
    // These buttons exist only in a YesNo box; for an Ok box button() would return null.
    box.button(QMessageBox::Yes)->setText(Translated(Source("QtDialogs", "&Sim")));
    box.button(QMessageBox::No)->setText(Translated(Source("QtDialogs", "&Não")));
  }
  const int r = box.exec();
  if (buttons == ui::Buttons::Ok) return ui::Answer::Ok;
  // Anything but Yes counts as No, including closing the box with Esc.
  return r == QMessageBox::Yes ? ui::Answer::Yes : ui::Answer::No;
}

namespace {

// The options numbered from 1; a digit picks its option, Enter confirms it, Esc is none of them:
// answered with gloves on, without the mouse.
class ChoiceDialog : public QDialog {
 public:
  ChoiceDialog(const std::string& question, const std::vector<std::string>& options, QWidget* parent) : QDialog(parent) {
    setWindowTitle(Translated(Source("QtDialogs", "Confirmação")));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromStdString(question), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    list_ = new QListWidget(this);
    list_->setStyleSheet("QListWidget { font-size: 16pt; }");
    // The number goes in first and the option's text last, so a "%1" inside an option is not taken
    // for a placeholder.
    for (size_t i = 0; i < options.size(); ++i) list_->addItem(QString("%1   %2").arg(i + 1).arg(QString::fromStdString(options[i])));
    // Nothing is preselected: a stray Enter must not confirm the first option.
    list_->setCurrentRow(-1);
    list_->setFocusPolicy(Qt::NoFocus);  // the digits are the dialog's, not the list's search
    // Every option read whole (kill number, side, owner, typing), with no scrolling to do.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the style sheet and the items are set, since the hints depend on both. The
    // height is rows times row height plus both frames: 4 options of 30 pixels with a frame of 1
    // need 122.
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width());
    list_->setMinimumHeight(list_->sizeHintForRow(0) * static_cast<int>(options.size()) + 2 * list_->frameWidth());
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Translated(Source("QtDialogs", "Confirmar (Enter)")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translated(Source("QtDialogs", "Nenhuma destas (Esc)")));
    // Confirming without a picked row leaves the dialog open, so an accepted dialog has a choice.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
      if (list_->currentRow() >= 0) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
  }
  std::optional<size_t> Chosen() const {
    return list_->currentRow() >= 0 ? std::optional(static_cast<size_t>(list_->currentRow())) : std::nullopt;
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Key 2 gives digit 1, the second row. Key 0 gives -1 and falls through to QDialog, as do
    // digits beyond the list; options from the tenth on have no key and need the mouse.
    const int digit = e->key() - Qt::Key_1;
    if (digit >= 0 && digit < 9 && digit < list_->count()) return list_->setCurrentRow(digit);
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && list_->currentRow() < 0) return;  // nothing picked yet
    // QDialog turns Enter into a click on the default button and Esc into a rejection.
    QDialog::keyPressEvent(e);
  }

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace

// Returns the option's index counted from 0, one less than the number shown, or nullopt when the
// dialog is cancelled.
std::optional<size_t> QtDialogs::Choose(const std::string& question, const std::vector<std::string>& options) {
  ChoiceDialog dialog(question, options, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

void QtDialogs::LoadSounds() {
  // Deleting through the QPointer also clears it, and deleting null does nothing, so this serves
  // the first load and a reload alike.
  delete sounds_;
  // Set before the try, so a throw from FromSettings leaves the shipped settings in place.
  SoundSettings settings = SoundSettings::Shipped();
  try {
    settings = SoundSettings::FromSettings();
  } catch (const std::exception& e) {  // a refused settings file is reported where it matters; the shipped sounds play
    qCWarning(lcStation) << "sound settings unavailable:" << e.what();
  }
  // The application object owns the sounds and destroys them at its end.
  sounds_ = new Sounds(settings, QApplication::instance());
}

// Leaves the pointer null; a later beep loads the sounds anew.
void QtDialogs::ReleaseSounds() { delete sounds_; }

void QtDialogs::Beep() {
  if (!sounds_) LoadSounds();
  sounds_->Play(Sound::Success);
}

void QtDialogs::ErrorBeep() {
  if (!sounds_) LoadSounds();
  sounds_->Play(Sound::Error);
}

void QtDialogs::SetClipboard(const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); }

}  // namespace ui
