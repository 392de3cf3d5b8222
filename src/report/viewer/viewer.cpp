/*
 * Shows one page of a report inside a scroll area. A new document, zoom, margin or widget size
 * goes through updateLayout(), which works out the zoom in effect and the scroll bar ranges.
 * Painting then takes the page's place from pageRectInViewport() and draws the cached image, after
 * renderCache() has redrawn it if page, pixel size, pixel ratio or visible part no longer match.
 * Scrolling only asks for a repaint. The cache is not compared with the page's content or colours,
 * so a change of those needs invalidateCache().
 */
#include "viewer.h"

#include "printdocument.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QtMath>

namespace report {

namespace {

constexpr double MmPerInch = 25.4;

// Above this many pixels (a landscape A4 page at about 250 % on a normal screen) only the part of the
// page around the screen is kept, so a high zoom on a high-density screen does not hold hundreds of MB.
constexpr qint64 WholePageCachePixels = 8'000'000;

// Pixels are floored so that a page zoomed to fit never spills one pixel over and calls up a scroll bar.
int toPixels(double mm, double dpi, double percent)
{
    // The small addend keeps a product that rounding left just under a whole number from losing a
    // pixel. 210 mm at 96 dpi and 100 % is 793.7, so 793.
    return qMax(0, int(std::floor(mm / MmPerInch * dpi * percent / 100.0 + 1e-6)));
}

} // namespace

Viewer::Viewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so paintEvent() has to fill the whole
    // viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    updateLayout();
}

void Viewer::setDocument(const Document &document)
{
    const double zoomBefore = m_zoomPercent;
    m_complete = true;
    m_document = document;
    m_page = m_document.pageCount() > 0 ? 1 : 0;
    m_highlightPage = 0;
    // Page 1 of another report on the same paper would otherwise match the cache and show the old
    // picture.
    invalidateCache();
    updateLayout();
    // updateLayout() puts the bars back at their old fraction of the range, so they go to the
    // start only after it.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit documentChanged();
    emit pageChanged(m_page);
    updateStatusText();
    // A report on other paper fits the window at another zoom.
    if (!qFuzzyCompare(zoomBefore, m_zoomPercent))
        emit zoomChanged(m_zoomPercent);
}

void Viewer::updateDocument(const Document &document, bool complete)
{
    if (m_document.pageCount() == 0) {
        setDocument(document);
        // setDocument() marks the document as complete, so the flag is set after it and the status
        // text is worked out again.
        m_complete = complete;
        updateStatusText();
        return;
    }
    // The layout is not worked out again here, so the pages must have the same paper size as those
    // on show.
    m_document = document;
    m_complete = complete;
    m_page = qBound(1, m_page, qMax(1, m_document.pageCount()));
    // the page on screen changed only when its texts were completed
    if (complete)
        invalidateCache();
    viewport()->update();
    emit documentChanged();
    updateStatusText();
}

void Viewer::clear()
{
    setDocument(Document{});
}

void Viewer::setPageMarginPx(int px)
{
    m_pageMarginPx = qMax(0, px);
    updateLayout();
    viewport()->update();
}

QSize Viewer::pageSizePx() const
{
    return pageSizeAt(m_zoomPercent);
}

QSize Viewer::pageSizeAt(double percent) const
{
    return {toPixels(m_document.pageSizeMm.width(), logicalDpiX(), percent),
            toPixels(m_document.pageSizeMm.height(), logicalDpiY(), percent)};
}

bool Viewer::isAtTop() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

bool Viewer::isAtBottom() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void Viewer::setZoomMode(ZoomMode mode)
{
    if (mode == m_zoomMode)
        return;
    m_zoomMode = mode;
    updateLayout();
    viewport()->update();
    emit zoomChanged(m_zoomPercent);
}

void Viewer::setZoomPercent(double percent)
{
    percent = qBound(MinimumZoomPercent, percent, MaximumZoomPercent);
    // The percentages are compared only in Percentage mode: leaving a fit mode is a change even if
    // the fixed value stays the same.
    if (m_zoomMode == ZoomMode::Percentage && qFuzzyCompare(percent, m_fixedZoomPercent))
        return;
    m_zoomMode = ZoomMode::Percentage;
    m_fixedZoomPercent = percent;
    updateLayout();
    viewport()->update();
    emit zoomChanged(m_zoomPercent);
}

