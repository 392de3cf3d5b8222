/*
 * Draws small page pictures on demand and keeps them in a cache bounded by cost. data() checks the
 * index and passes a decoration request to thumbnail(), which returns the cached picture or paints
 * the page at the current width and stores it. The cache key is the page index alone, so a new
 * document or a new width has to empty the cache.
 */
#include "pagethumbnailmodel.h"

#include <QPainter>

namespace report {

namespace {

// About 16 MB of pictures at the default width.
constexpr qsizetype CacheKilobytes = 16 * 1024;

} // namespace

PageThumbnailModel::PageThumbnailModel(QObject *parent) : QAbstractListModel(parent)
{
    m_thumbnails.setMaxCost(CacheKilobytes);
}

void PageThumbnailModel::setDocument(const Document &document)
{
    beginResetModel();
    m_document = document;
    m_thumbnails.clear();
    endResetModel();
}

void PageThumbnailModel::setThumbnailWidthPx(int px)
{
    px = qMax(16, px);
    if (px == m_widthPx)
        return;
    m_widthPx = px;
    m_thumbnails.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
}

QSize PageThumbnailModel::thumbnailSize() const
{
    const QSizeF mm = m_document.pageSizeMm;
    if (mm.width() <= 0 || mm.height() <= 0)
        return {m_widthPx, m_widthPx};
    return {m_widthPx, qMax(1, qRound(m_widthPx * mm.height() / mm.width()))};
}

int PageThumbnailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_document.pageCount();
}

QVariant PageThumbnailModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return tr("Página %1").arg(index.row() + 1);
    case PageNumberRole:
        return index.row() + 1;
    case Qt::DecorationRole:
        return thumbnail(index.row());
    default:
        return {};
    }
}

QImage PageThumbnailModel::thumbnail(int index) const
{
    if (const QImage *cached = m_thumbnails.object(index))
        return *cached;
    const QSize size = thumbnailSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (m_document.pageSizeMm.width() > 0) {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        // The resolution at which the paper's width fills the picture: 120 px for 210 mm gives 120
        // / 210 * 25.4, about 14.5 dpi.
        const double dpi = size.width() / m_document.pageSizeMm.width() * 25.4;
        setupPainterForMm(painter, dpi, dpi);
        paintPage(m_document, index, painter);
    }
    // The cache owns the copy and may delete it at once if it costs too much, so the local image
    // is returned. 120 x 170 px at 4 bytes costs 79 (KB).
    m_thumbnails.insert(index, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

} // namespace report
