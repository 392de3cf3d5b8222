#include "drawitemlist.h"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace report {

namespace {

// Slots of the table that finds a span seen lately: a page's columns and the rows around the one being
// placed fit in it many times over (in a table of a few hundred slots two columns of a page often
// shared one and pushed each other out on every row, each time a span more).
constexpr int kRecentSpanBits = 12;
constexpr qsizetype kRecentSpans = qsizetype(1) << kRecentSpanBits;
constexpr qsizetype kRecentElements = 64;
// A page's texts that come again (a lot, a side, a destination, a remark) come again within a few
// rows: a slot per recent text is enough, and a text that lost its slot is only kept twice.
constexpr int kRecentTextBits = 9;
constexpr qsizetype kRecentTexts = qsizetype(1) << kRecentTextBits;
// Looks a page takes over from the page before at most.
constexpr qsizetype kContinuedLooks = 512;

// FNV-1a over the lines' characters: the texts of a cell are short, and unlike qHash() the result does
// not change from run to run, so neither does which texts a page shares.
quint64 linesHash(const QStringList &lines)
{
    quint64 hash = 0xCBF29CE484222325ull;
    for (const QString &line : lines) {
        for (const QChar c : line)
            hash = (hash ^ c.unicode()) * 0x100000001B3ull;
        hash = (hash ^ 0x10000u) * 0x100000001B3ull; // where a line ends
    }
    return hash;
}

bool sameBits(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

} // namespace

DrawItemList::DrawItemList(std::initializer_list<DrawItem> items)
{
    reserve(qsizetype(items.size()));
    for (const DrawItem &item : items)
        append(item);
}

void DrawItemList::reserve(qsizetype count)
{
    if (m_wide)
        m_wideItems.reserve(count);
    else
        m_items.reserve(count);
}

void DrawItemList::put(qsizetype index, const Stored &stored)
{
    if (!m_wide && (quint32(stored.across) > 0xFFFF || quint32(stored.down) > 0xFFFF ||
                    quint32(stored.look) > 0xFFFF || stored.text >= kNoText))
        widen();
    if (m_wide) {
        if (index == m_wideItems.size())
            m_wideItems.append(stored);
        else
            m_wideItems[index] = stored;
        return;
    }
    const Packed packed{quint16(stored.across), quint16(stored.down), quint16(stored.look),
                        stored.text < 0 ? kNoText : quint16(stored.text)};
    if (index == m_items.size())
        m_items.append(packed);
    else
        m_items[index] = packed;
}

void DrawItemList::widen()
{
    m_wideItems.reserve(qMax(m_items.capacity(), m_items.size() + 1));
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_wideItems.append(storedAt(i));
    m_items = {};
    m_wide = true;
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
    qint32 &slot = m_recentSpans[qsizetype((mixed * 0xC2B2AE3D27D4EB4Full) >> (64 - kRecentSpanBits))];
    if (slot >= 0) {
        const Span &seen = m_spans.at(slot);
        if (sameBits(seen.startMm, startMm) && sameBits(seen.lengthMm, lengthMm))
            return slot;
    }
    m_spans.append({startMm, lengthMm});
    slot = index;
    return index;
}

bool DrawItemList::sameLines(const Text &text, const QStringList &lines) const
{
    if (text.lineCount() != lines.size())
        return false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (lineOf(text, n) != lines.at(n))
            return false;
    }
    return true;
}

qint32 DrawItemList::textIndex(const QStringList &lines)
{
    if (lines.isEmpty())
        return -1;
    qint32 *slot = nullptr;
    if (!m_squeezed) {
        // a finished page changes seldom (its page number): its texts are not looked up
        if (m_recentTexts.isEmpty())
            m_recentTexts.fill(-1, kRecentTexts);
        slot =
            &m_recentTexts[qsizetype((linesHash(lines) * 0x9E3779B97F4A7C15ull) >> (64 - kRecentTextBits))];
        if (*slot >= 0 && sameLines(m_texts.at(*slot), lines))
            return *slot;
    }
    Text text;
    if (lines.size() == 1) {
        text.start = qint32(textLength());
        text.size = qint32(lines.first().size());
        appendText(lines.first());
    } else {
        text.start = qint32(m_lineStarts.size());
        text.size = -qint32(lines.size());
        for (const QString &line : lines) {
            m_lineStarts.append(qint32(textLength()));
            appendText(line);
        }
        m_lineStarts.append(qint32(textLength()));
    }
    const auto index = qint32(m_texts.size());
    m_texts.append(text);
    if (slot)
        *slot = index;
    return index;
}

void DrawItemList::appendText(const QString &line)
{
    if (!m_wideText) {
        const bool latin1 =
            std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x100; });
        if (latin1) {
            const qsizetype at = m_latin1.size();
            m_latin1.resize(at + line.size());
            char *out = m_latin1.data() + at;
            for (const QChar c : line)
                *out++ = char(c.unicode());
            return;
        }
        // the first character beyond Latin-1: the page's text goes on in UTF-16, where it stood
        m_text.reserve(m_latin1.size() + line.size());
        m_text.append(QLatin1StringView(m_latin1));
        m_latin1 = QByteArray();
        m_wideText = true;
    }
    m_text.append(line);
}

DrawItemList::Stored DrawItemList::store(const DrawItem &item, const QRectF &rectMm)
{
    Stored stored;
    stored.across = spanIndex(rectMm.x(), rectMm.width());
    stored.down = spanIndex(rectMm.y(), rectMm.height());
    stored.look = lookIndex(elementIndex(item.element), styleIndex(item));
    stored.text = textIndex(item.lines);
    return stored;
}

