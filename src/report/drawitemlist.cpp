#include "drawitemlist.h"

#include <bit>

namespace report {

namespace {

// Slots of the table that finds a span seen lately: a page's columns and the rows around the one being
// placed fit in it many times over.
constexpr qsizetype kRecentSpans = 256;
constexpr qsizetype kRecentElements = 64;

bool sameBits(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

} // namespace

DrawItemList::DrawItemList(std::initializer_list<DrawItem> items)
{
    m_items.reserve(qsizetype(items.size()));
    for (const DrawItem &item : items)
        append(item);
}

qint32 DrawItemList::elementIndex(const QString &element)
{
    if (m_squeezed) {
        // a finished page changes seldom (its page number): search rather than keep an index
        const qsizetype at = m_elements.indexOf(element);
        if (at >= 0)
            return qint32(at);
        m_elements.append(element);
        return qint32(m_elements.size() - 1);
    }
    // An element's items share its name's text: where that text is kept finds the name without
    // hashing it. The names are compared all the same, so a slot reused by another name only misses.
    if (m_recentElements.isEmpty())
        m_recentElements.fill(-1, kRecentElements);
    const auto address = quintptr(element.constData());
    qint32 &slot = m_recentElements[qsizetype(((address >> 4) * 0x9E3779B97F4A7C15ull) >> 58)];
    if (slot >= 0 && m_elements.at(slot) == element)
        return slot;
    const auto it = m_elementIndex.constFind(element);
    if (it != m_elementIndex.constEnd())
        return slot = *it;
    const auto index = qint32(m_elements.size());
    m_elements.append(element);
    m_elementIndex.insert(element, index);
    return slot = index;
}

qint32 DrawItemList::styleIndex(const DrawItem &item)
{
    // a page holds a handful of styles, and neighbouring items mostly share one: search from the end,
    // the fields that differ most often first
    for (qsizetype i = m_styles.size() - 1; i >= 0; --i) {
        const Style &style = m_styles.at(i);
        if (style.kind == item.kind && style.alignment == item.alignment &&
            style.penWidthMm == item.penWidthMm && style.imageIndex == item.imageIndex &&
            style.color == item.color && style.fill == item.fill && style.font == item.font)
            return qint32(i);
    }
    m_styles.append(
        {item.font, item.alignment, item.color, item.fill, item.penWidthMm, item.imageIndex, item.kind});
    return qint32(m_styles.size() - 1);
}

qint32 DrawItemList::spanIndex(double startMm, double lengthMm)
{
    const auto index = qint32(m_spans.size());
    if (m_squeezed) {
        // a finished page changes seldom: a new span costs less than finding an old one
        m_spans.append({startMm, lengthMm});
        return index;
    }
    if (m_recentSpans.isEmpty())
        m_recentSpans.fill(-1, kRecentSpans);
    const quint64 mixed =
        (std::bit_cast<quint64>(startMm) * 0x9E3779B97F4A7C15ull) ^ std::bit_cast<quint64>(lengthMm);
    qint32 &slot = m_recentSpans[qsizetype((mixed * 0xC2B2AE3D27D4EB4Full) >> 56)];
    if (slot >= 0) {
        const Span &seen = m_spans.at(slot);
        if (sameBits(seen.startMm, startMm) && sameBits(seen.lengthMm, lengthMm))
            return slot;
    }
    m_spans.append({startMm, lengthMm});
    slot = index;
    return index;
}

void DrawItemList::store(Stored &stored, const DrawItem &item, const QRectF &rectMm)
{
    stored.across = spanIndex(rectMm.x(), rectMm.width());
    stored.down = spanIndex(rectMm.y(), rectMm.height());
    stored.look = lookIndex(elementIndex(item.element), styleIndex(item));
    if (item.lines.isEmpty()) {
        stored.text = -1;
        stored.textSize = 0;
    } else if (item.lines.size() == 1) {
        stored.text = qint32(m_text.size());
        stored.textSize = qint32(item.lines.first().size());
        m_text.append(item.lines.first());
    } else {
        stored.text = qint32(m_lineStarts.size());
        stored.textSize = -qint32(item.lines.size());
        for (const QString &line : item.lines) {
            m_lineStarts.append(qint32(m_text.size()));
            m_text.append(line);
        }
        m_lineStarts.append(qint32(m_text.size()));
    }
}

qint32 DrawItemList::lookIndex(qint32 element, qint32 style)
{
    static_assert(sizeof(Stored) == 20, "an item of a long report costs 20 bytes");
    const quint64 key = (quint64(quint32(element)) << 32) | quint32(style);
    if (m_squeezed) {
        for (qsizetype i = m_looks.size() - 1; i >= 0; --i) {
            if (m_looks.at(i).element == element && m_looks.at(i).style == style)
                return qint32(i);
        }
        m_looks.append({element, style});
        return qint32(m_looks.size() - 1);
    }
    const auto it = m_lookIndex.constFind(key);
    if (it != m_lookIndex.constEnd())
        return *it;
    const auto index = qint32(m_looks.size());
    m_looks.append({element, style});
    m_lookIndex.insert(key, index);
    return index;
}

void DrawItemList::append(const DrawItem &item)
{
    appendAt(item, item.rectMm);
}

void DrawItemList::append(const DrawItem &item, QPointF offsetMm)
{
    appendAt(item, item.rectMm.translated(offsetMm));
}

void DrawItemList::appendAt(const DrawItem &item, const QRectF &rectMm)
{
    if (m_squeezed) {
        for (qint32 i = 0; i < m_elements.size(); ++i)
            m_elementIndex.insert(m_elements.at(i), i);
        for (qint32 i = 0; i < m_looks.size(); ++i)
            m_lookIndex.insert((quint64(quint32(m_looks.at(i).element)) << 32) | quint32(m_looks.at(i).style),
                               i);
        m_squeezed = false;
    }
    Stored stored;
    store(stored, item, rectMm);
    m_items.append(stored);
}

void DrawItemList::replace(qsizetype index, const DrawItem &item)
{
    if (m_squeezed) {
        // a finished page stays as tight as it was: growing would reserve room for items never coming
        qsizetype chars = 0;
        for (const QString &line : item.lines)
            chars += line.size();
        m_text.reserve(m_text.size() + chars);
        if (item.lines.size() > 1)
            m_lineStarts.reserve(m_lineStarts.size() + item.lines.size() + 1);
        m_spans.reserve(m_spans.size() + 2);
    }
    // the old text stays where it was, unread: a page changes after it closed only for its number
    store(m_items[index], item, item.rectMm);
}

QRectF DrawItemList::rectAt(qsizetype index) const
{
    return rectOf(m_items.at(index));
}

void DrawItemList::setRectAt(qsizetype index, const QRectF &rectMm)
{
    Stored &stored = m_items[index];
    stored.across = spanIndex(rectMm.x(), rectMm.width());
    stored.down = spanIndex(rectMm.y(), rectMm.height());
}

void DrawItemList::squeeze()
{
    m_items.squeeze();
    m_spans.squeeze();
    m_text.squeeze();
    m_lineStarts.squeeze();
    m_elements.squeeze();
    m_styles.squeeze();
    m_looks.squeeze();
    m_elementIndex = {};
    m_lookIndex = {};
    m_recentSpans = {};
    m_recentElements = {};
    m_squeezed = true;
}

DrawItem DrawItemList::at(qsizetype index) const
{
    const Stored &stored = m_items.at(index);
    const Look &look = m_looks.at(stored.look);
    const Style &style = m_styles.at(look.style);
    DrawItem item;
    item.kind = style.kind;
    item.element = m_elements.at(look.element);
    item.rectMm = rectOf(stored);
    const qsizetype lineCount = stored.lineCount();
    item.lines.reserve(lineCount);
    for (qsizetype n = 0; n < lineCount; ++n)
        item.lines.append(lineOf(stored, n).toString());
    item.font = style.font;
    item.alignment = style.alignment;
    item.color = style.color;
    item.fill = style.fill;
    item.penWidthMm = style.penWidthMm;
    item.imageIndex = style.imageIndex;
    return item;
}

QList<DrawItem> DrawItemList::toList() const
{
    QList<DrawItem> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}

} // namespace report
