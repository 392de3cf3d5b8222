/*
 * Builds a small report in memory for tests that need pages but no real data. Each page gets a
 * frame and then a title, in that order in its items, and the outline is left for the caller to
 * fill.
 */
#pragma once

#include "report/document.h"

namespace testing {

// A report of `pages` pages, each framed and saying which page it is ("Carcaças, página 3").
inline report::Document sampleDocument(int pages, QSizeF pageSizeMm = {297, 210})
{
    report::Document document;
    document.name = QStringLiteral("amostra");
    document.pageSizeMm = pageSizeMm;
    // Page numbers start at 1, and a count of 0 gives a document without pages.
    for (int number = 1; number <= pages; ++number) {
        report::Page page;
        page.number = number;
        report::DrawItem frame;
        frame.kind = report::DrawItem::Kind::Rect;
        frame.element = QStringLiteral("ppShape1");
        // 12.7 is twice 6.35, which leaves the same margin on all four sides: 284.3 × 197.3 mm on
        // the default page.
        frame.rectMm = QRectF(QPointF(6.35, 6.35), pageSizeMm - QSizeF(12.7, 12.7));
        page.items.append(frame);
        report::DrawItem title;
        title.kind = report::DrawItem::Kind::Text;
        title.element = QStringLiteral("ppLabel1");
        title.rectMm = QRectF(20, 20, 120, 8);
        title.font.sizePt = 12;
        title.lines = {QStringLiteral("Carcaças, página %1").arg(number)};
        page.items.append(title);
        document.pages.append(page);
    }
    return document;
}

} // namespace testing
