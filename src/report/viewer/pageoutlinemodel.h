#pragma once

#include "report/document.h"

#include <QAbstractItemModel>
#include <vector>

namespace report {

// The preview's outline: a node per page ("Página n") and, under it, a node per group that starts on
// that page (a chamber, with its inner groups beneath it). Every node knows its page, so choosing one
// can take the viewer there.
class PageOutlineModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role
    {
        PageNumberRole = Qt::UserRole + 1
    };

    explicit PageOutlineModel(QObject *parent = nullptr);

    void setDocument(const Document &document);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The page's own node, to show where the viewer is.
    QModelIndex indexOfPage(int page) const;

private:
    struct Node
    {
        QString title;
        int page = 1;
        int parent = -1; // -1 for a page's node
        int row = 0;     // among its parent's children
        std::vector<int> children;
    };

    // Nodes 0 .. pages - 1 are the pages, the groups follow.
    std::vector<Node> m_nodes;
    int m_pageCount = 0;
};

} // namespace report