void Viewer::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    page = qBound(1, page, pageCount());
    if (page == m_page)
        return;
    m_page = page;
    // The range stays as it is, because one paper size holds for the whole document; only the
    // position goes back to the top.
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(m_page);
    updateStatusText();
}

void Viewer::scrollVertically(int steps)
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + steps * bar->singleStep());
}

void Viewer::scrollHorizontally(int steps)
{
    QScrollBar *bar = horizontalScrollBar();
    bar->setValue(bar->value() + steps * bar->singleStep());
}

void Viewer::scrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void Viewer::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void Viewer::pageDown()
{
    // A page that fits the screen is at its top and bottom at once, so the key turns it straight
    // away.
    if (!isAtBottom()) {
        scrollVertically(10);
    } else if (m_page < pageCount()) {
        goToPage(m_page + 1);
        scrollToTop();
    }
}

void Viewer::pageUp()
{
    if (!isAtTop()) {
        scrollVertically(-10);
    } else if (m_page > 1) {
        goToPage(m_page - 1);
        // Must follow goToPage(), which leaves the bar at the top.
        scrollToBottom();
    }
}

bool Viewer::print()
{
    return printDocumentWithDialog(m_document, this, m_page);
}

double Viewer::zoomForViewport() const
{
    if (m_zoomMode == ZoomMode::Percentage)
        return m_fixedZoomPercent;

    // Computed from the area without scroll bars, so the result never depends on whether a bar is
    // showing right now: a fit that brought a bar in and out again would never settle.
    const QSize full = maximumViewportSize();
    const double pageWidthPx100 = m_document.pageSizeMm.width() / MmPerInch * logicalDpiX();
    const double pageHeightPx100 = m_document.pageSizeMm.height() / MmPerInch * logicalDpiY();
    // Without a paper size there is nothing to fit, and the divisions below would be by zero.
    if (pageWidthPx100 <= 0 || pageHeightPx100 <= 0)
        return 100;
    const double margins = 2.0 * m_pageMarginPx;
    double percent;
    if (m_zoomMode == ZoomMode::PageWidth) {
        percent = (full.width() - margins) / pageWidthPx100 * 100;
        // A page too tall for the screen brings up the vertical bar, whose width is then taken
        // off. A4 at 96 dpi, margins of 30 and an area of 1000 x 800: 940 / 793.7 gives 118.4 %,
        // the page is 1329 px high, and with a 17 px bar the result is 923 / 793.7, or 116.3 %.
        if (pageSizeAt(percent).height() + margins > full.height()) {
            const int barWidth = verticalScrollBar()->sizeHint().width();
            percent = (full.width() - barWidth - margins) / pageWidthPx100 * 100;
        }
    } else {
        // The smaller ratio wins, so neither direction overflows: in 1000 x 800 with margins of
        // 30, A4 at 96 dpi gets 740 / 1122.5, about 65.9 %.
        percent =
            qMin((full.width() - margins) / pageWidthPx100, (full.height() - margins) / pageHeightPx100) *
            100;
    }
    // A widget squeezed to nothing still shows a (tiny) page rather than none.
    return qBound(1.0, percent, MaximumZoomPercent);
}

void Viewer::updateLayout()
{
    // Setting a range can show or hide a scroll bar, which resizes the viewport and comes back here.
    if (m_updatingLayout)
        return;
    const QScopedValueRollback guard(m_updatingLayout, true);

    QScrollBar *vbar = verticalScrollBar();
    QScrollBar *hbar = horizontalScrollBar();
    // Read before the ranges change, since a smaller range clamps the values. A bar at 300 of 600
    // gives 0.5 and lands on 500 if the maximum becomes 1000.
    const double verticalFraction = vbar->maximum() > 0 ? double(vbar->value()) / vbar->maximum() : 0;
    const double horizontalFraction = hbar->maximum() > 0 ? double(hbar->value()) / hbar->maximum() : 0;

    m_zoomPercent = zoomForViewport();
    const QSize page = pageCount() > 0 ? pageSizePx() : QSize();
    const QSize content = page.isEmpty() ? QSize() : page + QSize(2 * m_pageMarginPx, 2 * m_pageMarginPx);
    // A bar that appears takes room from the other direction, so the ranges are set again until
    // the viewport keeps its size, in three passes at most.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize view = viewport()->size();
        // One step is a tenth of the screen, so ten steps (Page Up / Page Down) turn one screenful.
        vbar->setRange(0, qMax(0, content.height() - view.height()));
        vbar->setPageStep(qMax(1, view.height()));
        vbar->setSingleStep(qMax(1, view.height() / 10));
        hbar->setRange(0, qMax(0, content.width() - view.width()));
        hbar->setPageStep(qMax(1, view.width()));
        hbar->setSingleStep(qMax(1, view.width() / 10));
        if (viewport()->size() == view)
            break;
    }

    // Keep the same spot of the page on screen when the zoom or the size changes.
    vbar->setValue(qRound(verticalFraction * vbar->maximum()));
    hbar->setValue(qRound(horizontalFraction * hbar->maximum()));
}

