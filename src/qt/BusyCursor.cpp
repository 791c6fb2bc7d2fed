/*
 * Sets the wait cursor when an object is built and restores the previous cursor when it is
 * destroyed, so nested objects stack.
 */
#include "qt/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace sveltra {

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

} // namespace sveltra
