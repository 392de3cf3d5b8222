/*
 * Turns a document's pages and outline entries into a tree held in one flat vector, linked by
 * positions instead of pointers. setDocument() rebuilds it inside a model reset. Each QModelIndex
 * carries its node's position as internal id, which the lookups read back, so positions must not
 * change between resets.
 */
#include "pageoutlinemodel.h"

namespace report {

PageOutlineModel::PageOutlineModel(QObject *parent) : QAbstractItemModel(parent) {}

void PageOutlineModel::setDocument(const Document &document)
{
    beginResetModel();
    m_nodes.clear();
    m_pageCount = document.pageCount();
    m_nodes.reserve(size_t(m_pageCount) + size_t(document.outline.size()));
    for (int page = 1; page <= m_pageCount; ++page)
        m_nodes.push_back({tr("Página %1").arg(page), page, -1, page - 1, {}});

    // The latest group of each level on the current page: an inner group hangs under it. A group whose
    // outer group began on an earlier page hangs straight under its own page.
    std::vector<int> openByLevel;
    int openPage = 0;
    for (const OutlineEntry &entry : document.outline) {
        // The page number picks the parent node below, so an entry outside the document's pages
        // would index a wrong node.
        if (entry.page < 1 || entry.page > m_pageCount)
            continue;
        if (entry.page != openPage) {
            openByLevel.clear();
            openPage = entry.page;
        }
        const int level = qMax(0, entry.level);
        int parent = entry.page - 1;
        // Takes the nearest open outer level, skipping gaps: after level 0, a level 2 entry finds
        // only slot 0 and hangs under it.
        for (int outer = qMin(level, int(openByLevel.size())) - 1; outer >= 0; --outer) {
            if (openByLevel[size_t(outer)] >= 0) {
                parent = openByLevel[size_t(outer)];
                break;
            }
        }
        const int id = int(m_nodes.size());
        m_nodes.push_back(
            {entry.title, entry.page, parent, int(m_nodes[size_t(parent)].children.size()), {}});
        m_nodes[size_t(parent)].children.push_back(id);
        // Shrinking closes deeper groups and growing marks skipped levels -1: levels 0, 2 leave
        // [a, -1, b], and a following level 1 leaves [a, c].
        openByLevel.resize(size_t(level) + 1, -1);
        openByLevel[size_t(level)] = id;
    }
    endResetModel();
}

QModelIndex PageOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // Pages come first in the vector, so a top-level row is also its node's position.
    if (!parent.isValid())
        return createIndex(row, column, quintptr(row));
    return createIndex(row, column, quintptr(m_nodes[parent.internalId()].children[size_t(row)]));
}

QModelIndex PageOutlineModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int parent = m_nodes[child.internalId()].parent;
    if (parent < 0)
        return {};
    return createIndex(m_nodes[size_t(parent)].row, 0, quintptr(parent));
}

int PageOutlineModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_pageCount;
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(m_nodes[parent.internalId()].children.size());
}

int PageOutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant PageOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Node &node = m_nodes[index.internalId()];
    switch (role) {
    case Qt::DisplayRole:
        return node.title;
    case PageNumberRole:
        return node.page;
    default:
        return {};
    }
}

QModelIndex PageOutlineModel::indexOfPage(int page) const
{
    if (page < 1 || page > m_pageCount)
        return {};
    return createIndex(page - 1, 0, quintptr(page - 1));
}

} // namespace report
