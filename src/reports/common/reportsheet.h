#pragma once

#include "report/document.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of a laid-out report as a spreadsheet holds them, read back from its pages: the detail
// rows exactly as the pages list them (under the filters of the run), and the totals the pages print.
// Nothing is queried again: what the sheet says is what the paper says.
class ReportSheet
{
public:
    enum class Type
    {
        Text,
        Integer,  // "1.234" on the page
        Decimal2, // pH: "5,62" on the page
        DateTime  // "dd/mm/yyyy hh:nn[:ss]" on the page
    };
    struct Column
    {
        QString caption;
        Type type = Type::Text;
    };
    // One table of the sheet: a title line (may be empty), the captions and the rows; a cell is
    // a QString, a qlonglong, a double or a QDateTime, or null when the page shows nothing there.
    struct Table
    {
        QString title;
        QList<Column> columns;
        QList<QVariantList> rows;
    };

    // Where a report's pages hold its rows: the element that starts every detail row (its box in the
    // first column), the text elements of a row by column, and the group headers each row belongs to.
    struct DetailLayout
    {
        QString rowStart;           // e.g. "ppShapeLinhaLote"
        QStringList contextColumns; // header elements whose last value heads each row (chamber, ...)
        QList<Column> contextCaptions;
        QStringList rowElements; // text elements of the row, by column
        QList<Column> rowCaptions;
    };

    QString title;
    QDateTime generatedAt;
    QStringList filters; // "Câmara: <Todas>", ... as the run was filtered
    Table detail;
    QList<Table> totals;

    // The detail rows of `doc` by `layout`, in print order (page, then newspaper column, then top).
    static Table readDetail(const report::Document &doc, const DetailLayout &layout);
    // Pairs of texts that sit on one line of the page, e.g. a status and its quantity: every item of
    // `keyElement` with the `valueElement` item at the same height, optionally headed by the last
    // `contextElement` above it. Rows in print order.
    static QList<QStringList> readPairs(const report::Document &doc, const QString &keyElement,
                                        const QString &valueElement, const QString &contextElement = {});
    // The first text of each run of `element` under each `contextElement` (a chamber header printed
    // again on a further page counts once): pairs context, value.
    static QList<QStringList> readPerContext(const report::Document &doc, const QString &contextElement,
                                             const QString &element);
    // Every text of `element`, in print order.
    static QStringList readAll(const report::Document &doc, const QString &element);
    // A page's text as a cell of `type` (the plant's number and date formats); null for an empty
    // text, the text itself when it does not read as the type.
    static QVariant cell(const QString &text, Type type);
};
