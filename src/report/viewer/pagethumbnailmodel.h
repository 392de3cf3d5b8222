#pragma once

#include "report/document.h"

#include <QAbstractListModel>
#include <QCache>
#include <QImage>

namespace report {

// The pages of a generated report as a list for a side panel: "Página n" and a small picture of the
// page. Pictures are drawn only when a view asks for them (the rows on screen) and a bounded number
// is kept, so a report of thousands of pages costs nothing until scrolled through (give the view
// uniform item sizes, or it draws every page to measure the list).
class PageThumbnailModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        PageNumberRole = Qt::UserRole + 1
    };

    explicit PageThumbnailModel(QObject *parent = nullptr);

    void setDocument(const Document &document);
    const Document &document() const { return m_document; }

    // Width of the pictures in pixels; the height follows the paper.
    int thumbnailWidthPx() const { return m_widthPx; }
    void setThumbnailWidthPx(int px);
    QSize thumbnailSize() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QImage thumbnail(int index) const;

    Document m_document;
    int m_widthPx = 120;
    mutable QCache<int, QImage> m_thumbnails;
};

} // namespace report
