/*
 * Builds the frame that derived forms fill: a fixed 37 pixel panel above a client area that takes
 * all remaining height. Derived constructors put buttons in ToolBar1 and content in ClientLayout,
 * both ready once this constructor returns.
 */
#include "module/U_Global_Form5.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariant>

void SetTag(QWidget* w, int tag) { w->setProperty("Tag", tag); }

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent) {
  setWindowTitle("<Inserir um Título>");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  Panel_ToolBar = new QFrame(this);
  Panel_ToolBar->setObjectName("Panel_ToolBar");
  Panel_ToolBar->setFixedHeight(37);
  Panel_ToolBar->setAutoFillBackground(true);
  Panel_ToolBar->setStyleSheet("#Panel_ToolBar { background: white; border-bottom: 1px solid #9aa4b1; }");
  Panel_TopToolBar = new QWidget(Panel_ToolBar);
  // Neither bar is in a layout, so the 10000 pixel width keeps the panel covered however wide the
  // window grows.
  Panel_TopToolBar->setGeometry(0, 0, 10000, 5);
  ToolBar1 = new QWidget(Panel_ToolBar);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setGeometry(2, 5, 10000, 30);
  outer->addWidget(Panel_ToolBar);

  ClientArea = new QWidget(this);
  ClientLayout = new QVBoxLayout(ClientArea);
  ClientLayout->setContentsMargins(4, 4, 4, 4);
  outer->addWidget(ClientArea, 1);
}

void TF_Global_Form5::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Runs on each show event, so a form moved by hand is centred again when reshown.
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}