qint32 DrawItemList::lookIndex(qint32 element, qint32 style)
{
    static_assert(sizeof(Packed) == 8, "an item of a long report costs 8 bytes");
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
        indexTables();
        m_squeezed = false;
    }
    put(size(), store(item, rectMm));
}

void DrawItemList::indexTables()
{
    m_elementIndex.clear();
    m_lookIndex.clear();
    for (qint32 i = 0; i < m_elements.size(); ++i)
        m_elementIndex.insert(m_elements.at(i), i);
    for (qint32 i = 0; i < m_looks.size(); ++i)
        m_lookIndex.insert((quint64(quint32(m_looks.at(i).element)) << 32) | quint32(m_looks.at(i).style), i);
}

void DrawItemList::continueFrom(const DrawItemList &previous)
{
    // a report whose pages keep bringing new looks would pile them up page after page: past a few
    // hundred a page starts its own tables
    if (!isEmpty() || !m_looks.isEmpty() || previous.m_looks.size() > kContinuedLooks)
        return;
    m_elements = previous.m_elements;
    m_styles = previous.m_styles;
    m_looks = previous.m_looks;
    m_continued = true;
    indexTables();
}

void DrawItemList::dropUnusedLooks()
{
    // what this page took over and never printed: gone, so that tables never grow from page to page
    QList<qint32> lookMap(m_looks.size(), -1);
    for (qsizetype i = 0; i < size(); ++i)
        lookMap[storedAt(i).look] = 0;
    QList<qint32> elementMap(m_elements.size(), -1);
    QList<qint32> styleMap(m_styles.size(), -1);
    qint32 looks = 0;
    for (qsizetype i = 0; i < m_looks.size(); ++i) {
        if (lookMap.at(i) < 0)
            continue;
        lookMap[i] = looks++;
        elementMap[m_looks.at(i).element] = 0;
        styleMap[m_looks.at(i).style] = 0;
    }
    if (looks == m_looks.size())
        return;
    const auto keep = [](auto &table, QList<qint32> &map) {
        std::remove_cvref_t<decltype(table)> kept;
        for (qsizetype i = 0; i < table.size(); ++i) {
            if (map.at(i) >= 0) {
                map[i] = qint32(kept.size());
                kept.append(table.at(i));
            }
        }
        table = kept;
    };
    keep(m_elements, elementMap);
    keep(m_styles, styleMap);
    QList<Look> kept;
    kept.reserve(looks);
    for (qsizetype i = 0; i < m_looks.size(); ++i) {
        if (lookMap.at(i) >= 0)
            kept.append({elementMap.at(m_looks.at(i).element), styleMap.at(m_looks.at(i).style)});
    }
    m_looks = kept;
    for (qsizetype i = 0; i < size(); ++i) {
        Stored stored = storedAt(i);
        stored.look = lookMap.at(stored.look);
        put(i, stored);
    }
}

void DrawItemList::replace(qsizetype index, const DrawItem &item)
{
    if (m_squeezed) {
        // a finished page stays as tight as it was: growing would reserve room for items never coming
        qsizetype chars = 0;
        for (const QString &line : item.lines)
            chars += line.size();
        if (m_wideText)
            m_text.reserve(m_text.size() + chars);
        else
            m_latin1.reserve(m_latin1.size() + chars);
        if (item.lines.size() > 1)
            m_lineStarts.reserve(m_lineStarts.size() + item.lines.size() + 1);
        m_spans.reserve(m_spans.size() + 2);
        m_texts.reserve(m_texts.size() + 1);
    }
    // the old text stays where it was (other items may print it too): a page changes after it closed
    // only for its number
    put(index, store(item, item.rectMm));
}

QRectF DrawItemList::rectAt(qsizetype index) const
{
    return rectOf(storedAt(index));
}

void DrawItemList::setRectAt(qsizetype index, const QRectF &rectMm)
{
    Stored stored = storedAt(index);
    stored.across = spanIndex(rectMm.x(), rectMm.width());
    stored.down = spanIndex(rectMm.y(), rectMm.height());
    put(index, stored);
}

void DrawItemList::squeeze()
{
    m_items.squeeze();
    m_wideItems.squeeze();
    m_spans.squeeze();
    m_latin1.squeeze();
    m_text.squeeze();
    m_lineStarts.squeeze();
    m_texts.squeeze();
    // a page that added to the tables it took over has its own copy of them
    if (m_continued && m_looks.isDetached())
        dropUnusedLooks();
    // tables still shared with the page before stay as they are: squeezing would copy them
    if (m_elements.isDetached())
        m_elements.squeeze();
    if (m_styles.isDetached())
        m_styles.squeeze();
    if (m_looks.isDetached())
        m_looks.squeeze();
    m_elementIndex = {};
    m_lookIndex = {};
    m_recentSpans = {};
    m_recentElements = {};
    m_recentTexts = {};
    m_squeezed = true;
}

DrawItem DrawItemList::at(qsizetype index) const
{
    const Stored stored = storedAt(index);
    const Look &look = m_looks.at(stored.look);
    const Style &style = m_styles.at(look.style);
    DrawItem item;
    item.kind = style.kind;
    item.element = m_elements.at(look.element);
    item.rectMm = rectOf(stored);
    if (stored.text >= 0) {
        const Text &text = m_texts.at(stored.text);
        const qsizetype lineCount = text.lineCount();
        item.lines.reserve(lineCount);
        for (qsizetype n = 0; n < lineCount; ++n)
            item.lines.append(lineOf(text, n).toString());
    }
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
