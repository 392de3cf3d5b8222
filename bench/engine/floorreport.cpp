/*
 * Draws the carcass list as an A4 landscape PDF in two passes. The first measures the remarks and
 * gives each lot header, row and lot footer a page and a height on it; the second walks that list
 * and paints. They are separate because "Página n de m" needs the page total before the first page
 * is drawn. Positions are kept in millimetres and turned into device dots only when painting. Lots
 * are found by comparing neighbouring rows, so the rows must arrive sorted by GRUPO.
 */
#include "floorreport.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace bench {

namespace {

// What pass one places. Column captions and page numbers are missing here because startPage()
// draws them on each page.
enum class Step
{
    GroupHeader,
    Row,
    GroupFooter
};

// Entries are appended in print order and their page number never falls, which pass two relies on
// to open pages one after another.
struct Placed
{
    Step step;
    int row;    // the row printed, or the group's first row for a header or footer
    int page;   // 0-based
    double yMm; // from the paper's top
};

// Finds the column by name for each cell. The field must be one of data.fields: indexOf() gives -1
// for an unknown name, which is no valid position.
QString cellText(const CarcassRows &data, int row, const char *field)
{
    const QVariant value = data.rows.at(row).at(data.fields.indexOf(QLatin1String(field)));
    const QByteArray name(field);
    // Brazilian notation with two decimals: 110.5 becomes "110,50".
    if (name == "PESO")
        return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value.toDouble(), 'f', 2);
    if (name == "DATA")
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    return value.toString();
}

} // namespace

