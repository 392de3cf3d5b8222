#pragma once

#include "report/document.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace report {

// Text search over a generated report: every text item whose text holds what the user typed, ignoring
// case and accents ("camara" finds "Câmara"), in page order and, on a page, in the order the items
// were laid out. A SISBOV number or a lot is found however the page breaks its lines.
class DocumentSearch
{
public:
    struct Hit
    {
        int page = 0;  // 1-based
        QRectF rectMm; // the item's rectangle on its page
        QString text;  // the item's whole text
    };

    static QList<Hit> find(const Document &document, const QString &needle);
    // Folded for comparing: lower case, accents removed, line breaks as blanks.
    static QString fold(const QString &text);
};

} // namespace report
