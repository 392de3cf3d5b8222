// The preview's side panel (outline and thumbnails) and its text search.
#include "forms/U_Preview7.h"
#include "forms/previewsearchbar.h"
#include "forms/previewsidepanel.h"
#include "library/messages.h"
#include "report/viewer/pageoutlinemodel.h"
#include "report/viewer/pagethumbnailmodel.h"
#include "report/viewer/viewer.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// Builds one text item at the given height. A line break in the value gives two lines within the
// same item, which is how the split SISBOV number is made.
report::DrawItem text(const QString &value, double yMm)
{
    report::DrawItem item;
    item.element = QStringLiteral("ppDBText1");
    item.rectMm = QRectF(20, yMm, 60, 4);
    item.lines = value.split(QLatin1Char('\n'));
    return item;
}

// Four pages of a chamber map: chambers 3 and 4, chamber 4 running over two pages, its lots inside.
report::Document chamberMap()
{
    report::Document doc;
    doc.name = QStringLiteral("r08v8");
    doc.pageSizeMm = {297, 210};
    // The texts are chosen for the search tests: "0000 1111" stands on one line on page 1 and
    // across two lines on page 3, and "Lote 12" occurs on pages 1 and 4.
    const QList<QStringList> pages{
        {QStringLiteral("Câmara 3"), QStringLiteral("SISBOV 105 0000 1111 2222"), QStringLiteral("Lote 12")},
        {QStringLiteral("Câmara 4"), QStringLiteral("Lote 7")},
        {QStringLiteral("Câmara 4 (continuação)"), QStringLiteral("SISBOV 105 0000\n1111 9999")},
        {QStringLiteral("Resumo"), QStringLiteral("Lote 12: 40 meias carcaças")}};
    // Page numbers start at 1. The items of a page stand at 10, 70 and 130 mm, inside the 210 mm
    // page height.
    for (int i = 0; i < pages.size(); ++i) {
        report::Page page{i + 1, {}};
        double y = 10;
        for (const QString &value : pages.at(i)) {
            page.items.append(text(value, y));
            y += 60;
        }
        doc.pages.append(page);
    }
    // Each entry is a title, a page and a level, and a level 1 entry belongs under the level 0
    // entry before it. Pages 3 and 4 have no entry.
    doc.outline = {{QStringLiteral("Câmara 3"), 1, 0},
                   {QStringLiteral("Lote 12"), 1, 1},
                   {QStringLiteral("Câmara 4"), 2, 0},
                   {QStringLiteral("Lote 7"), 2, 1}};
    return doc;
}

// Lists the direct children only: for page 1 that is "Câmara 3", without the "Lote 12" below it.
// An invalid parent lists the top level.
QStringList childTitles(const QAbstractItemModel *model, const QModelIndex &parent)
{
    QStringList titles;
    for (int row = 0; row < model->rowCount(parent); ++row)
        titles << model->index(row, 0, parent).data().toString();
    return titles;
}

} // namespace

// Each test starts from a visible, active preview of the four-page chamber map and ends in
// cleanup(), which also requires that no message was raised on the way.
class tst_PreviewPanels : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void outlineHasANodePerPageAndChamber();
    void choosingANodeGoesToItsPage_data();
    void choosingANodeGoesToItsPage();
    void thumbnailsFollowTheViewer();
    void panelCanBeHidden();
    void searchGoesFromHitToHit_data();
    void searchGoesFromHitToHit();
    void searchWithoutHitSaysSo();
    void escapeClosesTheSearchNotThePreview();

private:
    std::unique_ptr<library::Messages::Recorder> m_messages;
    TCF_Preview7 *m_preview = nullptr;
};

void tst_PreviewPanels::init()
{
    // Created before the preview, so messages from its construction and generation are caught too.
    m_messages = std::make_unique<library::Messages::Recorder>();
    m_preview = new TCF_Preview7;
    m_preview->resize(1000, 700);
    m_preview->setReport([] { return chamberMap(); });
    m_preview->show();
    // The keyboard tests need an active window, since focus is not given to an inactive one.
    QVERIFY(QTest::qWaitForWindowActive(m_preview));
    // The tests address pages by number, so all four have to be there before they begin.
    QTRY_COMPARE(m_preview->ppViewer1->pageCount(), 4);
}

void tst_PreviewPanels::cleanup()
{
    // The preview goes before the recorder is checked, so a message raised while it is being
    // destroyed still fails the test.
    delete m_preview;
    m_preview = nullptr;
    QVERIFY(m_messages->texts().isEmpty());
    m_messages.reset();
}

