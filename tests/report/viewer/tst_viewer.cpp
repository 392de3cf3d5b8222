/*
 * Drives the report viewer widget as a user would and checks page, zoom, scroll position, signals
 * and the number of page drawings. Each test creates a viewer, gives it a sample document and a
 * window size, and then acts through its methods, through key presses or by resizing. Signal spies
 * are attached once the starting state is reached, so they count just the effects of the steps
 * under test. Tests that depend on painting show the window first and force repaints, because
 * pageRendered is what tells a new drawing from a cached one.
 */
#include "report/viewer/viewer.h"
#include "sampledocument.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using report::Viewer;

class tst_Viewer : public QObject
{
    Q_OBJECT

private slots:
    void fitZoomFollowsTheWindow_data();
    void fitZoomFollowsTheWindow();
    void percentZoom_data();
    void percentZoom();
    void navigation_data();
    void navigation();
    void emptyReportShowsNothing();
    void pageDownWalksIntoTheNextPage();
    void keys_data();
    void keys();
    void repaintReusesTheCachedPage();

private:
    // Page 3 of 5 at 300 %, in a window much smaller than the page, scrolled to the middle both ways.
    void prepareScrolledViewer(Viewer &viewer);
};

// Works out the page width apart from the viewer: millimetres to inches, times the screen's dots
// per inch, times the zoom, rounded down. At 96 dots per inch and 100 % this is 1122.5, so 1122.
// The added 1e-6 keeps a result that should be a whole number from losing a pixel to
// floating-point error. It holds only for pages 297 mm wide.
static int expectedWidthPx(const Viewer &viewer, double percent)
{
    return int(std::floor(297 / 25.4 * viewer.logicalDpiX() * percent / 100 + 1e-6));
}

void tst_Viewer::fitZoomFollowsTheWindow_data()
{
    QTest::addColumn<Viewer::ZoomMode>("mode");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QSizeF>("pageMm");
    // At a width near 600 this page is about 424 pixels high, so it overflows a window 300 high
    // and fits into one 900 high. The fit must come out right both with and without a vertical
    // scroll bar taking room from the viewport.
    QTest::newRow("page width, page taller than the window")
        << Viewer::ZoomMode::PageWidth << QSize(600, 300) << QSizeF(297, 210);
    QTest::newRow("page width, page shorter than the window")
        << Viewer::ZoomMode::PageWidth << QSize(600, 900) << QSizeF(297, 210);
    QTest::newRow("page width, portrait page")
        << Viewer::ZoomMode::PageWidth << QSize(800, 600) << QSizeF(210, 297);
    QTest::newRow("whole page, wide window")
        << Viewer::ZoomMode::WholePage << QSize(1000, 400) << QSizeF(297, 210);
    QTest::newRow("whole page, tall window")
        << Viewer::ZoomMode::WholePage << QSize(400, 1000) << QSizeF(297, 210);
}

void tst_Viewer::fitZoomFollowsTheWindow()
{
    QFETCH(Viewer::ZoomMode, mode);
    QFETCH(QSize, windowSize);
    QFETCH(QSizeF, pageMm);

    Viewer viewer;
    viewer.setDocument(testing::sampleDocument(3, pageMm));
    viewer.setZoomMode(mode);
    viewer.resize(windowSize);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // Attached after the window is shown, so the zoom change of the first fit is not counted.
    QSignalSpy zoomChanged(&viewer, &Viewer::zoomChanged);

    // The fit holds for the first size and again after the window grows.
    for (const QSize size : {windowSize, windowSize + QSize(150, 100)}) {
        // The first pass asks for the size the window was already given and should leave the zoom
        // alone. The second pass grows the window by 150 by 100 and accounts for the single
        // zoomChanged expected after the loop.
        viewer.resize(size);
        // Lets pending resize and layout events run before the sizes are read.
        QCoreApplication::processEvents();
        // The margin counts on both sides of the page, so this is the room the page takes in the
        // viewport.
        const QSize page = viewer.pageSizePx() + QSize(2, 2) * viewer.pageMarginPx();
        const QSize view = viewer.viewport()->size();
        QCOMPARE(viewer.horizontalScrollBar()->maximum(), 0);
        if (mode == Viewer::ZoomMode::PageWidth) {
            QCOMPARE(page.width(), view.width());
        } else {
            QCOMPARE(viewer.verticalScrollBar()->maximum(), 0);
            QVERIFY(page.width() <= view.width() && page.height() <= view.height());
            // Fitting inside is not enough, since a tiny page would do that too. One side has to
            // fill the viewport exactly, which makes this the largest zoom that shows the whole
            // page.
            QVERIFY(page.width() == view.width() || page.height() == view.height());
        }
    }
    QCOMPARE(zoomChanged.count(), 1);
    QCOMPARE(zoomChanged.last().at(0).toDouble(), viewer.zoomPercent());
}

