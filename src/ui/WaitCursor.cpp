/*
 * Pushes and pops Qt's stack of override cursors, so instances nest.
 */
#include "ui/WaitCursor.h"

#include <QApplication>

namespace ui {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace ui
