#pragma once

#include "drawitem.h"

#include <QHash>
#include <QList>
#include <iterator>

namespace report {

// The items of one page, stored compactly. A long report keeps hundreds of thousands of items, and the
// items of a page share a few element names and styles: each item keeps its rectangle and indexes into
// the page's tables. Reading gives DrawItem values; writing goes through append() and replace().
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
    DrawItem::Kind kindAt(qsizetype index) const { return m_items.at(index).kind; }
    QRectF rectAt(qsizetype index) const { return m_items.at(index).rectMm; }
    void setRectAt(qsizetype index, const QRectF &rectMm) { m_items[index].rectMm = rectMm; }

private:
    struct Style
    {
        FontSpec font;
        Qt::Alignment alignment;
        QColor color;
        std::optional<QColor> fill;
        double penWidthMm = 0;
        int imageIndex = -1; // here rather than per item: images are few, items many
        friend bool operator==(const Style &, const Style &) = default;
    };
    struct Stored // 48 bytes
    {
        QRectF rectMm;
        qint32 text = -1; // into m_texts; -1 for no lines
        qint32 element = 0;
        qint32 style = 0;
        DrawItem::Kind kind = DrawItem::Kind::Text;
    };

    Stored store(const DrawItem &item, qint32 textSlot);
    qint32 elementIndex(const QString &element);
    qint32 styleIndex(const Style &style);

    QList<Stored> m_items;
    QList<QStringList> m_texts;
    QStringList m_elements;
    QList<Style> m_styles;
    QHash<QString, qint32> m_elementIndex; // only until squeeze(): pages keep no hash each
    bool m_squeezed = false;
};

} // namespace report