void tst_Viewer::percentZoom_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("shown");
    QTest::newRow("100% is the page's true size on the screen") << 100.0 << 100.0;
    QTest::newRow("150%") << 150.0 << 150.0;
    QTest::newRow("below the smallest zoom is held at 10%") << 2.0 << 10.0;
    QTest::newRow("above the largest zoom is held at 800%") << 5000.0 << 800.0;
}

void tst_Viewer::percentZoom()
{
    QFETCH(double, requested);
    QFETCH(double, shown);

    Viewer viewer;
    viewer.resize(500, 400);
    viewer.setDocument(testing::sampleDocument(2));
    QSignalSpy zoomChanged(&viewer, &Viewer::zoomChanged);
    viewer.setZoomPercent(requested);
    // Setting a percentage also switches the mode, without a separate call to setZoomMode.
    QCOMPARE(viewer.zoomMode(), Viewer::ZoomMode::Percentage);
    QCOMPARE(viewer.zoomPercent(), shown);
    QCOMPARE(viewer.pageSizePx().width(), expectedWidthPx(viewer, shown));
    QCOMPARE(zoomChanged.count(), 1);

    // A fixed zoom ignores the window's size and comes back after a fit.
    viewer.resize(900, 700);
    QCOMPARE(viewer.zoomPercent(), shown);
    viewer.zoomToWholePage();
    // Only the mode is switched back and no number is given, so the viewer must have kept the
    // percentage through the fit.
    viewer.setZoomMode(Viewer::ZoomMode::Percentage);
    QCOMPARE(viewer.zoomPercent(), shown);
}

void tst_Viewer::navigation_data()
{
    // A step is first, prior, next, last or "go N". The signalled list holds the pages that
    // pageChanged must report, in order, with nothing for a step that does not change the page.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("signalled");
    QTest::newRow("next from the first page") << QStringList{"next"} << 2 << QList<int>{2};
    QTest::newRow("prior on the first page stays, silently") << QStringList{"prior"} << 1 << QList<int>{};
    QTest::newRow("next on the last page stays") << QStringList{"last", "next"} << 5 << QList<int>{5};
    QTest::newRow("last then first") << QStringList{"last", "first"} << 1 << QList<int>{5, 1};
    QTest::newRow("next, next, prior") << QStringList{"next", "next", "prior"} << 2 << QList<int>{2, 3, 2};
    QTest::newRow("a page past the end shows the last") << QStringList{"go 99"} << 5 << QList<int>{5};
    // The viewer starts on page 1, so it has to go to page 4 first; otherwise the jump to page 0
    // would change nothing and give no signal.
    QTest::newRow("page zero shows the first") << QStringList{"go 4", "go 0"} << 1 << QList<int>{4, 1};
    QTest::newRow("the page already shown is not signalled") << QStringList{"go 1"} << 1 << QList<int>{};
}

