/*
 * Keeps a page tree and a column of thumbnails in step with the page the viewer shows. The
 * viewer's signals arrive at takeDocument and followPage, while a click or activation in either
 * view goes through choose to the viewer's goToPage. Both models are filled from the same document
 * before a page is looked up in them. While followPage moves the selections, m_following keeps
 * choose from steering the viewer.
 */
#include "previewsidepanel.h"

#include "report/viewer/pageoutlinemodel.h"
#include "report/viewer/pagethumbnailmodel.h"
#include "report/viewer/viewer.h"

#include <QHeaderView>
#include <QListView>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

PreviewSidePanel::PreviewSidePanel(report::Viewer *viewer, QWidget *parent)
    : QWidget(parent), m_viewer(viewer), m_tabs(new QTabWidget(this)), m_outline(new QTreeView),
      m_thumbnails(new QListView), m_outlineModel(new report::PageOutlineModel(this)),
      m_thumbnailModel(new report::PageThumbnailModel(this))
{
    setObjectName(QStringLiteral("PreviewSidePanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    m_outline->setObjectName(QStringLiteral("Outline"));
    m_outline->setModel(m_outlineModel);
    m_outline->setHeaderHidden(true);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setFocusPolicy(Qt::ClickFocus);
    m_tabs->addTab(m_outline, QStringLiteral("Estrutura"));

    m_thumbnailModel->setThumbnailWidthPx(110);
    m_thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    m_thumbnails->setModel(m_thumbnailModel);
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setResizeMode(QListView::Adjust);
    // This is only a first value, as no document has been given to the model yet; takeDocument
    // sets the size again.
    m_thumbnails->setIconSize(m_thumbnailModel->thumbnailSize());
    m_thumbnails->setSpacing(4);
    // Uniform sizes: the list never draws every page only to measure itself.
    m_thumbnails->setUniformItemSizes(true);
    m_thumbnails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_thumbnails->setFocusPolicy(Qt::ClickFocus);
    m_tabs->addTab(m_thumbnails, QStringLiteral("Miniaturas"));
    m_tabs->setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(150);

    connect(m_outline, &QAbstractItemView::clicked, this, &PreviewSidePanel::choose);
    // Activation brings in the Enter key; where the platform activates on a single click, choose
    // runs twice with the same page.
    connect(m_outline, &QAbstractItemView::activated, this, &PreviewSidePanel::choose);
    connect(m_thumbnails, &QAbstractItemView::clicked, this, &PreviewSidePanel::choose);
    connect(m_thumbnails, &QAbstractItemView::activated, this, &PreviewSidePanel::choose);
    // A tab that was hidden could not scroll while the pages turned: it catches up when shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        for (QAbstractItemView *view :
             {static_cast<QAbstractItemView *>(m_outline), static_cast<QAbstractItemView *>(m_thumbnails)}) {
            if (view->currentIndex().isValid())
                view->scrollTo(view->currentIndex());
        }
    });
    connect(m_viewer, &report::Viewer::documentChanged, this, &PreviewSidePanel::takeDocument);
    connect(m_viewer, &report::Viewer::pageChanged, this, &PreviewSidePanel::followPage);
    // The signals report later changes only, so whatever the viewer already holds is taken here.
    takeDocument();
}

// Nothing is freed by hand: the models and the tab widget are children of the panel, and addTab
// gave the views a parent.
PreviewSidePanel::~PreviewSidePanel() = default;

void PreviewSidePanel::takeDocument()
{
    const report::Document &document = m_viewer->document();
    m_outlineModel->setDocument(document);
    m_thumbnailModel->setDocument(document);
    m_thumbnails->setIconSize(m_thumbnailModel->thumbnailSize());
    // Depth 0 opens the top-level nodes, so their direct children show and anything deeper stays
    // closed.
    m_outline->expandToDepth(0);
    // Must come after both setDocument calls, because the page's indexes are looked up in the new
    // contents.
    followPage(m_viewer->currentPage());
}

void PreviewSidePanel::followPage(int page)
{
    // Pages count from 1, so a lower number means there is nothing to select.
    if (m_following || page < 1)
        return;
    const QScopedValueRollback<bool> following(m_following, true);
    // A chamber chosen in the outline stays chosen while its page is on show.
    const QModelIndex current = m_outline->currentIndex();
    // With a node of page 3 current, a report of page 3 leaves the tree alone, while page 4 moves
    // it to that page's own node.
    const bool onPage =
        current.isValid() && current.data(report::PageOutlineModel::PageNumberRole).toInt() == page;
    const QModelIndex node = m_outlineModel->indexOfPage(page);
    if (node.isValid() && !onPage) {
        m_outline->setCurrentIndex(node);
        m_outline->scrollTo(node);
    }
    // Rows count from 0, so page 1 is row 0; a page without a row leaves the selection as it was.
    const QModelIndex thumbnail = m_thumbnailModel->index(page - 1);
    if (thumbnail.isValid()) {
        m_thumbnails->setCurrentIndex(thumbnail);
        m_thumbnails->scrollTo(thumbnail);
    }
}

void PreviewSidePanel::choose(const QModelIndex &index)
{
    if (m_following || !index.isValid())
        return;
    // Thumbnails are asked with the outline's role too, so both models must answer it; an index
    // without a number gives 0 and goes nowhere.
    const int page = index.data(report::PageOutlineModel::PageNumberRole).toInt();
    if (page >= 1)
        m_viewer->goToPage(page);
}
