#pragma once

#include "report/document.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>

namespace report {

// Screen viewer of a generated report: one page at a time, at a zoom, with scrolling inside the page.
// The page is drawn into a cached image that is redrawn only when the page, the zoom, the widget's size
// or the part of a very large page that is on screen changes; the report itself never runs again.
// Page numbers in this interface are 1-based, counted over the whole report.
class Viewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode
    {
        PageWidth,
        WholePage,
        Percentage
    };
    Q_ENUM(ZoomMode)

    static constexpr double MinimumZoomPercent = 10;
    static constexpr double MaximumZoomPercent = 800;

    explicit Viewer(QWidget *parent = nullptr);

    // Shows `document` from its first page, keeping the zoom mode. The pages are shared, not copied.
    void setDocument(const Document &document);
    // Shows `document`, which holds the pages shown so far and more, staying on the page on screen.
    // `complete` false: more pages are coming, the status says so; true: the last pages came, and
    // texts of the earlier ones may have changed (their page totals).
    void updateDocument(const Document &document, bool complete);
    bool isComplete() const { return m_complete; }
    void clear();
    const Document &document() const { return m_document; }

    int pageCount() const { return m_document.pageCount(); }
    int currentPage() const { return m_page; } // 0 when there is nothing to show

    ZoomMode zoomMode() const { return m_zoomMode; }
    // The zoom in effect: for page width and whole page it follows the widget's size.
    double zoomPercent() const { return m_zoomPercent; }

    // Empty space around the page, in pixels.
    int pageMarginPx() const { return m_pageMarginPx; }
    void setPageMarginPx(int px);

    // The page's size on screen at the current zoom, in device-independent pixels.
    QSize pageSizePx() const;

    // "Página n de m", or an empty text without a document.
    QString statusText() const { return m_statusText; }

    bool isAtTop() const;
    bool isAtBottom() const;

    // A part of one page marked on screen (a search hit), in millimetres from the page's corner.
    // Showing it goes to its page and scrolls it into view; the mark stays until cleared.
    void showHighlight(int page, const QRectF &rectMm);
    void clearHighlight();
    int highlightPage() const { return m_highlightPage; }
    QRectF highlightRectMm() const { return m_highlightMm; }
    // Where a rectangle of the current page lies in the viewport, in pixels.
    QRect viewportRectOf(const QRectF &rectMm) const;

public slots:
    void setZoomMode(report::Viewer::ZoomMode mode);
    // 100 % is the page's true size on the screen; clamped to Minimum/MaximumZoomPercent.
    void setZoomPercent(double percent);
    void zoomToPageWidth() { setZoomMode(ZoomMode::PageWidth); }
    void zoomToWholePage() { setZoomMode(ZoomMode::WholePage); }

    void firstPage() { goToPage(1); }
    void priorPage() { goToPage(m_page - 1); }
    void nextPage() { goToPage(m_page + 1); }
    void lastPage() { goToPage(pageCount()); }
    // Shows the top of `page`; a number outside the report goes to its first or last page.
    void goToPage(int page);

    // Scrolling by the scroll bars' single steps (negative: up or left).
    void scrollVertically(int steps);
    void scrollHorizontally(int steps);
    void scrollToTop();
    void scrollToBottom();

    // Ten steps down; on the last screenful of a page, the top of the next page.
    void pageDown();
    // Ten steps up; at the top of a page, the bottom of the previous page.
    void pageUp();

    // The print dialog (printer or file, page range with the page on screen, copies), then printing.
    // Returns false when cancelled; throws ReportError when the printer cannot print.
    bool print();

signals:
    // A new document is on show (also emitted by clear()).
    void documentChanged();
    void pageChanged(int page);
    void zoomChanged(double percent);
    void statusChanged(const QString &text);
    // The visible page was drawn into the cache (not emitted when a repaint reuses the cache).
    void pageRendered(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;

private:
    void updateLayout();
    double zoomForViewport() const;
    QSize pageSizeAt(double percent) const;
    QRect pageRectInViewport() const;
    void renderCache(const QRect &visiblePagePart);
    void updateStatusText();
    void invalidateCache();

    Document m_document;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    double m_zoomPercent = 100;
    double m_fixedZoomPercent = 100;
    int m_pageMarginPx = 30;
    QString m_statusText;
    bool m_complete = true;
    bool m_updatingLayout = false;
    int m_highlightPage = 0;
    QRectF m_highlightMm;

    // The cache holds part (usually all) of one page at one size; any change of these misses it.
    QImage m_cache;
    QRect m_cacheRect; // in page pixels at the current zoom
    int m_cachePage = 0;
    QSize m_cachePageSize;
    qreal m_cacheDpr = 0;
};

} // namespace report