void tst_Viewer::navigation()
{
    QFETCH(QStringList, steps);
    QFETCH(int, page);
    QFETCH(QList<int>, signalled);

    Viewer viewer;
    viewer.setDocument(testing::sampleDocument(5));
    QCOMPARE(viewer.currentPage(), 1);
    QCOMPARE(viewer.statusText(), QStringLiteral("Página 1 de 5"));
    // The spies start after setDocument, so showing page 1 of the new document is not part of the
    // expected lists.
    QSignalSpy pageChanged(&viewer, &Viewer::pageChanged);
    QSignalSpy statusChanged(&viewer, &Viewer::statusChanged);

    for (const QString &step : steps) {
        if (step == "first")
            viewer.firstPage();
        else if (step == "prior")
            viewer.priorPage();
        else if (step == "next")
            viewer.nextPage();
        else if (step == "last")
            viewer.lastPage();
        else
            viewer.goToPage(step.section(' ', 1).toInt());
    }

    QCOMPARE(viewer.currentPage(), page);
    QList<int> seen;
    for (const QList<QVariant> &args : pageChanged)
        seen.append(args.at(0).toInt());
    QCOMPARE(seen, signalled);
    // Each page change brings exactly one status change, and a step that stays on its page brings
    // neither.
    QCOMPARE(statusChanged.count(), signalled.count());
    QCOMPARE(viewer.statusText(), QStringLiteral("Página %1 de 5").arg(page));
}

void tst_Viewer::emptyReportShowsNothing()
{
    Viewer viewer;
    viewer.resize(400, 300);
    viewer.setDocument(testing::sampleDocument(0));
    QSignalSpy pageChanged(&viewer, &Viewer::pageChanged);
    QSignalSpy rendered(&viewer, &Viewer::pageRendered);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // With no pages the current page is 0, and none of these calls may leave it, send a signal or
    // open up a scroll range. The forced repaint makes sure that a paint has taken place, so a
    // render count of 0 means that nothing was drawn.
    viewer.nextPage();
    viewer.lastPage();
    viewer.goToPage(3);
    viewer.pageDown();
    viewer.viewport()->repaint();
    QCOMPARE(viewer.currentPage(), 0);
    QCOMPARE(viewer.statusText(), QString());
    QCOMPARE(pageChanged.count(), 0);
    QCOMPARE(rendered.count(), 0);
    QCOMPARE(viewer.verticalScrollBar()->maximum(), 0);
}

void tst_Viewer::pageDownWalksIntoTheNextPage()
{
    Viewer viewer;
    viewer.resize(400, 300);
    viewer.setDocument(testing::sampleDocument(3));
    viewer.setZoomPercent(150);
    QScrollBar *bar = viewer.verticalScrollBar();
    // Guards the set-up: the page must need more than one Page Down, which moves ten single steps,
    // or the loop would not see any scrolling in between.
    QVERIFY(bar->maximum() > 10 * bar->singleStep());

    // Every screenful of page 1 is shown, the last one clamped to the page's bottom, before page 2.
    int presses = 0;
    // The limit of 100 presses ends the loop if the viewer stays on page 1; the check for page 2
    // then fails instead of the test hanging.
    while (viewer.currentPage() == 1 && presses < 100) {
        const int before = bar->value();
        // Read before the press, because the starting position decides: from the bottom a press
        // turns the page, from anywhere else it scrolls.
        const bool wasAtBottom = viewer.isAtBottom();
        viewer.pageDown();
        ++presses;
        if (viewer.currentPage() == 1) {
            QVERIFY(!wasAtBottom);
            QCOMPARE(bar->value(), qMin(before + 10 * bar->singleStep(), bar->maximum()));
        } else {
            QVERIFY(wasAtBottom);
        }
    }
    QCOMPARE(viewer.currentPage(), 2);
    QVERIFY(viewer.isAtTop());
    // Scrolling takes the maximum divided by ten steps, rounded up, and one more press turns the
    // page. With a maximum of 730 and a step of 20, 730 / 200 rounds up to 4, so 5 presses are
    // needed.
    QCOMPARE(presses, int(std::ceil(double(bar->maximum()) / (10 * bar->singleStep()))) + 1);

    // Turning back lands at the bottom of the previous page, so the next Page Up scrolls up from
    // there and stays on page 1.
    viewer.pageUp();
    QCOMPARE(viewer.currentPage(), 1);
    QVERIFY(viewer.isAtBottom());
    viewer.pageUp();
    QCOMPARE(viewer.currentPage(), 1);
    QCOMPARE(bar->value(), bar->maximum() - 10 * bar->singleStep());

    // Nothing further than the report's ends.
    viewer.firstPage();
    // Page 1 is already current here and scrolled near its bottom, so the starting point is set
    // explicitly.
    viewer.scrollToTop();
    viewer.pageUp();
    QCOMPARE(viewer.currentPage(), 1);
    QVERIFY(viewer.isAtTop());
    viewer.lastPage();
    viewer.scrollToBottom();
    viewer.pageDown();
    QCOMPARE(viewer.currentPage(), 3);
    QVERIFY(viewer.isAtBottom());

    // A page that fits the window is its own top and bottom: each Page Down is the next page.
    viewer.firstPage();
    viewer.zoomToWholePage();
    viewer.pageDown();
    QCOMPARE(viewer.currentPage(), 2);
}

