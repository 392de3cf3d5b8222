#include "document.h"

#include "logging.h"
#include "textmeasurer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <deque>

namespace report {

namespace {

// Everything is drawn in the measuring units (1/10 pt), so that a page needs one transform and text
// shows exactly the runs the layout measured.
constexpr double kScale = TextMeasurer::unitsPerMm;

QRectF toUnits(const QRectF &mm)
{
    return QRectF(mm.left() * kScale, mm.top() * kScale, mm.width() * kScale, mm.height() * kScale);
}

QPen penFor(const DrawItem &item)
{
    if (item.penWidthMm <= 0)
        return Qt::NoPen;
    QPen pen(item.color);
    pen.setWidthF(item.penWidthMm * kScale);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Fonts of one painting, looked up by spec: a page holds a handful of fonts and thousands of runs.
class FontCache
{
public:
    struct Entry
    {
        FontSpec spec;
        QFont font;
        QFontMetricsF metrics;
    };

    const Entry &operator[](const FontSpec &spec)
    {
        for (const Entry &e : m_entries) {
            if (e.spec == spec)
                return e;
        }
        const QFont font = TextMeasurer::instance().referenceFont(spec);
        m_entries.push_back({spec, font, QFontMetricsF(font)});
        return m_entries.back();
    }

private:
    std::deque<Entry> m_entries;
};

void paintText(const DrawItem &item, QPainter &painter, FontCache &fonts)
{
    const QRectF box = toUnits(item.rectMm);
    if (item.fill)
        painter.fillRect(box, *item.fill);
    if (item.lines.isEmpty())
        return;
    const FontCache::Entry &entry = fonts[item.font];
    const QFontMetricsF &metrics = entry.metrics;
    const double textHeight = metrics.lineSpacing() * item.lines.size();

    double y = box.top();
    if (item.alignment & Qt::AlignBottom)
        y = box.bottom() - textHeight;
    else if (item.alignment & Qt::AlignVCenter)
        y = box.top() + (box.height() - textHeight) / 2;

    if (painter.font() != entry.font)
        painter.setFont(entry.font);
    if (painter.pen().color() != item.color || painter.pen().style() != Qt::SolidLine)
        painter.setPen(item.color);
    for (const QString &line : item.lines) {
        double x = box.left();
        if (item.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
            const double advance = metrics.horizontalAdvance(line);
            x = (item.alignment & Qt::AlignRight) ? box.right() - advance
                                                  : box.left() + (box.width() - advance) / 2;
        }
        // the lines were chosen by the layout: draw each as one run, never wrap again
        painter.drawText(QPointF(x, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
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
    painter.scale(1.0 / kScale, 1.0 / kScale);
    FontCache fonts;
    for (const DrawItem &item : page.items) {
        switch (item.kind) {
        case DrawItem::Kind::Rect:
            painter.setPen(penFor(item));
            painter.setBrush(item.fill ? QBrush(*item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(toUnits(item.rectMm));
            break;
        case DrawItem::Kind::Line:
            painter.setPen(penFor(item));
            painter.drawLine(item.rectMm.topLeft() * kScale, item.rectMm.bottomRight() * kScale);
            break;
        case DrawItem::Kind::Image:
            if (item.imageIndex >= 0 && item.imageIndex < doc.images.size())
                painter.drawImage(toUnits(item.rectMm), doc.images.at(item.imageIndex));
            break;
        case DrawItem::Kind::Text:
            paintText(item, painter, fonts);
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
