#pragma once
// The module's tool bars: children carry their place as the dynamic property "Tag" and are laid
// out from the left in that order.
#include <QString>

#include "ui/Translation.h"

class QPushButton;
class QWidget;

namespace ui {

// Sets the place (the "Tag") of a tool bar child.
void SetToolBarOrder(QWidget* child, int order);
// Lays the tool bar's direct children out from the left in "Tag" order, each button at least as
// wide as its caption (again after a change of language).
void ArrangeToolBar(QWidget* toolBar);
// A tool bar button of the module's forms (flat, bold text), `width` pixels wide, at place `order`.
// Caption and hint follow the language.
QPushButton* NewToolBarButton(QWidget* toolBar, SourceText caption, SourceText hint, int order, int width = 116);

}  // namespace ui
