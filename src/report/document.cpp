#include "document.h"

#include "logging.h"
#include "textmeasurer.h"

#include <QFontMetricsF>
#include <QPainter>

namespace report {

namespace {

QPen penFor(const DrawItem &item)
{
    if (item.penWidthMm <= 0)
        return Qt::NoPen;
    QPen pen(item.color);
    pen.setWidthF(item.penWidthMm);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void paintText(const DrawItem &item, QPainter &painter)
{
    if (item.fill) {
        painter.fillRect(item.rectMm, *item.fill);
    }
    if (item.lines.isEmpty())
        return;
    TextMeasurer &measurer = TextMeasurer::instance();
    const QFont font = measurer.referenceFont(item.font);
    const QFontMetricsF metrics(font);
    const double scale = TextMeasurer::unitsPerMm;
    const double widthUnits = item.rectMm.width() * scale;
    const double heightUnits = item.rectMm.height() * scale;
    const double textHeight = metrics.lineSpacing() * item.lines.size();

    double y = 0;
    if (item.alignment & Qt::AlignBottom)
        y = heightUnits - textHeight;
    else if (item.alignment & Qt::AlignVCenter)
        y = (heightUnits - textHeight) / 2;

    painter.save();
    painter.translate(item.rectMm.topLeft());
    painter.scale(1.0 / scale, 1.0 / scale);
    painter.setFont(font);
    painter.setPen(item.color);
    for (const QString &line : item.lines) {
        double x = 0;
        if (item.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
            const double advance = metrics.horizontalAdvance(line);
            x = (item.alignment & Qt::AlignRight) ? widthUnits - advance : (widthUnits - advance) / 2;
        }
        // the lines were chosen by the layout: draw each as one run, never wrap again
        painter.drawText(QPointF(x, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}

} // namespace

void paintPage(const Document &doc, int index, QPainter &painter)
{
    if (index < 0 || index >= doc.pageCount()) {
        qCWarning(lcReport) << "page" << index + 1 << "asked of a report with" << doc.pageCount() << "pages";
        return;
    }
    const Page &page = doc.pages.at(index);
    painter.save();
    for (const DrawItem &item : page.items) {
        switch (item.kind) {
        case DrawItem::Kind::Rect:
            painter.setPen(penFor(item));
            painter.setBrush(item.fill ? QBrush(*item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(item.rectMm);
            break;
        case DrawItem::Kind::Line:
            painter.setPen(penFor(item));
            painter.drawLine(item.rectMm.topLeft(), item.rectMm.bottomRight());
            break;
        case DrawItem::Kind::Image:
            if (item.imageIndex >= 0 && item.imageIndex < doc.images.size())
                painter.drawImage(item.rectMm, doc.images.at(item.imageIndex));
            break;
        case DrawItem::Kind::Text:
            paintText(item, painter);
            break;
        }
    }
    painter.restore();
}

void setupPainterForMm(QPainter &painter, double dpiX, double dpiY, QPointF offsetPx)
{
    painter.translate(offsetPx);
    painter.scale(dpiX / 25.4, dpiY / 25.4);
}

} // namespace report
