#pragma once

#include "reporterror.h"

#include <QFileDevice>
#include <QString>

namespace report {

// Why a file could not be written, in words the user can act on. A full disk is told as such: the
// system's own text for it is easy to miss.
ReportError writeError(const QString &fileName, const QFileDevice &file);

} // namespace report
