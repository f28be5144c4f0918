/*
 * Builds the frame shared by the module's windows: a fixed-height tool panel above a client area
 * that takes the remaining height. Derived forms fill the two through the protected accessors.
 * Later events only retranslate the texts and centre the window.
 */
#include "ui/BaseForm.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/ToolBar.h"
#include "ui/Translation.h"

namespace ui {

BaseForm::BaseForm(QWidget* parent) : QDialog(parent) {
  SetWindowTitle(this, Source("BaseForm", "<Inserir um Título>"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  toolPanel_ = new QFrame(this);
  toolPanel_->setObjectName("Panel_ToolBar");
  toolPanel_->setFixedHeight(37);
  toolPanel_->setAutoFillBackground(true);
  toolPanel_->setStyleSheet("#Panel_ToolBar { background: white; border-bottom: 1px solid #9aa4b1; }");
  auto* topMargin = new QWidget(toolPanel_);
  topMargin->setGeometry(0, 0, 10000, 5);
  toolBar_ = new QWidget(toolPanel_);
  toolBar_->setObjectName("ToolBar1");
  // Placed by hand, without a layout: 5 pixels of margin plus 30 of bar fit the 37-pixel panel,
  // and the excess width is simply clipped.
  toolBar_->setGeometry(2, 5, 10000, 30);
  outer->addWidget(toolPanel_);

  clientArea_ = new QWidget(this);
  clientLayout_ = new QVBoxLayout(clientArea_);
  clientLayout_->setContentsMargins(4, 4, 4, 4);
  outer->addWidget(clientArea_, 1);
}

void BaseForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::LanguageChange) {
    Retranslate(this);
    // Must follow Retranslate, because it measures the new texts.
    ArrangeToolBar(toolBar_);  // the captions' new widths
  }
  QDialog::changeEvent(e);
}

void BaseForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

}  // namespace ui