// In each direction a page that fits with its margins is centred; otherwise it starts at the
// margin less the scroll value, which can be negative. A width of 793 in a view of 1000 gives x =
// 103; a tall page scrolled by 200 with a margin of 30 gives y = -170.
QRect Viewer::pageRectInViewport() const
{
    const QSize page = pageSizePx();
    const QSize view = viewport()->size();
    const int m = m_pageMarginPx;
    const int x = page.width() + 2 * m <= view.width() ? (view.width() - page.width()) / 2
                                                       : m - horizontalScrollBar()->value();
    const int y = page.height() + 2 * m <= view.height() ? (view.height() - page.height()) / 2
                                                         : m - verticalScrollBar()->value();
    return {QPoint(x, y), page};
}

void Viewer::invalidateCache()
{
    m_cache = QImage();
    m_cacheRect = QRect();
    m_cachePage = 0;
}

void Viewer::renderCache(const QRect &visiblePagePart)
{
    const QSize pageSize = pageSizePx();
    const QRect wholePage(QPoint(0, 0), pageSize);
    const qreal dpr = devicePixelRatioF();
    QRect area = wholePage;
    // Counted in device pixels, and in 64 bits because the product can exceed an int.
    if (qint64(pageSize.width()) * pageSize.height() * dpr * dpr > WholePageCachePixels) {
        const QSize view = viewport()->size();
        // One more viewport on each side lets short scrolls reuse the image. With a 1000 x 800
        // view at (0, 2000) of a 6000 x 8000 page, x runs from 0 to 2000 and y from 1200 to 3600.
        area =
            visiblePagePart.adjusted(-view.width(), -view.height(), view.width(), view.height()) & wholePage;
    }

    // The image is sized in device pixels, but its pixel ratio lets the painter work in
    // device-independent ones, so zoom and offset below need no extra factor.
    QImage image(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(palette().color(QPalette::Base));
    {
        // The block ends the painter before the image is moved into the cache.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        // The negative offset brings the corner of the kept part to the image's origin.
        setupPainterForMm(painter, logicalDpiX() * m_zoomPercent / 100.0,
                          logicalDpiY() * m_zoomPercent / 100.0, -QPointF(area.topLeft()));
        paintPage(m_document, m_page - 1, painter);
    }

    m_cache = std::move(image);
    m_cacheRect = area;
    m_cachePage = m_page;
    m_cachePageSize = pageSize;
    m_cacheDpr = dpr;
    emit pageRendered(m_page);
}

// Measured on the current page at the current zoom and scroll position, so the result is stale
// after any of them changes. The rectangle is rounded outwards to cover all of the mark.
QRect Viewer::viewportRectOf(const QRectF &rectMm) const
{
    const QRect pageRect = pageRectInViewport();
    const double scaleX = logicalDpiX() * m_zoomPercent / 100.0 / MmPerInch;
    const double scaleY = logicalDpiY() * m_zoomPercent / 100.0 / MmPerInch;
    return QRectF(pageRect.left() + rectMm.left() * scaleX, pageRect.top() + rectMm.top() * scaleY,
                  rectMm.width() * scaleX, rectMm.height() * scaleY)
        .toAlignedRect();
}

void Viewer::showHighlight(int page, const QRectF &rectMm)
{
    m_highlightPage = page;
    m_highlightMm = rectMm;
    // goToPage() also moves the vertical bar, so the mark's place is worked out after it.
    if (page != m_page)
        goToPage(page);
    // Bring the mark into view, a third of the way down the screen when the page has to scroll.
    const QRect mark = viewportRectOf(rectMm);
    const int margin = viewport()->height() / 3;
    // The mark's top is relative to the viewport, so adding the scroll value gives its place on
    // the page. From 0, with the mark at 900 and a height of 600, the bar goes to 700 and the mark
    // to 200.
    if (mark.top() < 0 || mark.bottom() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + mark.top() - margin);
    if (mark.left() < 0 || mark.right() > viewport()->width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + mark.left() -
                                        viewport()->width() / 3);
    viewport()->update();
}

void Viewer::clearHighlight()
{
    if (m_highlightPage == 0)
        return;
    m_highlightPage = 0;
    viewport()->update();
}

void Viewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (m_page < 1 || m_page > pageCount())
        return;

    const QRect pageRect = pageRectInViewport();
    // Moved into page pixels, the coordinates m_cacheRect uses.
    const QRect visible = (pageRect & viewport()->rect()).translated(-pageRect.topLeft());
    if (visible.isEmpty())
        return;
    // The page's pixel size stands for the zoom here.
    const bool hit = m_cachePage == m_page && m_cachePageSize == pageRect.size() &&
                     qFuzzyCompare(m_cacheDpr, devicePixelRatioF()) && m_cacheRect.contains(visible);
    if (!hit)
        renderCache(visible);

    painter.drawImage(pageRect.topLeft() + m_cacheRect.topLeft(), m_cache);
    painter.setPen(palette().color(QPalette::Shadow));
    // The frame lies one pixel outside the page on all four sides, since drawRect() draws the
    // right and bottom lines one pixel past the rectangle.
    painter.drawRect(pageRect.adjusted(-1, -1, 0, 0));
    if (m_highlightPage == m_page) {
        // Drawn over the cached page, so marking a hit never redraws the page itself.
        const QRect mark = viewportRectOf(m_highlightMm).adjusted(-2, -1, 2, 1);
        painter.fillRect(mark, QColor(255, 200, 0, 90));
        painter.setPen(QPen(QColor(230, 120, 0), 2));
        painter.drawRect(mark);
    }
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const double before = m_zoomPercent;
    updateLayout();
    // A resize caused by updateLayout() itself finds the zoom already set and the nested call
    // returns early, so nothing is emitted here.
    if (!qFuzzyCompare(before, m_zoomPercent))
        emit zoomChanged(m_zoomPercent);
}