// The order matters: the ranges of the scroll bars follow from window size and zoom, and a change
// of page can move the position, so the bars are set last.
void tst_Viewer::prepareScrolledViewer(Viewer &viewer)
{
    viewer.resize(400, 300);
    viewer.setDocument(testing::sampleDocument(5));
    viewer.setZoomPercent(300);
    viewer.goToPage(3);
    viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->maximum() / 2);
    viewer.horizontalScrollBar()->setValue(viewer.horizontalScrollBar()->maximum() / 2);
}

void tst_Viewer::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("from"); // top, middle or bottom of page 3
    QTest::addColumn<int>("page");
    // A signed number such as "+10" counts single steps from the starting position, and "+0" means
    // that the vertical position stays.
    QTest::addColumn<QString>("to"); // top, bottom or middle moved by a number of steps
    QTest::addColumn<int>("sideSteps");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    QTest::newRow("Ctrl+Home goes to the first page")
        << int(Qt::Key_Home) << ctrl << "middle" << 1 << "top" << 0;
    QTest::newRow("Home goes to the top of the page")
        << int(Qt::Key_Home) << none << "middle" << 3 << "top" << 0;
    // Ctrl jumps across the report only when it is the sole modifier; together with Shift or Alt
    // the key acts as if pressed alone.
    QTest::newRow("Ctrl+Shift+Home acts as Home")
        << int(Qt::Key_Home) << ctrlShift << "middle" << 3 << "top" << 0;
    // The jump ends at the top of page 5, not at the end of the report.
    QTest::newRow("Ctrl+End goes to the last page")
        << int(Qt::Key_End) << ctrl << "middle" << 5 << "top" << 0;
    QTest::newRow("End goes to the bottom of the page")
        << int(Qt::Key_End) << none << "middle" << 3 << "bottom" << 0;
    QTest::newRow("Ctrl+Shift+End acts as End")
        << int(Qt::Key_End) << ctrlShift << "middle" << 3 << "bottom" << 0;
    QTest::newRow("Ctrl+Alt+End acts as End")
        << int(Qt::Key_End) << ctrlAlt << "middle" << 3 << "bottom" << 0;
    QTest::newRow("Page Down at the bottom: top of the next page")
        << int(Qt::Key_PageDown) << none << "bottom" << 4 << "top" << 0;
    QTest::newRow("Page Up at the top: bottom of the previous page")
        << int(Qt::Key_PageUp) << none << "top" << 2 << "bottom" << 0;
    QTest::newRow("Page Down inside the page scrolls ten steps")
        << int(Qt::Key_PageDown) << none << "middle" << 3 << "+10" << 0;
    QTest::newRow("Page Up inside the page scrolls ten steps back")
        << int(Qt::Key_PageUp) << none << "middle" << 3 << "-10" << 0;
    QTest::newRow("Down scrolls one step") << int(Qt::Key_Down) << none << "middle" << 3 << "+1" << 0;
    QTest::newRow("Up scrolls one step") << int(Qt::Key_Up) << none << "middle" << 3 << "-1" << 0;
    QTest::newRow("Right scrolls one step sideways")
        << int(Qt::Key_Right) << none << "middle" << 3 << "+0" << 1;
    QTest::newRow("Left scrolls one step sideways")
        << int(Qt::Key_Left) << none << "middle" << 3 << "+0" << -1;
    // Unlike Page Down, a single step at the bottom does not turn the page.
    QTest::newRow("Down at the bottom stays there")
        << int(Qt::Key_Down) << none << "bottom" << 3 << "bottom" << 0;
}

