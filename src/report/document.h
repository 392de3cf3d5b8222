#pragma once

#include "page.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace report {

// A node of the preview's outline: a group (a chamber, say) and the page where it starts.
struct OutlineEntry
{
    QString title;
    int page = 1;  // 1-based
    int level = 0; // 0 for the outermost group
};

// The result of one generation: every page, ready to paint on any device.
class Document
{
public:
    QString name;                // report's name, e.g. "r08v8"
    QSizeF pageSizeMm{297, 210}; // A4 landscape by default
    QList<Page> pages;
    QList<QImage> images;        // shared by image items (a logo drawn on every page is stored once)
    QList<OutlineEntry> outline; // groups of the report, in print order
    // Elements that print when the report was generated: the only text that differs between two
    // generations of the same data.
    QStringList printTimeElements;

    int pageCount() const { return int(pages.size()); }
};

// Paints page `index` (0-based) of `doc`. The painter's coordinate system must be set up so that one
// unit is one millimetre from the page's top-left corner (use setupPainterForMm()).
void paintPage(const Document &doc, int index, QPainter &painter);

// Scales and translates `painter` so that millimetres map onto a device of the given resolution,
// with an offset (in device pixels, added to every device position) for printers whose printable area
// does not start at the paper's corner, or for drawing a part of the page into a smaller image.
void setupPainterForMm(QPainter &painter, double dpiX, double dpiY, QPointF offsetPx = {});

} // namespace report