void Viewer::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked out, so Ctrl with Home or End on the keypad counts too.
    const bool onlyCtrl = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        pageUp();
        break;
    case Qt::Key_PageDown:
        pageDown();
        break;
    case Qt::Key_Home:
        onlyCtrl ? firstPage() : scrollToTop();
        break;
    case Qt::Key_End:
        onlyCtrl ? lastPage() : scrollToBottom();
        break;
    case Qt::Key_Left:
        scrollHorizontally(-1);
        break;
    case Qt::Key_Right:
        scrollHorizontally(1);
        break;
    case Qt::Key_Up:
        scrollVertically(-1);
        break;
    case Qt::Key_Down:
        scrollVertically(1);
        break;
    default:
        // Returns before accept(), so the base class decides whether the key is passed on.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Viewer::scrollContentsBy(int, int)
{
    // The page is drawn from the cache at its new place; nothing is scrolled pixel by pixel.
    viewport()->update();
}

void Viewer::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The paper colour comes from the palette and is part of the cached image.
        invalidateCache();
        viewport()->update();
    } else if (event->type() == QEvent::StyleChange) {
        // Another style can have scroll bars of another width, which the page-width zoom depends
        // on.
        updateLayout();
    }
}

void Viewer::updateStatusText()
{
    QString text = pageCount() > 0 ? tr("Página %1 de %2").arg(m_page).arg(pageCount()) : QString();
    if (!text.isEmpty() && !m_complete)
        text += QStringLiteral("…"); // more pages are being laid out
    // Only a real change is signalled, so callers may run this after any step.
    if (text == m_statusText)
        return;
    m_statusText = text;
    emit statusChanged(m_statusText);
}

} // namespace report
