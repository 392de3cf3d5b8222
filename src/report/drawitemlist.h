#pragma once

#include "drawitem.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QStringView>
#include <iterator>

namespace report {

// The items of one page, stored compactly. A long report keeps hundreds of thousands of items, and the
// items of a page share a few element names, styles, columns and rows: each item keeps indexes into the
// page's tables, and its lines live in the page's one text. Reading gives DrawItem values (or views, for
// painting); writing goes through append() and replace().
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
    void reserve(qsizetype count) { m_items.reserve(count); }
    // Gives back what growing reserved; the page takes no more items after it (appending still works).
    void squeeze();
    void clear() { *this = DrawItemList(); }

    qsizetype size() const { return m_items.size(); }
    qsizetype count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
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
    DrawItem::Kind kindAt(qsizetype index) const { return styleOf(m_items.at(index)).kind; }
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
    struct Stored // 20 bytes
    {
        qint32 across = 0; // into m_spans: left and width
        qint32 down = 0;   // into m_spans: top and height
        qint32 look = 0;   // into m_looks
        // One line (most items): where it starts in m_text, and `textSize` its length. Several lines:
        // where their starts are in m_lineStarts (the end of the last one after them), and `textSize`
        // minus their count. No lines: -1.
        qint32 text = -1;
        qint32 textSize = 0;

        qsizetype lineCount() const { return text < 0 ? 0 : textSize >= 0 ? 1 : -textSize; }
    };

public:
    // One item as painting reads it, without copying its texts: valid while the list is unchanged.
    class View
    {
    public:
        DrawItem::Kind kind() const { return m_style->kind; }
        QRectF rectMm() const { return m_list->rectOf(*m_stored); }
        const FontSpec &font() const { return m_style->font; }
        Qt::Alignment alignment() const { return m_style->alignment; }
        const QColor &color() const { return m_style->color; }
        const std::optional<QColor> &fill() const { return m_style->fill; }
        double penWidthMm() const { return m_style->penWidthMm; }
        int imageIndex() const { return m_style->imageIndex; }
        qsizetype lineCount() const { return m_stored->lineCount(); }
        QStringView line(qsizetype n) const { return m_list->lineOf(*m_stored, n); }

    private:
        friend class DrawItemList;
        View(const DrawItemList *list, const Stored *stored, const Style *style)
            : m_list(list), m_stored(stored), m_style(style)
        {}
        const DrawItemList *m_list;
        const Stored *m_stored;
        const Style *m_style;
    };
    View view(qsizetype index) const
    {
        const Stored &stored = m_items.at(index);
        return View(this, &stored, &styleOf(stored));
    }

private:
    void appendAt(const DrawItem &item, const QRectF &rectMm);
    void store(Stored &stored, const DrawItem &item, const QRectF &rectMm);
    qint32 elementIndex(const QString &element);
    qint32 styleIndex(const DrawItem &item);
    qint32 lookIndex(qint32 element, qint32 style);
    qint32 spanIndex(double startMm, double lengthMm);
    QRectF rectOf(const Stored &stored) const
    {
        const Span &across = m_spans.at(stored.across);
        const Span &down = m_spans.at(stored.down);
        return QRectF(across.startMm, down.startMm, across.lengthMm, down.lengthMm);
    }
    const Style &styleOf(const Stored &stored) const { return m_styles.at(m_looks.at(stored.look).style); }
    QStringView lineOf(const Stored &stored, qsizetype n) const
    {
        if (stored.textSize >= 0)
            return QStringView(m_text).mid(stored.text, stored.textSize);
        const qsizetype start = m_lineStarts.at(stored.text + n);
        return QStringView(m_text).mid(start, m_lineStarts.at(stored.text + n + 1) - start);
    }

    QList<Stored> m_items;
    QList<Span> m_spans;
    // The texts of the page, one after the other: a page holds thousands of short texts, and one string
    // costs far less than a list of strings each.
    QString m_text;
    QList<qint32> m_lineStarts; // of items with several lines only

    QStringList m_elements;
    QList<Style> m_styles;
    QList<Look> m_looks;
    // Only until squeeze(), so that finished pages keep no lookup tables each.
    QHash<QString, qint32> m_elementIndex;
    QHash<quint64, qint32> m_lookIndex;
    QList<qint32> m_recentSpans;    // a span's slot by hash: the last span seen there
    QList<qint32> m_recentElements; // the same for element names, by where their text is kept
    bool m_squeezed = false;
};

} // namespace report
