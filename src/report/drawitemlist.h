#pragma once

#include "drawitem.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QStringView>
#include <iterator>

namespace report {

// The items of one page, stored compactly. A long report keeps hundreds of thousands of items, and the
// items of a page share a few element names, styles, columns, rows and texts: each item keeps indexes
// into the page's tables, and its lines live in the page's one text. Reading gives DrawItem values (or
// views, for painting); writing goes through append() and replace().
class DrawItemList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = DrawItem;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = DrawItem;

        const_iterator() = default;
        const_iterator(const DrawItemList *list, qsizetype index) : m_list(list), m_index(index) {}
        DrawItem operator*() const { return m_list->at(m_index); }
        DrawItem operator[](qsizetype n) const { return m_list->at(m_index + n); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) { return {m_list, m_index++}; }
        const_iterator &operator--()
        {
            --m_index;
            return *this;
        }
        const_iterator operator--(int) { return {m_list, m_index--}; }
        const_iterator &operator+=(qsizetype n)
        {
            m_index += n;
            return *this;
        }
        const_iterator &operator-=(qsizetype n)
        {
            m_index -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, qsizetype n) { return it += n; }
        friend const_iterator operator+(qsizetype n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, qsizetype n) { return it -= n; }
        friend qsizetype operator-(const const_iterator &a, const const_iterator &b)
        {
            return a.m_index - b.m_index;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a.m_index == b.m_index;
        }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b)
        {
            return a.m_index <=> b.m_index;
        }

    private:
        const DrawItemList *m_list = nullptr;
        qsizetype m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = DrawItem;
    using size_type = qsizetype;

    DrawItemList() = default;
    DrawItemList(std::initializer_list<DrawItem> items);

    void append(const DrawItem &item);
    // Appends `item` moved by `offsetMm` (a band's items placed on the page).
    void append(const DrawItem &item, QPointF offsetMm);
    // Changes item `index` (0-based) as a whole.
    void replace(qsizetype index, const DrawItem &item);
    void reserve(qsizetype count);
    // Gives back what growing reserved; the page takes no more items after it (appending still works).
    void squeeze();
    void clear() { *this = DrawItemList(); }
    // Starts an empty page with the element names and styles of `previous`, the page before it: pages
    // of one report print the same ones, and the tables stay shared until this page adds its own.
    void continueFrom(const DrawItemList &previous);

    qsizetype size() const { return m_wide ? m_wideItems.size() : m_items.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    DrawItem at(qsizetype index) const;
    DrawItem operator[](qsizetype index) const { return at(index); }
    DrawItem first() const { return at(0); }
    DrawItem last() const { return at(size() - 1); }
    QList<DrawItem> toList() const;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // Cheap reads and writes of one item's kind and rectangle, for the page layout.
    DrawItem::Kind kindAt(qsizetype index) const { return styleOf(storedAt(index)).kind; }
    QRectF rectAt(qsizetype index) const;
    void setRectAt(qsizetype index, const QRectF &rectMm);

private:
    struct Style
    {
        FontSpec font;
        Qt::Alignment alignment;
        QColor color;
        std::optional<QColor> fill;
        double penWidthMm = 0;
        int imageIndex = -1; // here rather than per item: images are few, items many
        DrawItem::Kind kind = DrawItem::Kind::Text;
    };
    // A position and a length on one axis, in millimetres. The items of a page share few of them (the
    // cells of a column share left and width, the cells of a row top and height), so items keep indexes
    // into the page's table. Compared bit for bit: an item reads back exactly what was written.
    struct Span
    {
        double startMm = 0;
        double lengthMm = 0;
    };
    // An element's items mostly share one style: items keep the pair's index.
    struct Look
    {
        qint32 element = 0;
        qint32 style = 0;
    };
    // An item: indexes into the page's tables.
    struct Stored
    {
        qint32 across = 0; // into m_spans: left and width
        qint32 down = 0;   // into m_spans: top and height
        qint32 look = 0;   // into m_looks
        qint32 text = -1;  // into m_texts; -1: no lines
    };
    static constexpr quint16 kNoText = 0xFFFF;
    // The same in 8 bytes, as a page keeps its items while every index fits in 16 bits (a page holds
    // a few hundred distinct texts and spans); a page that outgrows them keeps Stored items instead.
    struct Packed
    {
        quint16 across = 0;
        quint16 down = 0;
        quint16 look = 0;
        quint16 text = kNoText;
    };
    // The lines of one or more items (the cells of a page repeat a lot: a lot number, a side, a
    // destination, a remark). One line: where it starts in the page's text, and `size` its length. Several
    // lines: where their starts are in m_lineStarts (the end of the last one after them), and `size`
    // minus their count.
    struct Text
    {
        qint32 start = 0;
        qint32 size = 0;

        qsizetype lineCount() const { return size >= 0 ? 1 : -size; }
    };

public:
    // One item as painting reads it, without copying its texts: valid while the list is unchanged.
    class View
    {
    public:
        DrawItem::Kind kind() const { return m_style->kind; }
        QRectF rectMm() const { return m_list->rectOf(m_stored); }
        const FontSpec &font() const { return m_style->font; }
        Qt::Alignment alignment() const { return m_style->alignment; }
        const QColor &color() const { return m_style->color; }
        const std::optional<QColor> &fill() const { return m_style->fill; }
        double penWidthMm() const { return m_style->penWidthMm; }
        int imageIndex() const { return m_style->imageIndex; }
        qsizetype lineCount() const { return m_text ? m_text->lineCount() : 0; }
        // Latin-1 or UTF-16, as the page keeps its texts (see m_latin1).
        QAnyStringView line(qsizetype n) const { return m_list->lineOf(*m_text, n); }

    private:
        friend class DrawItemList;
        View(const DrawItemList *list, const Stored &stored, const Style *style, const Text *text)
            : m_list(list), m_stored(stored), m_style(style), m_text(text)
        {}
        const DrawItemList *m_list;
        Stored m_stored;
        const Style *m_style;
        const Text *m_text; // none: no lines
    };
    View view(qsizetype index) const
    {
        const Stored stored = storedAt(index);
        return View(this, stored, &styleOf(stored), stored.text < 0 ? nullptr : &m_texts.at(stored.text));
    }

private:
    void appendAt(const DrawItem &item, const QRectF &rectMm);
    Stored store(const DrawItem &item, const QRectF &rectMm);
    qint32 elementIndex(const QString &element);
    qint32 styleIndex(const DrawItem &item);
    qint32 lookIndex(qint32 element, qint32 style);
    qint32 spanIndex(double startMm, double lengthMm);
    qint32 textIndex(const QStringList &lines);
    void indexTables();
    void dropUnusedLooks();
    bool sameLines(const Text &text, const QStringList &lines) const;
    Stored storedAt(qsizetype index) const
    {
        if (m_wide)
            return m_wideItems.at(index);
        const Packed &packed = m_items.at(index);
        return {packed.across, packed.down, packed.look, packed.text == kNoText ? -1 : qint32(packed.text)};
    }
    void put(qsizetype index, const Stored &stored); // index == size(): appends
    void widen();
    QRectF rectOf(const Stored &stored) const
    {
        const Span &across = m_spans.at(stored.across);
        const Span &down = m_spans.at(stored.down);
        return QRectF(across.startMm, down.startMm, across.lengthMm, down.lengthMm);
    }
    const Style &styleOf(const Stored &stored) const { return m_styles.at(m_looks.at(stored.look).style); }
    QAnyStringView lineOf(const Text &text, qsizetype n) const
    {
        qsizetype start = text.start;
        qsizetype size = text.size;
        if (size < 0) {
            start = m_lineStarts.at(text.start + n);
            size = m_lineStarts.at(text.start + n + 1) - start;
        }
        if (m_wideText)
            return QStringView(m_text).mid(start, size);
        return QLatin1StringView(m_latin1.constData() + start, size);
    }
    qsizetype textLength() const { return m_wideText ? m_text.size() : m_latin1.size(); }
    void appendText(const QString &line);

    QList<Packed> m_items;
    QList<Stored> m_wideItems; // every item, once one index did not fit in Packed
    bool m_wide = false;
    QList<Span> m_spans;
    // The texts of the page, one after the other: a page holds thousands of short texts, and one string
    // costs far less than a list of strings each. Items that print the same lines share one Text.
    // Latin-1, a byte a character, while every character on the page is one (the plant's texts are
    // Portuguese); UTF-16 from the first that is not on.
    QByteArray m_latin1;
    QString m_text;
    bool m_wideText = false;
    QList<qint32> m_lineStarts; // of texts with several lines only
    QList<Text> m_texts;

    QStringList m_elements;
    QList<Style> m_styles;
    QList<Look> m_looks;
    // Only until squeeze(), so that finished pages keep no lookup tables each.
    QHash<QString, qint32> m_elementIndex;
    QHash<quint64, qint32> m_lookIndex;
    QList<qint32> m_recentSpans;    // a span's slot by hash: the last span seen there
    QList<qint32> m_recentElements; // the same for element names, by where their text is kept
    QList<qint32> m_recentTexts;    // the same for texts, by their hash
    bool m_squeezed = false;
    bool m_continued = false; // the tables started as the page before's (continueFrom())
};

} // namespace report