void tst_PreviewPanels::outlineHasANodePerPageAndChamber()
{
    const report::PageOutlineModel *outline = m_preview->sidePanel->outlineModel();
    // Watches the model for broken parent and index relations and reports them as test failures.
    // It takes a non-const model, hence the cast.
    QAbstractItemModelTester tester(const_cast<report::PageOutlineModel *>(outline),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(childTitles(outline, {}), (QStringList{"Página 1", "Página 2", "Página 3", "Página 4"}));
    const QModelIndex first = outline->index(0, 0);
    QCOMPARE(childTitles(outline, first), QStringList{"Câmara 3"});
    QCOMPARE(childTitles(outline, outline->index(0, 0, first)), QStringList{"Lote 12"});
    QCOMPARE(childTitles(outline, outline->index(1, 0)), QStringList{"Câmara 4"});
    // Page 3 continues chamber 4 but has no outline entry of its own, so its node stays empty.
    QCOMPARE(childTitles(outline, outline->index(2, 0)), QStringList{});
    QCOMPARE(m_preview->sidePanel->thumbnailModel()->rowCount(), 4);
}

void tst_PreviewPanels::choosingANodeGoesToItsPage_data()
{
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<int>("page");
    // A path holds one row per tree level, from the top: {0, 0, 0} is page 1, then "Câmara 3",
    // then "Lote 12".
    QTest::newRow("page node") << QList<int>{2} << 3;
    QTest::newRow("chamber node") << QList<int>{1, 0} << 2;
    QTest::newRow("lot under a chamber") << QList<int>{0, 0, 0} << 1;
}

void tst_PreviewPanels::choosingANodeGoesToItsPage()
{
    QFETCH(QList<int>, path);
    QFETCH(int, page);
    // Starts on page 4, which no row expects, so a click without effect cannot pass.
    m_preview->ppViewer1->lastPage();
    QTreeView *tree = m_preview->sidePanel->outlineView();
    // A node inside a collapsed branch has an empty rectangle and could not be clicked.
    tree->expandAll();
    QModelIndex node;
    // The invalid index stands for the root, so the first row of the path picks a page node and
    // the later rows go down from there.
    for (int row : path)
        node = tree->model()->index(row, 0, node);
    QVERIFY(node.isValid());
    // The click goes to viewport coordinates, so the node has to be scrolled into view first.
    tree->scrollTo(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
    QCOMPARE(m_preview->ppViewer1->currentPage(), page);
    QCOMPARE(m_preview->NumEdit1->text(), QString::number(page));
}

void tst_PreviewPanels::thumbnailsFollowTheViewer()
{
    QListView *thumbnails = m_preview->sidePanel->thumbnailView();
    // Pages turned while the thumbnails were hidden: shown, they show the current page.
    m_preview->ppViewer1->goToPage(4);
    m_preview->sidePanel->tabs()->setCurrentWidget(thumbnails);
    // Rows count from 0 and pages from 1, so page 4 is row 3.
    QCOMPARE(thumbnails->currentIndex().row(), 3);
    // Being current is not enough: the thumbnail also has to be scrolled into the visible part of
    // the list.
    QVERIFY(thumbnails->viewport()->rect().intersects(thumbnails->visualRect(thumbnails->currentIndex())));
    m_preview->ppViewer1->goToPage(3);
    QCOMPARE(thumbnails->currentIndex().row(), 2);
    // The outline follows the page as well, although its tab is the hidden one now.
    QCOMPARE(m_preview->sidePanel->outlineView()->currentIndex().data().toString(),
             QStringLiteral("Página 3"));
    // The other direction: clicking row 1 in the list turns the viewer to page 2.
    const QModelIndex second = thumbnails->model()->index(1, 0);
    QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {}, thumbnails->visualRect(second).center());
    QCOMPARE(m_preview->ppViewer1->currentPage(), 2);
}

void tst_PreviewPanels::panelCanBeHidden()
{
    QVERIFY(m_preview->sidePanel->isVisible());
    m_preview->B_Painel->click();
    QVERIFY(!m_preview->sidePanel->isVisible());
    // Hiding the panel must leave the page view in place.
    QVERIFY(m_preview->ppViewer1->isVisible());
    m_preview->B_Painel->click();
    QVERIFY(m_preview->sidePanel->isVisible());
    // The button stays out of the Tab order, so it cannot be reached by tabbing.
    QVERIFY(!(m_preview->B_Painel->focusPolicy() & Qt::TabFocus));
}

void tst_PreviewPanels::searchGoesFromHitToHit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("pages"); // pages of the hits Enter goes through from page 1
    // Each text has two hits, so the third Enter wraps round to the first: 1, 3, 1.
    QTest::newRow("SISBOV number split over two lines") << "0000 1111" << QList<int>{1, 3, 1};
    QTest::newRow("lot, case and accents ignored") << "LOTE 12" << QList<int>{1, 4, 1};
    // Page 1 has no hit for this text, so the first Enter already moves on to page 2.
    QTest::newRow("chamber without the accent") << "camara 4" << QList<int>{2, 3, 2};
}

