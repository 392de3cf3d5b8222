#include "drawitemlist.h"

namespace report {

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
    const auto it = m_elementIndex.constFind(element);
    if (it != m_elementIndex.constEnd())
        return *it;
    const auto index = qint32(m_elements.size());
    m_elements.append(element);
    m_elementIndex.insert(element, index);
    return index;
}

qint32 DrawItemList::styleIndex(const Style &style)
{
    // a page holds a handful of styles, and neighbouring items mostly share one: search from the end
    for (qsizetype i = m_styles.size() - 1; i >= 0; --i) {
        if (m_styles.at(i) == style)
            return qint32(i);
    }
    m_styles.append(style);
    return qint32(m_styles.size() - 1);
}

DrawItemList::Stored DrawItemList::store(const DrawItem &item, qint32 textSlot)
{
    Stored stored;
    stored.rectMm = item.rectMm;
    stored.kind = item.kind;
    stored.element = elementIndex(item.element);
    stored.style =
        styleIndex({item.font, item.alignment, item.color, item.fill, item.penWidthMm, item.imageIndex});
    if (!item.lines.isEmpty()) {
        if (textSlot >= 0) {
            m_texts[textSlot] = item.lines;
        } else {
            textSlot = qint32(m_texts.size());
            m_texts.append(item.lines);
        }
        stored.text = textSlot;
    } else if (textSlot >= 0) {
        m_texts[textSlot] = QStringList();
    }
    return stored;
}

void DrawItemList::append(const DrawItem &item)
{
    if (m_squeezed) {
        for (qint32 i = 0; i < m_elements.size(); ++i)
            m_elementIndex.insert(m_elements.at(i), i);
        m_squeezed = false;
    }
    m_items.append(store(item, -1));
}

void DrawItemList::replace(qsizetype index, const DrawItem &item)
{
    const qint32 slot = m_items.at(index).text;
    m_items[index] = store(item, slot);
}

void DrawItemList::squeeze()
{
    m_items.squeeze();
    m_texts.squeeze();
    m_elementIndex = {};
    m_squeezed = true;
}

DrawItem DrawItemList::at(qsizetype index) const
{
    const Stored &stored = m_items.at(index);
    const Style &style = m_styles.at(stored.style);
    DrawItem item;
    item.kind = stored.kind;
    item.element = m_elements.at(stored.element);
    item.rectMm = stored.rectMm;
    if (stored.text >= 0)
        item.lines = m_texts.at(stored.text);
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
