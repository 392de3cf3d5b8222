/*
 * Pushes and pops Qt's override-cursor stack, so nested instances unwind in reverse order.
 */
#include "busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace lookup {

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace lookup
