#pragma once

#include <QWidget>

class QListView;
class QTabWidget;
class QTreeView;

namespace report {
class PageOutlineModel;
class PageThumbnailModel;
class Viewer;
} // namespace report

// The preview's side panel: the report's outline (a node per page and, beneath it, per chamber group
// that starts there) and the page thumbnails. Choosing a node or a thumbnail takes the viewer to its
// page; both follow the page the viewer shows. The user hides and shows the panel with its toolbar
// button.
class PreviewSidePanel : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewSidePanel(report::Viewer *viewer, QWidget *parent = nullptr);
    ~PreviewSidePanel() override;

    QTabWidget *tabs() const { return m_tabs; }
    QTreeView *outlineView() const { return m_outline; }
    QListView *thumbnailView() const { return m_thumbnails; }
    report::PageOutlineModel *outlineModel() const { return m_outlineModel; }
    report::PageThumbnailModel *thumbnailModel() const { return m_thumbnailModel; }

private:
    void takeDocument();
    void followPage(int page);
    void choose(const QModelIndex &index);

    report::Viewer *m_viewer;
    QTabWidget *m_tabs;
    QTreeView *m_outline;
    QListView *m_thumbnails;
    report::PageOutlineModel *m_outlineModel;
    report::PageThumbnailModel *m_thumbnailModel;
    bool m_following = false;
};