void tst_Viewer::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, from);
    QFETCH(int, page);
    QFETCH(QString, to);
    QFETCH(int, sideSteps);

    Viewer viewer;
    prepareScrolledViewer(viewer);
    QScrollBar *vbar = viewer.verticalScrollBar();
    QScrollBar *hbar = viewer.horizontalScrollBar();
    // "middle" needs no branch, because prepareScrolledViewer has left the viewer there.
    if (from == "top")
        viewer.scrollToTop();
    else if (from == "bottom")
        viewer.scrollToBottom();
    // Taken after the viewer is in place and before the key press, since the expected position is
    // counted from here.
    const int startV = vbar->value();
    const int startH = hbar->value();

    QTest::keyClick(&viewer, Qt::Key(key), modifiers);

    QCOMPARE(viewer.currentPage(), page);
    if (to == "top")
        QVERIFY(viewer.isAtTop());
    else if (to == "bottom")
        QVERIFY(viewer.isAtBottom());
    else
        QCOMPARE(vbar->value(), startV + to.toInt() * vbar->singleStep());
    // Checked for every row, so page changes and vertical moves must also keep the sideways
    // position.
    QCOMPARE(hbar->value(), startH + sideSteps * hbar->singleStep());
}

void tst_Viewer::repaintReusesTheCachedPage()
{
    Viewer viewer;
    viewer.resize(500, 400);
    viewer.setDocument(testing::sampleDocument(3));
    viewer.setZoomPercent(75);
    QSignalSpy rendered(&viewer, &Viewer::pageRendered);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // repaint paints at once, so at least one paint has happened by now. Showing the window may
    // have painted before, and the count must be 1 all the same because the later paint finds the
    // page in the cache.
    viewer.viewport()->repaint();
    QCOMPARE(rendered.count(), 1);

    viewer.viewport()->repaint();
    // Scrolling shows another part of the same page at the same zoom, which the cached picture
    // must cover.
    viewer.scrollVertically(3);
    viewer.scrollHorizontally(2);
    viewer.viewport()->repaint();
    QCOMPARE(rendered.count(), 1);

    viewer.nextPage();
    viewer.viewport()->repaint();
    QCOMPARE(rendered.count(), 2);
    // The signal's first argument is the number of the page that was drawn.
    QCOMPARE(rendered.last().at(0).toInt(), 2);

    // The page number stays the same here, so the new drawing comes from the zoom alone.
    viewer.setZoomPercent(50);
    viewer.viewport()->repaint();
    QCOMPARE(rendered.count(), 3);

    // A new report on the same page number is a different page.
    viewer.setDocument(testing::sampleDocument(3));
    // Page number and zoom now equal those of the last drawing, which leaves the new document as
    // the one reason to draw again.
    viewer.goToPage(2);
    viewer.viewport()->repaint();
    QCOMPARE(rendered.count(), 4);

    // So large a page is kept only around the screen: a small scroll stays inside, a far one does not.
    viewer.setZoomPercent(400);
    viewer.viewport()->repaint();
    QCOMPARE(rendered.count(), 5);
    viewer.scrollVertically(2);
    viewer.viewport()->repaint();
    QCOMPARE(rendered.count(), 5);
    viewer.scrollToBottom();
    viewer.viewport()->repaint();
    QCOMPARE(rendered.count(), 6);
}

QTEST_MAIN(tst_Viewer)
#include "tst_viewer.moc"