// An empty list still gives one page, with captions and page number but no lots, and returns 1.
int writeFloorPdf(const CarcassRows &data, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    // With no margins the painter's origin is the corner of the paper, so MarginMm is added by
    // hand in each rectangle.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setResolution(1200);
    // 1200 dpi gives about 47.24 dots per millimetre.
    const double dpmm = writer.resolution() / 25.4;
    auto px = [dpmm](const QRectF &mm) {
        return QRectF(mm.x() * dpmm, mm.y() * dpmm, mm.width() * dpmm, mm.height() * dpmm);
    };

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(FontPt);
    QFont bold = font;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(12);
    // Measured against the writer, so the results are in its dots and fit what the painter will
    // draw. The resolution must be set before this.
    const QFontMetricsF metrics(font, &writer);

    const int lotField = data.fields.indexOf(QLatin1String("GRUPO"));
    // The wrapping column is taken to be the last one. Pass two recognises it by address, which
    // works because columns() returns the same static list each time.
    const Column &remarks = columns().last();
    const int remarkField = data.fields.indexOf(QLatin1String(remarks.field));
    // The text width inside the cell, 106.3 - 1.6 = 104.7 mm. It must match the inset used when
    // drawing, or the wrapped lines would not fit the measured height.
    const double remarkWidthPx = (remarks.widthMm - 2 * CellPaddingMm) * dpmm;

    // Pass one: row heights and where everything goes, so the footer knows the page count.
    const double top = MarginMm + PageHeaderMm;
    // Content may run from 20.35 mm down to 197.65 mm.
    const double bottom = 210 - MarginMm - PageFooterMm;
    QList<Placed> placed;
    // Lots of 50 rows add a header and a footer, 4 % more entries. This is only a starting
    // capacity; headers repeated on new pages can exceed it and the list then grows.
    placed.reserve(data.rows.size() * 105 / 100 + 2);
    QList<double> heights(data.rows.size(), RowMm);
    int page = 0;
    double y = top;
    int groupStart = 0;
    for (int row = 0; row < data.rows.size(); ++row) {
        const QString remark = data.rows.at(row).at(remarkField).toString();
        if (!remark.isEmpty()) {
            // The huge height leaves only the width as a limit, so the box comes back as tall as
            // the wrapped text.
            const QRectF box =
                metrics.boundingRect(QRectF(0, 0, remarkWidthPx, 1e7), Qt::TextWordWrap, remark);
            // The extra 1.0 mm is the 0.5 mm inset above and below the text. Text 7 mm high makes
            // a row of 8 mm; text of 3 mm stays at the usual 4.5 mm.
            heights[row] = qMax(RowMm, box.height() / dpmm + 1.0);
        }
        const bool newGroup =
            row == 0 || data.rows.at(row).at(lotField) != data.rows.at(row - 1).at(lotField);
        // The finished lot's footer goes in before the new header, while groupStart still points
        // at the finished lot.
        if (newGroup && row > 0) {
            if (y + GroupFooterMm > bottom) {
                ++page;
                y = top;
            }
            placed.append({Step::GroupFooter, groupStart, page, y});
            y += GroupFooterMm;
        }
        if (newGroup) {
            groupStart = row;
            // The header moves to the next page unless its first row fits below it. At y = 190 mm,
            // 190 + 6 + 4.5 = 200.5 is past 197.65, so both move.
            if (y + GroupHeaderMm + heights[row] > bottom) {
                ++page;
                y = top;
            }
            placed.append({Step::GroupHeader, row, page, y});
            y += GroupHeaderMm;
        } else if (y + heights[row] > bottom) {
            // The page breaks inside a lot, so the lot's header is repeated on the new page. It
            // refers to the lot's first row, not to this one.
            ++page;
            y = top;
            placed.append({Step::GroupHeader, groupStart, page, y});
            y += GroupHeaderMm;
        }
        placed.append({Step::Row, row, page, y});
        y += heights[row];
    }
    // The last lot has no following row to trigger its footer in the loop.
    if (!data.rows.isEmpty()) {
        if (y + GroupFooterMm > bottom) {
            ++page;
            y = top;
        }
        placed.append({Step::GroupFooter, groupStart, page, y});
    }
    const int pageCount = page + 1;

    // Pass two: draw.
    QPainter painter(&writer);
    QPen pen(Qt::black);
    pen.setWidthF(0.26 * dpmm);
    painter.setPen(pen);
    // The writer begins with its first page open, so newPage() is called from the second page on.
    // The painter is left with the normal font, and each step below sets its own.
    auto startPage = [&](int number) {
        if (number > 0)
            writer.newPage();
        painter.setFont(title);
        painter.drawText(px(QRectF(MarginMm, MarginMm, 200, 7)), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Carcaças abatidas (relatório sintético)"));
        painter.setFont(bold);
        for (const Column &column : columns()) {
            // The caption boxes end 8 + 6 = 14 mm below the margin, exactly at PageHeaderMm, so
            // the first band joins them without a gap.
            const QRectF cell(MarginMm + column.leftMm, MarginMm + 8, column.widthMm, 6);
            painter.fillRect(px(cell), QColor(220, 220, 220));
            painter.drawRect(px(cell));
            painter.drawText(px(cell.adjusted(CellPaddingMm, 1, -CellPaddingMm, 0)),
                             Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(column.caption));
        }
        painter.setFont(font);
        painter.drawText(px(QRectF(MarginMm + 200, 210 - MarginMm - PageFooterMm + 1, 84.3, 4.5)),
                         Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("Página %1 de %2").arg(number + 1).arg(pageCount));
    };

    int drawnPage = -1;
    for (const Placed &item : placed) {
        // Starting from -1 opens page 0 for the first item.
        while (drawnPage < item.page)
            startPage(++drawnPage);
        switch (item.step) {
        case Step::GroupHeader:
            painter.setFont(bold);
            painter.drawText(px(QRectF(MarginMm, item.yMm + 1, 100, 4.5)), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("Lote de abate %1").arg(cellText(data, item.row, "LOTE")));
            break;
        case Step::Row: {
            painter.setFont(font);
            const double height = heights.at(item.row);
            for (const Column &column : columns()) {
                const QRectF cell(MarginMm + column.leftMm, item.yMm, column.widthMm, height);
                painter.drawRect(px(cell));
                const bool wraps = &column == &remarks;
                const bool number = QByteArray(column.field) == "PESO";
                painter.drawText(px(cell.adjusted(CellPaddingMm, 0.5, -CellPaddingMm, -0.5)),
                                 (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop |
                                     (wraps ? Qt::TextWordWrap : 0),
                                 cellText(data, item.row, column.field));
            }
            break;
        }
        case Step::GroupFooter: {
            painter.setFont(font);
            // item.row is the lot's first row, so counting forward to the next change of lot
            // covers it wholly, across page breaks too.
            int count = 0;
            for (int row = item.row; row < data.rows.size() &&
                                     data.rows.at(row).at(lotField) == data.rows.at(item.row).at(lotField);
                 ++row)
                ++count;
            painter.drawText(px(QRectF(MarginMm, item.yMm + 1, 40, 4.5)), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("Carcaças no lote:"));
            painter.drawText(px(QRectF(MarginMm + 40, item.yMm + 1, 20, 4.5)), Qt::AlignRight | Qt::AlignTop,
                             QString::number(count));
            break;
        }
        }
    }
    // Does something only for an empty list; otherwise the last placed item is already on the last
    // page.
    while (drawnPage < pageCount - 1)
        startPage(++drawnPage);
    // Finishes the PDF before returning, because the caller reads the file's size next.
    painter.end();
    return pageCount;
}

} // namespace bench