void tst_PreviewPanels::searchGoesFromHitToHit()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, pages);
    // The search goes on from the current page, so the expected order holds only when starting at
    // page 1.
    m_preview->ppViewer1->firstPage();
    QTest::keyClick(m_preview, Qt::Key_F, Qt::ControlModifier);
    PreviewSearchBar *bar = m_preview->searchBar;
    QVERIFY(bar->isVisible());
    // The keys below are meant for the box, so wait until the search bar has handed it the focus.
    QTRY_VERIFY(bar->textBox()->hasFocus());
    QTest::keyClicks(bar->textBox(), typed);
    for (int page : pages) {
        QTest::keyClick(bar->textBox(), Qt::Key_Return);
        QCOMPARE(m_preview->ppViewer1->currentPage(), page);
        QCOMPARE(m_preview->ppViewer1->highlightPage(), page);
        const report::DocumentSearch::Hit &hit = bar->hits().at(bar->currentHit());
        // Both sides are folded, since the typed text may differ from the page in case, accents or
        // a line break.
        QVERIFY(report::DocumentSearch::fold(hit.text).contains(report::DocumentSearch::fold(typed)));
        // The viewer must mark the rectangle of this very hit, not merely some place on the right
        // page.
        QCOMPARE(m_preview->ppViewer1->highlightRectMm(), hit.rectMm);
        // The mark is on screen.
        QVERIFY(m_preview->ppViewer1->viewport()->rect().intersects(
            m_preview->ppViewer1->viewportRectOf(hit.rectMm)));
    }
    // Backwards from the wrapped first hit is the last one.
    QTest::keyClick(bar->textBox(), Qt::Key_Return, Qt::ShiftModifier);
    // With two hits, the one before the first is the second, so pages.at(1) is expected; for "LOTE
    // 12" that is page 4.
    QCOMPARE(m_preview->ppViewer1->currentPage(), pages.at(1));
    bar->previousButton()->click();
    QCOMPARE(m_preview->ppViewer1->currentPage(), pages.at(0));
}

void tst_PreviewPanels::searchWithoutHitSaysSo()
{
    m_preview->searchBar->open();
    // "105 0000" does occur in the report, so this also shows that a partly matching number is no
    // hit.
    m_preview->searchBar->textBox()->setText(QStringLiteral("105 0000 7777"));
    m_preview->searchBar->nextButton()->click();
    QCOMPARE(m_preview->searchBar->statusLabel()->text(), QStringLiteral("não encontrado"));
    // Page 0 means that nothing is highlighted, as real pages start at 1.
    QCOMPARE(m_preview->ppViewer1->highlightPage(), 0);
    QCOMPARE(m_preview->ppViewer1->currentPage(), 1);
}

void tst_PreviewPanels::escapeClosesTheSearchNotThePreview()
{
    m_preview->B_Localizar->click();
    QTRY_VERIFY(m_preview->searchBar->textBox()->hasFocus());
    m_preview->searchBar->textBox()->setText(QStringLiteral("Lote 7"));
    QTest::keyClick(m_preview->searchBar->textBox(), Qt::Key_Return);
    // Confirms that a mark exists before Escape, otherwise the check for its removal would prove
    // nothing.
    QCOMPARE(m_preview->ppViewer1->highlightPage(), 2);
    // Escape goes to the search box and has to be used up there: the bar closes and the mark goes,
    // but the preview window stays open.
    QTest::keyClick(m_preview->searchBar->textBox(), Qt::Key_Escape);
    QVERIFY(m_preview->isVisible());
    QVERIFY(!m_preview->searchBar->isVisible());
    QCOMPARE(m_preview->ppViewer1->highlightPage(), 0);
}

QTEST_MAIN(tst_PreviewPanels)
#include "tst_previewpanels.moc"
