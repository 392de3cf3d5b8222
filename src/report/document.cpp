#include "document.h"

#include "logging.h"
#include "textmeasurer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <deque>
#include <type_traits>

namespace report {

namespace {

// Everything is drawn in the measuring units (1/10 pt), so that a page needs one transform and text
// shows exactly the runs the layout measured.
constexpr double kScale = TextMeasurer::unitsPerMm;

QRectF toUnits(const QRectF &mm)
{
    return QRectF(mm.left() * kScale, mm.top() * kScale, mm.width() * kScale, mm.height() * kScale);
}

QPen makePen(const DrawItemList::View &item)
{
    if (item.penWidthMm() <= 0)
        return Qt::NoPen;
    QPen pen(item.color());
    pen.setWidthF(item.penWidthMm() * kScale);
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

    // `spec` is an item's, which stays put while the page is painted: neighbours asking with the same
    // one skip the search.
    const Entry &operator[](const FontSpec &spec)
    {
        if (&spec == m_lastSpec)
            return *m_last;
        m_lastSpec = &spec;
        for (const Entry &e : m_entries) {
            if (e.spec == spec)
                return *(m_last = &e);
        }
        const QFont font = TextMeasurer::instance().referenceFont(spec);
        m_entries.push_back({spec, font, QFontMetricsF(font)});
        return *(m_last = &m_entries.back());
    }

private:
    std::deque<Entry> m_entries;
    const FontSpec *m_lastSpec = nullptr;
    const Entry *m_last = nullptr;
};

// What one painting keeps between items: the fonts, the pen of the last box (boxes in a row share
// it) and the font the painter was last checked to hold.
struct PaintState
{
    FontCache fonts;
    const FontCache::Entry *fontChecked = nullptr;
    const QBrush noBrush{Qt::NoBrush};
    QPen pen;
    QColor penColor;
    double penWidthMm = -1;
    QString line; // a Latin-1 line widened for drawing: one buffer for every line

    const QPen &penFor(const DrawItemList::View &item)
    {
        if (item.penWidthMm() != penWidthMm || item.color() != penColor) {
            pen = makePen(item);
            penColor = item.color();
            penWidthMm = item.penWidthMm();
        }
        return pen;
    }
};

// A line as a string without copying it: read where the page keeps it when that is UTF-16, widened
// into `buffer` (which keeps its room from one line to the next) when it is Latin-1.
QString lineString(QAnyStringView line, QString &buffer)
{
    return line.visit([&buffer](auto text) {
        using View = decltype(text);
        if constexpr (std::is_same_v<View, QStringView>) {
            return QString::fromRawData(text.data(), text.size());
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            buffer.resize(text.size());
            QChar *out = buffer.data();
            for (const char c : text)
                *out++ = QLatin1Char(c);
            return buffer;
        } else {
            return text.toString();
        }
    });
}

void paintText(const DrawItemList::View &item, QPainter &painter, PaintState &state)
{
    const QRectF box = toUnits(item.rectMm());
    if (item.fill())
        painter.fillRect(box, *item.fill());
    const qsizetype lineCount = item.lineCount();
    if (lineCount == 0)
        return;
    const FontCache::Entry &entry = state.fonts[item.font()];
    const QFontMetricsF &metrics = entry.metrics;
    const double textHeight = metrics.lineSpacing() * lineCount;
    const Qt::Alignment alignment = item.alignment();

    double y = box.top();
    if (alignment & Qt::AlignBottom)
        y = box.bottom() - textHeight;
    else if (alignment & Qt::AlignVCenter)
        y = box.top() + (box.height() - textHeight) / 2;

    // only text sets the painter's font: once checked for an entry, it holds until another entry
    if (state.fontChecked != &entry) {
        if (painter.font() != entry.font)
            painter.setFont(entry.font);
        state.fontChecked = &entry;
    }
    if (painter.pen().color() != item.color() || painter.pen().style() != Qt::SolidLine)
        painter.setPen(item.color());
    for (qsizetype n = 0; n < lineCount; ++n) {
        const QString line = lineString(item.line(n), state.line);
        double x = box.left();
        if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
            const double advance = TextMeasurer::instance().advanceUnits(item.font(), metrics, line);
            x = (alignment & Qt::AlignRight) ? box.right() - advance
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
    PaintState state;
    const DrawItemList &items = page.items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const DrawItemList::View item = items.view(i);
        switch (item.kind()) {
        case DrawItem::Kind::Rect:
            painter.setPen(state.penFor(item));
            // one brush object for every unfilled box: the painter sees no change between them
            painter.setBrush(item.fill() ? QBrush(*item.fill()) : state.noBrush);
            painter.drawRect(toUnits(item.rectMm()));
            break;
        case DrawItem::Kind::Line: {
            const QRectF rectMm = item.rectMm();
            painter.setPen(state.penFor(item));
            painter.drawLine(rectMm.topLeft() * kScale, rectMm.bottomRight() * kScale);
            break;
        }
        case DrawItem::Kind::Image:
            if (item.imageIndex() >= 0 && item.imageIndex() < doc.images.size())
                painter.drawImage(toUnits(item.rectMm()), doc.images.at(item.imageIndex()));
            break;
        case DrawItem::Kind::Text:
            paintText(item, painter, state);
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
