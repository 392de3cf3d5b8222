#pragma once

#include "syntheticreport.h"

#include <QString>

namespace bench {

// The same carcass list drawn straight onto a QPdfWriter with QPainter, paginated by hand: the least a
// report of this shape can cost. Returns the number of pages written.
int writeFloorPdf(const CarcassRows &data, const QString &fileName);

} // namespace bench
