/*
 * Exercises the page layout of a report: a test builds a Report from bands, groups and elements
 * over rows held in memory, generates a Document, then compares the page, text and millimetre
 * rectangle of the draw items it looks up by element name. The pipelines that feed a report are
 * lent to it as raw pointers, so their owner, often a vector called `keep`, is declared ahead of
 * the report and outlives it. Expected positions are sums of margins, band heights and row counts,
 * so changing one height means redoing the sums of its test. The last two tests drive the same
 * layout page by page through Generation.
 */
#include "report/documentwriter.h"
#include "report/generation.h"
#include "report/memorypipeline.h"
#include "report/report.h"
#include "report/textmeasurer.h"

#include <QTest>

using namespace report;

namespace {

// A4 portrait, 10 mm margins, a 20 mm page header and a 10 mm footer: the body runs from 30 to 277 mm.
constexpr double kBodyTop = 30;
// Both limits are measured from the paper's top edge: 10 + 20 = 30 and 297 - 10 - 10 = 277, which
// leaves 247 mm for the body. They follow from the heights set in newReport() and have to change
// with them; a test with another page setup works out its own limits.
constexpr double kBodyBottom = 277;

// Keeps the page number beside a copy of the item, since the number belongs to the Page and would
// be lost once named() flattens the document into one list.
struct Placed
{
    int page; // 1-based
    DrawItem item;
};

// Walks the pages in order and the items of a page in their stored order, so an index into the
// result means the n-th print of that element. Matching is by name alone and also finds what
// sub-reports printed, so a name used in both the outer report and a sub-report would mix their
// items. An element that was not printed gives an empty list, on which first(), last() or an index
// must not be used.
QList<Placed> named(const Document &doc, const QString &element)
{
    QList<Placed> out;
    for (const Page &page : doc.pages) {
        for (const DrawItem &item : page.items) {
            if (item.element == element)
                out.append({page.number, item});
        }
    }
    return out;
}

// Keeps the order of `items`, so one comparison with a QStringList checks values, order and number
// of prints together.
QStringList texts(const QList<Placed> &items)
{
    QStringList out;
    for (const Placed &p : items)
        out.append(p.item.text());
    return out;
}

// Gives the caller a report with just the page frame; the test adds its own groups and body bands,
// or reaches the frame's bands again through band(). The report is owned by the caller, while
// `rows` is borrowed and must live until the last generate() has returned.
std::unique_ptr<Report> newReport(Pipeline *rows)
{
    auto r = std::make_unique<Report>(QStringLiteral("test"));
    r->setPageSetup(PageSetup::a4Portrait(10));
    r->setPipeline(rows);
    Band *header = r->addBand(Band::Type::PageHeader, 20);
    header->addLabel(QStringLiteral("title"), QRectF(0, 0, 100, 5), QStringLiteral("Mapeamento"));
    Band *footer = r->addBand(Band::Type::PageFooter, 10);
    // checkPagesClean() knows the names of the two footer elements and skips them, because they
    // lie below the body's end by design. A test that adds another footer element and calls that
    // check would need the same exception there.
    footer->addLine(QStringLiteral("rule"), QRectF(0, 0, 190, 0));
    footer->addSystemVariable(QStringLiteral("pages"), QRectF(150, 1, 40, 4),
                              Element::SystemVariable::PageNofM);
    return r;
}

// `keep` owns the pipeline and the returned pointer is a loan. Adding more pipelines may
// reallocate the vector, but that moves the unique_ptrs and not the objects they own, so pointers
// handed out earlier stay valid. A row must give its values in the order of the four column names.
MemoryPipeline *rowsOf(QList<QVariantList> rows, std::vector<std::unique_ptr<MemoryPipeline>> &keep)
{
    keep.push_back(std::make_unique<MemoryPipeline>(QStringList{"CAMARA", "LOTE", "SEQ", "STATUS"}, rows));
    return keep.back().get();
}

// Rows of chambers and lots: `perLot` carcass sides in each lot.
QList<QVariantList> carcasses(const QList<int> &chambers, int lotsPerChamber, int perLot)
{
    QList<QVariantList> rows;
    // Runs on over lots and chambers: carcasses({4, 9}, 1, 3) numbers chamber 4's rows 1 to 3 and
    // chamber 9's rows 4 to 6. The lot number carries its chamber (chamber 3, lot 1 is 301), so up
    // to 99 lots per chamber a group on LOTE also breaks where the chamber changes.
    int seq = 0;
    for (int chamber : chambers) {
        for (int lot = 1; lot <= lotsPerChamber; ++lot) {
            for (int i = 0; i < perLot; ++i)
                rows.append({chamber, chamber * 100 + lot, ++seq, QStringLiteral("UE")});
        }
    }
    return rows;
}

// Nothing of the body may reach into the footer's strip, and nothing may leave the paper.
void checkPagesClean(const Document &doc)
{
    // A failing QVERIFY2 returns from this helper and not from the test that called it: the
    // failure is recorded and the test goes on with its next line.
    for (const Page &page : doc.pages) {
        for (const DrawItem &item : page.items) {
            if (item.element == QLatin1String("rule") || item.element == QLatin1String("pages"))
                continue;
            // normalized() makes bottom() the lower edge even for a rectangle of negative height.
            // The 0.01 mm of tolerance below absorbs the rounding of many added row heights.
            const QRectF r = item.rectMm.normalized();
            QVERIFY2(r.bottom() <= kBodyBottom + 0.01,
                     qPrintable(QStringLiteral("%1 on page %2 ends at %3 mm")
                                    .arg(item.element)
                                    .arg(page.number)
                                    .arg(r.bottom())));
        }
    }
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as separate tests. No
// member data is shared: a slot builds its own pipelines and report, so tests can be added,
// removed or run singly without touching the others.
class tst_ReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void eachChamberStartsANewPage();
    void groupHeaderReprintedOnContinuationPages();
    void keepTogetherMovesAGroupThatFitsAPage();
    void keepTogetherContinuesAGroupLongerThanAPage();
    void groupHeaderNeverStrandedAtPageBottom();
    void wrappedCellGrowsTheWholeRow();
    void newspaperColumnsFillDownThenAcross();
    void subReportColumnsHeadEachColumnAndKeepLotsWhole();
    void lotListFillsAcrossThenDown();
    void hiddenElementsKeepTheOthersInPlace();
    void subReportContinuesAcrossPages();
    void totalsRowStaysWithTheLastRow();
    void headingNotRepeatedOverTheSummaryAlone();
    // Qt Test pairs a slot with the one of the same name plus `_data` and runs it once per row of
    // that table, so the two names have to be changed together.
    void blankBelowTheLastItemDoesNotPushABand_data();
    void blankBelowTheLastItemDoesNotPushABand();
    void pageNumberOfCountResolvedAfterLastPage();
    void bandTallerThanAPageIsContinued();
    void pageBandsLeavingNoRoomStillTerminate();
    void emptyDataPrintsHeadersAndSummary();
    void zeroSizeElementsDrawNothing();
    void countRestartsAtEachGroup();
    void beforePrintColoursEachRowAfresh();
    void footerReadsTheGroupsLastRow();
    void elementsFollowAStretchedNeighbour();
    void chamberMapRunsOverPagesWithBothHeadings();
    void readingsTableHeadingAndEndBandEvents();
    void logoStretchedOrScaled_data();
    void logoStretchedOrScaled();
    void circularPlacementDoesNotHang();
    void autoSizeFollowsTheText_data();
    void autoSizeFollowsTheText();
    void stepByStepGivesTheSamePages();
    void pagesShownBeforeTheEndWaitForTheirTotal();
};

void tst_ReportLayout::eachChamberStartsANewPage()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf(carcasses({3, 5, 8}, 1, 2), keep));
    Group *chamber = r->addGroup(QStringLiteral("CAMARA"));
    chamber->setNewPage(true);
    chamber->setOutlineField(QStringLiteral("CAMARA"));
    // Added after the group and still printed before it: the type of a band decides its place on
    // the page, not the order of the addBand() calls.
    r->addBand(Band::Type::Title, 6)->addLabel(QStringLiteral("reportTitle"), QRectF(0, 0, 50, 5), "R08");
    chamber->header()->setHeightMm(8);
    chamber->header()->addDBText(QStringLiteral("camara"), QRectF(0, 0, 30, 5), QStringLiteral("CAMARA"));
    r->addBand(Band::Type::Detail, 5)
        ->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));

    const Document doc = r->generate();
    // The chambers are 8 + 2 × 5 = 18 mm high and would share one page easily, so three pages can
    // come only from the break before a chamber. The first chamber must not break as well, or the
    // title would be left alone on a page of its own.
    QCOMPARE(doc.pageCount(), 3);
    const QList<Placed> headers = named(doc, QStringLiteral("camara"));
    QCOMPARE(texts(headers), (QStringList{"3", "5", "8"}));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(headers[i].page, i + 1);
        // the first chamber follows the report's title on the first page
        QCOMPARE(headers[i].item.rectMm.top(), i == 0 ? kBodyTop + 6 : kBodyTop);
    }
    QCOMPARE(named(doc, QStringLiteral("title")).size(), 3);
    // The outline has one entry per chamber, holding the text and the page of the chamber's
    // printed header.
    QCOMPARE(doc.outline.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(doc.outline[i].title, headers[i].item.text());
        QCOMPARE(doc.outline[i].page, i + 1);
    }
}

void tst_ReportLayout::groupHeaderReprintedOnContinuationPages()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    // 60 rows of 10 mm: one chamber over three pages
    auto r = newReport(rowsOf(carcasses({7}, 1, 60), keep));
    Group *chamber = r->addGroup(QStringLiteral("CAMARA"));
    chamber->header()->setHeightMm(12);
    chamber->header()->addDBText(QStringLiteral("camara"), QRectF(0, 0, 30, 5), QStringLiteral("CAMARA"));
    int headerEvents = 0;
    // Counts the calls for this one chamber, so a value above 1 can come only from reprints.
    chamber->header()->setBeforePrint([&] { ++headerEvents; });
    r->addBand(Band::Type::Detail, 10)
        ->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));

    const Document doc = r->generate();
    // The 12 mm header leaves 235 mm for rows, which is 23 of them: 23 + 23 + 14 rows make three
    // pages. Reprinting is on although setReprintHeader() is not called here.
    QVERIFY(doc.pageCount() >= 3);
    const QList<Placed> headers = named(doc, QStringLiteral("camara"));
    QCOMPARE(headers.size(), doc.pageCount());
    for (const Placed &h : headers) {
        QCOMPARE(h.item.text(), QStringLiteral("7"));
        QCOMPARE(h.item.rectMm.top(), kBodyTop);
    }
    QCOMPARE(headerEvents, doc.pageCount()); // the handler runs again for each reprint
    // each continuation page goes on with the next row, right below the reprinted header
    const QList<Placed> rows = named(doc, QStringLiteral("seq"));
    QCOMPARE(rows.size(), 60);
    // Starts at the second row because a row is compared with the one before it. The running
    // number shows that a page change neither drops nor repeats a row.
    for (int i = 1; i < rows.size(); ++i) {
        QCOMPARE(rows[i].item.text().toInt(), i + 1);
        if (rows[i].page != rows[i - 1].page)
            QCOMPARE(rows[i].item.rectMm.top(), kBodyTop + 12);
    }
    checkPagesClean(doc);
}

void tst_ReportLayout::keepTogetherMovesAGroupThatFitsAPage()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    // lots of 10 rows × 10 mm + header and footer 5 mm = 110 mm: two lots do not fit 247 mm with a third
    auto r = newReport(rowsOf(carcasses({1}, 3, 10), keep));
    Group *lot = r->addGroup(QStringLiteral("LOTE"));
    // Two lots take 220 mm and leave 27 mm. Without this flag the third lot would start there,
    // with its header and two rows (25 mm), and be torn apart; with it the whole 110 mm go to page
    // 2.
    lot->setKeepTogether(true);
    lot->header()->setHeightMm(5);
    lot->header()->addDBText(QStringLiteral("lote"), QRectF(0, 0, 30, 5), QStringLiteral("LOTE"));
    lot->footer()->setHeightMm(5);
    lot->footer()->addLabel(QStringLiteral("total"), QRectF(0, 0, 30, 5), QStringLiteral("TOTAL:"));
    r->addBand(Band::Type::Detail, 10)
        ->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));

    const Document doc = r->generate();
    QCOMPARE(doc.pageCount(), 2);
    const QList<Placed> lots = named(doc, QStringLiteral("lote"));
    QCOMPARE(lots.size(), 3);
    QCOMPARE(lots[0].page, 1);
    QCOMPARE(lots[1].page, 1);
    QCOMPARE(lots[2].page, 2);
    QCOMPARE(lots[2].item.rectMm.top(), kBodyTop);
    // the lot's rows and its total follow it
    for (const Placed &row : named(doc, QStringLiteral("seq")))
        QCOMPARE(row.page, row.item.text().toInt() > 20 ? 2 : 1);
    QCOMPARE(named(doc, QStringLiteral("total")).last().page, 2);
}

void tst_ReportLayout::keepTogetherContinuesAGroupLongerThanAPage()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    // a short lot, then a lot of 40 rows × 10 mm = 400 mm: it cannot fit any page and must not loop
    QList<QVariantList> rows = carcasses({1}, 1, 3);
    for (int i = 0; i < 40; ++i)
        rows.append({1, 102, 100 + i, QStringLiteral("UE")});
    auto r = newReport(rowsOf(rows, keep));
    Group *lot = r->addGroup(QStringLiteral("LOTE"));
    lot->setKeepTogether(true);
    lot->header()->setHeightMm(5);
    lot->header()->addDBText(QStringLiteral("lote"), QRectF(0, 0, 30, 5), QStringLiteral("LOTE"));
    r->addBand(Band::Type::Detail, 10)
        ->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));

    const Document doc = r->generate();
    const QList<Placed> seq = named(doc, QStringLiteral("seq"));
    QCOMPARE(seq.size(), 43);
    // the long lot starts right after the short one on page 1 and runs on
    QCOMPARE(named(doc, QStringLiteral("lote")).at(1).page, 1);
    // Lot 101 takes 5 + 30 = 35 mm. Under lot 102's header 207 mm are left on page 1, enough for
    // 20 rows; on page 2 the reprinted header leaves 242 mm, enough for the other 20. Had the long
    // lot been moved to a fresh page first, 24 + 16 rows would have needed a third page, so the
    // page count also shows that it was not moved.
    QCOMPARE(seq.last().page, 2);
    QCOMPARE(doc.pageCount(), 2);
    checkPagesClean(doc);
}

void tst_ReportLayout::groupHeaderNeverStrandedAtPageBottom()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    // 24 rows × 10 mm = 240 mm of lot 101 leave 7 mm: room for lot 102's 5 mm header, not for its first row
    QList<QVariantList> rows = carcasses({1}, 1, 24);
    rows.append({1, 102, 99, QStringLiteral("UE")});
    auto r = newReport(rowsOf(rows, keep));
    Group *lot = r->addGroup(QStringLiteral("LOTE"));
    // With reprinting off a lot's header prints once, so the second entry found below is lot 102's
    // own header and not a repeat of lot 101's on the new page.
    lot->setReprintHeader(false);
    lot->header()->setHeightMm(5);
    lot->header()->addDBText(QStringLiteral("lote"), QRectF(0, 0, 30, 5), QStringLiteral("LOTE"));
    r->addBand(Band::Type::Detail, 10)
        ->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));

    const Document doc = r->generate();
    const QList<Placed> lots = named(doc, QStringLiteral("lote"));
    QCOMPARE(lots.size(), 2);
    QCOMPARE(lots[1].page, 2);
    QCOMPARE(lots[1].item.rectMm.top(), kBodyTop);
    QCOMPARE(named(doc, QStringLiteral("seq")).last().page, 2);
}

void tst_ReportLayout::wrappedCellGrowsTheWholeRow()
{
    const QString longStatus =
        QStringLiteral("UE, EUA, CHILE, CHINA, RUSSIA, ARABIA SAUDITA, HONG KONG, ISRAEL");
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf({{1, 101, 1, longStatus}, {1, 101, 2, QStringLiteral("UE")}}, keep));
    Band *detail = r->addBand(Band::Type::Detail, 3.17);
    for (const auto &[name, left, width] :
         {std::tuple{"boxSeq", 0.0, 20.0}, std::tuple{"boxStatus", 20.0, 30.0}}) {
        // The boxes do not set the height of the row, they take it over. Without the stretch flag
        // they would stay 3.17 mm high beside the wrapped text.
        Element *box = detail->addShape(QString::fromLatin1(name), QRectF(left, 0, width, 3.17));
        box->setStretchWithParent(true);
    }
    detail->addDBText(QStringLiteral("seq"), QRectF(1, 0, 18, 3), QStringLiteral("SEQ"));
    // Growth passes through two levels: the wrapped text makes the region taller, the region makes
    // the band taller. `cellBox` stretches with the region and the two outer boxes with the band,
    // so the equal heights checked below show that both levels end at the same size.
    Element *region = detail->addRegion(QStringLiteral("cell"), QRectF(20, 0, 30, 3.17));
    region->children()
        ->addShape(QStringLiteral("cellBox"), QRectF(0, 0, 30, 3.17))
        ->setStretchWithParent(true);
    Element *status = region->children()->addDBText(QStringLiteral("status"), QRectF(1, 0, 28, 3), "STATUS");
    status->font().sizePt = 7;
    status->setWordWrap(true);

    const Document doc = r->generate();
    const QList<Placed> statuses = named(doc, QStringLiteral("status"));
    QCOMPARE(statuses.size(), 2);
    const DrawItem &wrapped = statuses[0].item;
    QVERIFY(wrapped.lines.size() >= 3);
    // Joining with a space and simplifying both sides makes the check independent of whether a
    // wrapped line keeps the space at its break; a lost or repeated word still shows.
    QCOMPARE(wrapped.lines.join(QLatin1Char(' ')).simplified(), longStatus.simplified());
    for (const QString &line : wrapped.lines)
        QVERIFY(TextMeasurer::instance().textWidthMm(wrapped.font, line) <= 28 + 0.01);
    // The row height is read from a box that holds no text, so it is the height the band reached
    // and not that of the wrapped item itself.
    const double rowHeight = named(doc, QStringLiteral("boxSeq")).first().item.rectMm.height();
    QVERIFY(rowHeight >= wrapped.rectMm.height());
    QVERIFY(rowHeight > 3.17);
    for (const char *name : {"boxSeq", "boxStatus", "cellBox"}) {
        const QList<Placed> boxes = named(doc, QString::fromLatin1(name));
        QCOMPARE(boxes[0].item.rectMm.height(), rowHeight);
        QCOMPARE(boxes[1].item.rectMm.height(), 3.17); // the next row is one line again
        QCOMPARE(boxes[1].item.rectMm.top(), boxes[0].item.rectMm.bottom());
    }
}

void tst_ReportLayout::newspaperColumnsFillDownThenAcross()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    // 247 mm of body holds 24 rows of 10 mm per column: 60 rows fill three columns of page 1
    auto r = newReport(rowsOf(carcasses({1}, 1, 60), keep));
    Band *detail = r->addBand(Band::Type::Detail, 10);
    // Down fills a column to the body's end before it starts the next. A 25th row would end at 250
    // mm, past the 247 mm, so it opens the second column. The offsets count from the left margin:
    // 10 + 60 + 2 = 72 mm for its text.
    detail->setColumns({0, 60, 120}, Band::ColumnOrder::Down);
    detail->addDBText(QStringLiteral("seq"), QRectF(2, 0, 20, 4), QStringLiteral("SEQ"));
    r->addBand(Band::Type::Summary, 5)
        ->addLabel(QStringLiteral("end"), QRectF(0, 0, 20, 4), QStringLiteral("fim"));

    const Document doc = r->generate();
    QCOMPARE(doc.pageCount(), 1);
    const QList<Placed> rows = named(doc, QStringLiteral("seq"));
    QCOMPARE(rows.size(), 60);
    const auto at = [&](int seq) { return rows[seq - 1].item.rectMm.topLeft(); };
    QCOMPARE(at(1), QPointF(12, kBodyTop));
    QCOMPARE(at(24), QPointF(12, kBodyTop + 230));
    QCOMPARE(at(25), QPointF(72, kBodyTop));
    QCOMPARE(at(49), QPointF(132, kBodyTop));
    // Row 60 is the twelfth of the third column, 11 × 10 mm below its first row.
    QCOMPARE(at(60), QPointF(132, kBodyTop + 110));
    // what follows the columns starts below the longest column
    QCOMPARE(named(doc, QStringLiteral("end")).first().item.rectMm.top(), kBodyTop + 240);
}

void tst_ReportLayout::subReportColumnsHeadEachColumnAndKeepLotsWhole()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    // lot 1: 30 sides; lot 2: 20 sides, too many for what lot 1 leaves of the first column; lot 3: 60
    // sides, more than a whole column
    QList<QVariantList> sideRows;
    // Numbers the sides over the three lots: 1 to 30, 31 to 50 and 51 to 110. The checks below
    // address a row by this number.
    int seq = 0;
    for (const auto &[lot, count] : {std::pair{1, 30}, std::pair{2, 20}, std::pair{3, 60}}) {
        for (int i = 0; i < count; ++i)
            sideRows.append({1, lot, ++seq, QStringLiteral("UE")});
    }
    MemoryPipeline *sides = rowsOf(sideRows, keep);
    // A single outer row makes the detail band print once, so the sub-report inside it runs
    // through its own rows once.
    auto r = newReport(rowsOf({{1, 0, 0, QString()}}, keep));
    report::Group *chamber = r->addGroup(QStringLiteral("CAMARA"));
    chamber->setReprintHeader(true);
    chamber->header()->setHeightMm(10);
    chamber->header()->addLabel(QStringLiteral("chamber"), QRectF(0, 0, 40, 4), QStringLiteral("Câmara 1"));
    Element *sub =
        r->addBand(Band::Type::Detail, 5)->addSubReport(QStringLiteral("sides"), QRectF(0, 0, 190, 5));
    r->addBand(Band::Type::Summary, 5)->addLabel(QStringLiteral("end"), QRectF(0, 0, 20, 4), "fim");
    Report *body = sub->subReport();
    body->setPipeline(sides);
    body->addBand(Band::Type::ColumnHeader, 8)
        ->addLabel(QStringLiteral("heading"), QRectF(1, 2, 20, 4), QStringLiteral("Seq."));
    report::Group *lot = body->addGroup(QStringLiteral("LOTE"));
    // Inside columns the lot is kept whole in a column and not just on a page. A column has 277 -
    // 48 = 229 mm: lot 1 takes 30 × 5 + 4 = 154 and leaves 75, too little for lot 2's 104. Lot 3
    // needs 304 mm, more than an empty column offers, so it starts where it is and runs on.
    lot->setKeepTogether(true);
    lot->footer()->setHeightMm(4);
    lot->footer()
        ->addCalc(QStringLiteral("lotTotal"), QRectF(0, 0, 20, 4), Element::Calc::Count,
                  QStringLiteral("SEQ"))
        ->setResetGroup(lot);
    Band *row = body->addBand(Band::Type::Detail, 5);
    // Column offsets count from the sub-report's left edge, which lies on the 10 mm margin, and
    // the text sits 2 mm inside: x is 12 mm in the first column and 107 mm in the second.
    row->setColumns({0, 95}, Band::ColumnOrder::Down);
    row->addDBText(QStringLiteral("seq"), QRectF(2, 0, 20, 4), QStringLiteral("SEQ"));

    const Document doc = r->generate();
    QCOMPARE(doc.pageCount(), 2);
    const QList<Placed> rows = named(doc, QStringLiteral("seq"));
    QCOMPARE(rows.size(), 110);
    const auto at = [&](int s) { return std::pair{rows[s - 1].page, rows[s - 1].item.rectMm.topLeft()}; };
    // columns start under the chamber header (30 + 10) and their heading (8)
    const double top = kBodyTop + 10 + 8;
    QCOMPARE(at(1), std::pair(1, QPointF(12, top)));
    QCOMPARE(at(30), std::pair(1, QPointF(12, top + 29 * 5)));
    // lot 2 does not fit the rest of the first column: it moves whole to the top of the second
    QCOMPARE(at(31), std::pair(1, QPointF(107, top)));
    // lot 3 follows it, fills the second column and goes on in the first column of page 2
    QCOMPARE(at(51), std::pair(1, QPointF(107, top + 20 * 5 + 4)));
    // Lot 3 starts at 48 + 104 = 152 mm, so 125 mm or 25 rows are left in the second column: side
    // 75 closes it and side 76 opens page 2. The remaining 35 rows with their total take 179 mm
    // there and stay in the first column, which is why page 2 has one heading and not two.
    const int inSecond = int((kBodyBottom - (top + 104)) / 5);
    QCOMPARE(at(50 + inSecond), std::pair(1, QPointF(107, top + 104 + (inSecond - 1) * 5)));
    QCOMPARE(at(51 + inSecond), std::pair(2, QPointF(12, top)));

    // the heading tops every column the rows reach, on every page
    QList<std::pair<int, QPointF>> headings;
    for (const Placed &p : named(doc, QStringLiteral("heading")))
        headings.append({p.page, p.item.rectMm.topLeft()});
    QCOMPARE(headings, (QList<std::pair<int, QPointF>>{{1, QPointF(11, kBodyTop + 12)},
                                                       {1, QPointF(106, kBodyTop + 12)},
                                                       {2, QPointF(11, kBodyTop + 12)}}));
    QCOMPARE(named(doc, QStringLiteral("chamber")).size(), 2);

    // each lot's total closes it in its own column
    const QList<Placed> totals = named(doc, QStringLiteral("lotTotal"));
    QCOMPARE(texts(totals), (QStringList{"30", "20", "60"}));
    QCOMPARE(totals[0].item.rectMm.topLeft(), QPointF(10, top + 150));
    QCOMPARE(totals[1].item.rectMm.topLeft(), QPointF(105, top + 100));
    QCOMPARE(totals[2].page, 2);
    QCOMPARE(totals[2].item.rectMm.left(), 10.0);
    // what follows the sub-report starts below its longer column
    const Placed end = named(doc, QStringLiteral("end")).first();
    QCOMPARE(end.page, 2);
    // On page 2 the 35 rows end at 48 + 175 = 223 mm and the total at 227 mm; the closing band
    // starts there, without a gap.
    QCOMPARE(end.item.rectMm.top(), totals[2].item.rectMm.bottom());
    checkPagesClean(doc);
}

void tst_ReportLayout::lotListFillsAcrossThenDown()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    QList<QVariantList> lots;
    for (int i = 1; i <= 10; ++i)
        lots.append({1, i, i, QString()});
    MemoryPipeline *lotRows = rowsOf(lots, keep);
    auto r = newReport(rowsOf(carcasses({1}, 1, 1), keep));
    Band *detail = r->addBand(Band::Type::Detail, 10);
    detail->addLabel(QStringLiteral("caption"), QRectF(0, 1, 30, 4),
                     QStringLiteral("Identificação dos Lotes:"));
    // The sub-report is designed one line high, so its second line is pure growth. That line would
    // still end at 1 + 7.94 = 8.94 mm, inside the 10 mm band, yet the band becomes 13.97 mm high:
    // growth is added to the designed height and the blank below is kept.
    Element *list = detail->addSubReport(QStringLiteral("lotList"), QRectF(40, 1, 48.68, 3.97));
    list->subReport()->setPipeline(lotRows);
    Band *lotBand = list->subReport()->addBand(Band::Type::Detail, 3.97);
    // Across fills a line of eight columns before going down, so lots 1 to 8 share the first line
    // and lots 9 and 10 start the second.
    lotBand->setColumns({3.810, 8.842, 13.874, 18.905, 23.937, 28.969, 34.001, 39.032},
                        Band::ColumnOrder::Across);
    lotBand->addDBText(QStringLiteral("lot"), QRectF(0.79, 0, 3.17, 3.5), QStringLiteral("LOTE"));
    detail->addShape(QStringLiteral("frame"), QRectF(0, 0, 190, 10))->setStretchWithParent(true);

    const Document doc = r->generate();
    const QList<Placed> lotItems = named(doc, QStringLiteral("lot"));
    QCOMPARE(lotItems.size(), 10);
    const double top = kBodyTop + 1;
    QCOMPARE(lotItems[0].item.rectMm.topLeft(), QPointF(10 + 40 + 3.810 + 0.79, top));
    QCOMPARE(lotItems[7].item.rectMm.topLeft(), QPointF(10 + 40 + 39.032 + 0.79, top));
    QCOMPARE(lotItems[8].item.rectMm.topLeft(), QPointF(10 + 40 + 3.810 + 0.79, top + 3.97));
    // the band grew by the second line, and its frame with it
    QCOMPARE(named(doc, QStringLiteral("frame")).first().item.rectMm.height(), 10 + 3.97);
}

void tst_ReportLayout::hiddenElementsKeepTheOthersInPlace()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    // Builds the same report twice, differing just in visibility. The Document is returned by
    // value and stays usable after the local report is gone; the pipelines go into the outer
    // `keep`.
    const auto build = [&](bool showCell) {
        auto r = newReport(rowsOf(carcasses({1}, 1, 2), keep));
        Band *detail = r->addBand(Band::Type::Detail, 4);
        detail->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));
        Element *cell = detail->addRegion(QStringLiteral("cell"), QRectF(20, 0, 30, 4));
        Element *status =
            cell->children()->addDBText(QStringLiteral("status"), QRectF(0, 0, 30, 4), "STATUS");
        status->setWordWrap(true);
        detail->addDBText(QStringLiteral("lote"), QRectF(50, 0, 20, 4), QStringLiteral("LOTE"));
        Band *footer = r->band(Band::Type::PageFooter);
        footer->addLabel(QStringLiteral("issued"), QRectF(100, 1, 20, 4), QStringLiteral("Emissão:"));
        // A handler of the page header switches an element of the page footer, so it has to run
        // before the footer of the same page is laid out. The captured band pointer belongs to the
        // report, which lives until generate() has returned.
        r->band(Band::Type::PageHeader)->setBeforePrint([footer, showCell] {
            footer->find(QStringLiteral("issued"))->setVisible(showCell);
        });
        // Only the region is hidden; `status` keeps its own visible flag and must vanish with its
        // parent.
        cell->setVisible(showCell);
        return r->generate();
    };
    const Document shown = build(true);
    const Document hidden = build(false);
    QVERIFY(named(hidden, QStringLiteral("status")).isEmpty());
    QVERIFY(named(hidden, QStringLiteral("issued")).isEmpty());
    QCOMPARE(named(shown, QStringLiteral("issued")).size(), 1);
    // Whole rectangles are compared, so a neighbour that slid into the gap or a row that changed
    // its height would fail here.
    for (const char *name : {"seq", "lote", "pages", "title"}) {
        const QList<Placed> a = named(shown, QString::fromLatin1(name));
        const QList<Placed> b = named(hidden, QString::fromLatin1(name));
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
            QCOMPARE(b[i].item.rectMm, a[i].item.rectMm);
    }
}

void tst_ReportLayout::subReportContinuesAcrossPages()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    MemoryPipeline *sides = rowsOf(carcasses({1}, 1, 70), keep);
    auto r = newReport(rowsOf({{1, 0, 0, QString()}}, keep));
    Band *detail = r->addBand(Band::Type::Detail, 12);
    detail->addLabel(QStringLiteral("before"), QRectF(0, 0, 50, 4), QStringLiteral("Câmara 1"));
    Element *sub = detail->addSubReport(QStringLiteral("sides"), QRectF(0, 6, 190, 5));
    Element *after = detail->addLabel(QStringLiteral("after"), QRectF(0, 11, 50, 1), QStringLiteral("fim"));
    // The label is designed at 11 mm, exactly where the sub-report is designed to end (6 + 5).
    // Shifting with it keeps that zero gap, so the label prints right at the real end of the list,
    // on whichever page that is.
    after->setShiftRelativeTo(sub);
    Report *body = sub->subReport();
    body->setPipeline(sides);
    body->addBand(Band::Type::ColumnHeader, 6)
        ->addLabel(QStringLiteral("heading"), QRectF(0, 0, 20, 5), "Seq.");
    body->addBand(Band::Type::Detail, 5)->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), "SEQ");
    body->addBand(Band::Type::Summary, 5)
        ->addCalc(QStringLiteral("count"), QRectF(0, 0, 20, 4), Element::Calc::Count, QStringLiteral("SEQ"));

    const Document doc = r->generate();
    const QList<Placed> rows = named(doc, QStringLiteral("seq"));
    QCOMPARE(rows.size(), 70);
    // On page 1 the list starts at 36 mm and its rows at 42 mm, so 47 of them fit; the other 23
    // follow on page 2 under the repeated heading.
    QVERIFY(doc.pageCount() >= 2);
    for (int i = 1; i < rows.size(); ++i) {
        QCOMPARE(rows[i].item.text().toInt(), i + 1);
        if (rows[i].page == rows[i - 1].page)
            QCOMPARE(rows[i].item.rectMm.top(), rows[i - 1].item.rectMm.top() + 5);
    }
    // the heading opens the list and heads every further page of it
    const QList<Placed> headings = named(doc, QStringLiteral("heading"));
    QCOMPARE(headings.size(), doc.pageCount());
    // The first heading stands 6 mm down because the sub-report does so in its band; on the next
    // page the list goes on at the very top of the body.
    QCOMPARE(headings[0].item.rectMm.top(), kBodyTop + 6);
    QCOMPARE(headings[1].item.rectMm.top(), kBodyTop);
    QCOMPARE(named(doc, QStringLiteral("count")).first().item.text(), QStringLiteral("70"));
    // the label placed after the sub-report follows its real end
    const Placed count = named(doc, QStringLiteral("count")).first();
    const Placed end = named(doc, QStringLiteral("after")).first();
    QCOMPARE(end.page, count.page);
    // 5 mm is the height of the summary band that holds the count, the last band of the list.
    QCOMPARE(end.item.rectMm.top(), count.item.rectMm.top() + 5);
    checkPagesClean(doc);
}

void tst_ReportLayout::totalsRowStaysWithTheLastRow()
{
    // a list of 5 mm rows under a 6 mm heading, closed by a totals band kept with its last row; the
    // row count walks the list's end across the bottom of the first page
    for (int count = 40; count <= 50; ++count) {
        std::vector<std::unique_ptr<MemoryPipeline>> keep;
        MemoryPipeline *sides = rowsOf(carcasses({1}, 1, count), keep);
        auto r = newReport(rowsOf({{1, 0, 0, QString()}}, keep));
        Element *sub =
            r->addBand(Band::Type::Detail, 5)->addSubReport(QStringLiteral("sides"), QRectF(0, 0, 190, 5));
        Report *body = sub->subReport();
        body->setPipeline(sides);
        body->addBand(Band::Type::ColumnHeader, 6)
            ->addLabel(QStringLiteral("heading"), QRectF(0, 0, 20, 5), "Seq.");
        body->addBand(Band::Type::Detail, 5)->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), "SEQ");
        Band *totals = body->addBand(Band::Type::Summary, 5);
        // Ties the totals to the row before them. Without it, 48 rows would fill page 1 and leave
        // the totals alone on page 2.
        totals->setKeepWithPrevious(true);
        totals->addCalc(QStringLiteral("count"), QRectF(0, 0, 20, 4), Element::Calc::Count,
                        QStringLiteral("SEQ"));

        const Document doc = r->generate();
        const QString at = QStringLiteral("%1 rows").arg(count);
        const QList<Placed> rows = named(doc, QStringLiteral("seq"));
        QCOMPARE(rows.size(), count);
        const Placed total = named(doc, QStringLiteral("count")).first();
        QVERIFY2(total.page == rows.last().page, qPrintable(at));
        QVERIFY2(total.item.rectMm.top() == rows.last().item.rectMm.top() + 5, qPrintable(at));
        // the rows before the moved one fill the first page as before
        QVERIFY2(rows.first().page == 1, qPrintable(at));
        checkPagesClean(doc);
    }
}

void tst_ReportLayout::headingNotRepeatedOverTheSummaryAlone()
{
    // 47 rows fill the first page; the closing band (not kept with them) runs onto the next page
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf({{1, 0, 0, QString()}}, keep));
    Element *sub =
        r->addBand(Band::Type::Detail, 5)->addSubReport(QStringLiteral("sides"), QRectF(0, 0, 190, 5));
    Report *body = sub->subReport();
    body->setPipeline(rowsOf(carcasses({1}, 1, 47), keep));
    body->addBand(Band::Type::ColumnHeader, 6)
        ->addLabel(QStringLiteral("heading"), QRectF(0, 0, 20, 5), "Seq.");
    body->addBand(Band::Type::Detail, 5)->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), "SEQ");
    // The label is as high as its band, so there is no blank below it that could hang over the
    // body's end. The heading and rows take 6 + 235 = 241 mm and leave 6 mm, too little for 10.
    body->addBand(Band::Type::Summary, 10)
        ->addLabel(QStringLiteral("legend"), QRectF(0, 0, 50, 10), QStringLiteral("Legenda"));

    const Document doc = r->generate();
    QCOMPARE(named(doc, QStringLiteral("seq")).last().page, 1);
    const Placed legend = named(doc, QStringLiteral("legend")).first();
    QCOMPARE(legend.page, 2);
    QCOMPARE(legend.item.rectMm.top(), kBodyTop);
    // Page 2 holds the legend but no row, so a second heading there would stand over nothing.
    QCOMPARE(named(doc, QStringLiteral("heading")).size(), 1);
}

void tst_ReportLayout::blankBelowTheLastItemDoesNotPushABand_data()
{
    // QFETCH looks the columns up by these names and types, so they have to match the variables of
    // the test.
    QTest::addColumn<double>("itemTopMm");
    QTest::addColumn<int>("page");
    // 47 rows of 5 mm leave 12 mm of the body; the closing band is 20 mm high
    QTest::newRow("item ends inside the room left: same page") << 2.0 << 1;
    // The item ends at 8 + 4 = 12 mm, exactly the room left, and has to count as fitting; at 9 mm
    // it would end at 13 mm and cross the edge.
    QTest::newRow("item ends exactly at the body's end: same page") << 8.0 << 1;
    QTest::newRow("item would cross into the footer: next page") << 9.0 << 2;
}

void tst_ReportLayout::blankBelowTheLastItemDoesNotPushABand()
{
    QFETCH(double, itemTopMm);
    QFETCH(int, page);
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf(carcasses({1}, 1, 47), keep));
    r->addBand(Band::Type::Detail, 5)
        ->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));
    r->addBand(Band::Type::Summary, 20)
        ->addLabel(QStringLiteral("signature"), QRectF(0, itemTopMm, 50, 4), QStringLiteral("Inspetor"));

    const Document doc = r->generate();
    QCOMPARE(named(doc, QStringLiteral("seq")).last().page, 1);
    const Placed signature = named(doc, QStringLiteral("signature")).first();
    QCOMPARE(signature.page, page);
    // On page 1 the band starts under the rows, at 30 + 235 = 265 mm. If it moves, it starts at
    // the top of the body and the item keeps its offset inside the band.
    QCOMPARE(signature.item.rectMm.top(), (page == 1 ? kBodyTop + 47 * 5 : kBodyTop) + itemTopMm);
    // When the band stays on page 1, the 8 mm of it that hang over the body's end are blank and
    // must not open a second page.
    QCOMPARE(doc.pageCount(), page);
    checkPagesClean(doc);
}

void tst_ReportLayout::pageNumberOfCountResolvedAfterLastPage()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf(carcasses({1, 2, 3}, 1, 1), keep));
    r->addGroup(QStringLiteral("CAMARA"))->setNewPage(true);
    r->addBand(Band::Type::Detail, 5)
        ->addSystemVariable(QStringLiteral("inBody"), QRectF(0, 0, 30, 4),
                            Element::SystemVariable::PageNumber);

    const Document doc = r->generate();
    // The total is unknown while the first pages are laid out, so this text is completed after the
    // last one. The plain page number in the body is known as soon as its row prints.
    QCOMPARE(texts(named(doc, QStringLiteral("pages"))),
             (QStringList{"Página 1 de 3", "Página 2 de 3", "Página 3 de 3"}));
    QCOMPARE(texts(named(doc, QStringLiteral("inBody"))), (QStringList{"1", "2", "3"}));
}

void tst_ReportLayout::bandTallerThanAPageIsContinued()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    QStringList words;
    // The words differ from each other, so a line that is lost, repeated or out of order at a page
    // break can be told from its neighbours.
    for (int i = 1; i <= 200; ++i)
        words.append(QStringLiteral("linha%1").arg(i));
    auto r = newReport(rowsOf({{1, 1, 1, words.join(QLatin1Char('\n'))}}, keep));
    Band *detail = r->addBand(Band::Type::Detail, 5);
    detail->addShape(QStringLiteral("box"), QRectF(0, 0, 100, 5))->setStretchWithParent(true);
    detail->addDBText(QStringLiteral("status"), QRectF(1, 0, 98, 4), QStringLiteral("STATUS"))
        ->setWordWrap(true);

    const Document doc = r->generate();
    QCOMPARE(doc.pageCount(), 3); // 200 lines of about 3.2 mm
    QStringList printed;
    // Joins the pieces of the one text item in page order; together they have to give back the 200
    // lines exactly. The stretched box is drawn once per piece, hence three of them.
    for (const Placed &p : named(doc, QStringLiteral("status")))
        printed += p.item.lines;
    QCOMPARE(printed, words);
    QCOMPARE(named(doc, QStringLiteral("box")).size(), 3);
    checkPagesClean(doc);
}

void tst_ReportLayout::pageBandsLeavingNoRoomStillTerminate()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf(carcasses({1}, 1, 3), keep));
    // A header of 300 mm is taller than the 297 mm of the paper, so nothing is left for the body
    // and no row can ever fit.
    r->band(Band::Type::PageHeader)->setHeightMm(300);
    r->addBand(Band::Type::Detail, 5)
        ->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));
    const Document doc = r->generate();
    QVERIFY(doc.pageCount() >= 1);
    // The bound allows a page per row at the most; how the rows are spread is left open. What
    // counts is that looking for a page with enough room comes to an end.
    QVERIFY(doc.pageCount() <= 3);
}

void tst_ReportLayout::emptyDataPrintsHeadersAndSummary()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    // With no rows no group is ever opened, so the chamber header and the detail band are absent.
    // The page header, the page footer and the summary do not depend on a row and still make one
    // page.
    auto r = newReport(rowsOf({}, keep));
    Group *chamber = r->addGroup(QStringLiteral("CAMARA"));
    chamber->header()->setHeightMm(5);
    chamber->header()->addLabel(QStringLiteral("camara"), QRectF(0, 0, 20, 4), QStringLiteral("Câmara:"));
    r->addBand(Band::Type::Detail, 5)
        ->addDBText(QStringLiteral("seq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));
    r->addBand(Band::Type::Summary, 5)
        ->addCalc(QStringLiteral("count"), QRectF(0, 0, 20, 4), Element::Calc::Count, {});

    const Document doc = r->generate();
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(named(doc, QStringLiteral("seq")).isEmpty());
    QVERIFY(named(doc, QStringLiteral("camara")).isEmpty());
    // A count over nothing prints 0 and not an empty text.
    QCOMPARE(texts(named(doc, QStringLiteral("count"))), QStringList{"0"});
    QCOMPARE(texts(named(doc, QStringLiteral("pages"))), QStringList{"Página 1 de 1"});
}

void tst_ReportLayout::zeroSizeElementsDrawNothing()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf(carcasses({1}, 1, 1), keep));
    Band *detail = r->addBand(Band::Type::Detail, 5);
    // Wrapping into a width of zero is the hard case: no character fits a line, so the wrapping
    // must not wait for one that does.
    detail->addLabel(QStringLiteral("noWidth"), QRectF(0, 0, 0, 4), QStringLiteral("texto"))
        ->setWordWrap(true);
    detail->addShape(QStringLiteral("noBox"), QRectF(10, 0, 0, 0));
    detail->addImage(QStringLiteral("noLogo"), QRectF(20, 0, 30, 4));
    // Data that is no picture is refused with false, and the element stays without an image; it
    // then draws nothing although its box has a size.
    QVERIFY(!detail->find(QStringLiteral("noLogo"))->loadImageData(QByteArray("not a bitmap")));
    detail->addDBText(QStringLiteral("seq"), QRectF(60, 0, 20, 4), QStringLiteral("SEQ"));
    // Both the band and its label have no height, so not even the text may show.
    r->addBand(Band::Type::Summary, 0)->addLabel(QStringLiteral("zeroBand"), QRectF(0, 0, 20, 0), "x");

    const Document doc = r->generate();
    for (const char *name : {"noWidth", "noBox", "noLogo", "zeroBand"})
        QVERIFY2(named(doc, QString::fromLatin1(name)).isEmpty(), name);
    QCOMPARE(named(doc, QStringLiteral("seq")).first().item.rectMm.top(), kBodyTop);
}

void tst_ReportLayout::countRestartsAtEachGroup()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf(carcasses({1}, 3, 4), keep));
    Group *lot = r->addGroup(QStringLiteral("LOTE"));
    // The detail band holds no element: the counts come from the rows of the pipeline and not from
    // printed items.
    r->addBand(Band::Type::Detail, 5);
    Element *perLot =
        lot->footer()->addCalc(QStringLiteral("perLot"), QRectF(0, 0, 20, 4), Element::Calc::Count, "SEQ");
    // Restarts the count at each new lot, giving 4, 4, 4; without a reset group it would run on to
    // 4, 8, 12. The sum in the summary has no reset group and covers the 12 rows of the report.
    perLot->setResetGroup(lot);
    perLot->setDisplayFormat(QStringLiteral("#,0;-#,0"));
    lot->footer()->setHeightMm(5);
    r->addBand(Band::Type::Summary, 5)
        ->addCalc(QStringLiteral("sum"), QRectF(0, 0, 20, 4), Element::Calc::Sum, "SEQ");

    const Document doc = r->generate();
    QCOMPARE(texts(named(doc, QStringLiteral("perLot"))), (QStringList{"4", "4", "4"}));
    QCOMPARE(texts(named(doc, QStringLiteral("sum"))), QStringList{"78"}); // 1 + 2 + ... + 12
}

void tst_ReportLayout::beforePrintColoursEachRowAfresh()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    MemoryPipeline *rows = rowsOf({{1, 1, 1, "UE"}, {1, 1, 2, "GRAXARIA"}, {1, 1, 3, "UE"}}, keep);
    auto r = newReport(rows);
    Band *detail = r->addBand(Band::Type::Detail, 5);
    Element *box = detail->addShape(QStringLiteral("box"), QRectF(0, 0, 50, 5));
    Element *text =
        detail->addDBText(QStringLiteral("status"), QRectF(1, 0, 48, 4), QStringLiteral("STATUS"));
    // Runs before a row is laid out, with the pipeline standing on that row, so value() reads the
    // row about to print. The pointers are captured by copy; what they point to belongs to the
    // report and to `keep`, which outlive the call to generate().
    detail->setBeforePrint([=] {
        const bool rendering = rows->value(QStringLiteral("STATUS")).toString() == QLatin1String("GRAXARIA");
        // Sets the colour in both cases because the element keeps what the last row gave it:
        // without the white branch row 3 would stay red after row 2.
        box->setFill(rendering ? QColor(Qt::red) : QColor(Qt::white));
        text->setColor(rendering ? QColor(Qt::white) : QColor(Qt::black));
    });
    QStringList printedOrder;
    // Called as the text prints, so the list records one entry per row in print order, read from
    // the pipeline at that moment.
    text->setOnPrint([&] { printedOrder.append(rows->value(QStringLiteral("SEQ")).toString()); });

    const Document doc = r->generate();
    const QList<Placed> boxes = named(doc, QStringLiteral("box"));
    const QList<Placed> statuses = named(doc, QStringLiteral("status"));
    QCOMPARE(boxes[1].item.fill, std::optional<QColor>(Qt::red));
    QCOMPARE(statuses[1].item.color, QColor(Qt::white));
    QCOMPARE(boxes[2].item.fill, std::optional<QColor>(Qt::white));
    QCOMPARE(statuses[2].item.color, QColor(Qt::black));
    QCOMPARE(printedOrder, (QStringList{"1", "2", "3"}));
}

void tst_ReportLayout::footerReadsTheGroupsLastRow()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf(carcasses({4, 9}, 1, 3), keep));
    Group *chamber = r->addGroup(QStringLiteral("CAMARA"));
    chamber->footer()->setHeightMm(5);
    // The end of chamber 4 is noticed when chamber 9's first row (SEQ 4) comes up, yet the footer
    // has to show SEQ 3. Its fields must therefore be read from the last row of the closing group
    // and not from the row that ended it.
    chamber->footer()->addDBText(QStringLiteral("lastSeq"), QRectF(0, 0, 20, 4), QStringLiteral("SEQ"));
    r->addBand(Band::Type::Detail, 5);

    const Document doc = r->generate();
    QCOMPARE(texts(named(doc, QStringLiteral("lastSeq"))), (QStringList{"3", "6"}));
}

void tst_ReportLayout::elementsFollowAStretchedNeighbour()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf({{1, 1, 1, QStringLiteral("a\nb\nc\nd")}}, keep));
    // The report has no detail band, so the summary is the only body band, and its field reads the
    // one row of the data.
    Band *summary = r->addBand(Band::Type::Summary, 40);
    Element *legend =
        summary->addDBText(QStringLiteral("legend"), QRectF(0, 5, 50, 4), QStringLiteral("STATUS"));
    legend->setWordWrap(true);
    Element *next =
        summary->addLabel(QStringLiteral("nextLegend"), QRectF(0, 12, 50, 4), QStringLiteral("x"));
    // Keeps the designed gap to the legend: 12 - (5 + 4) = 3 mm below its real bottom.
    next->setShiftRelativeTo(legend);
    Element *signature = summary->addLabel(QStringLiteral("signature"), QRectF(0, 30, 50, 4), "Inspetor");
    // Moves by what the band grew and not relative to a named neighbour. The legend is what grows
    // here, so that is the legend's growth.
    signature->setShiftWithParent(true);
    // Without a shift setting the element keeps its designed place, even though the legend has
    // grown past its height.
    Element *beside = summary->addLabel(QStringLiteral("beside"), QRectF(60, 12, 50, 4), QStringLiteral("y"));

    const Document doc = r->generate();
    const QRectF legendRect = named(doc, QStringLiteral("legend")).first().item.rectMm;
    const double growth = legendRect.height() - 4;
    // More than 5 mm of growth brings the legend's bottom below 14 mm, past the 12 mm where the
    // next label was designed, so the shift really is needed for the two not to overlap.
    QVERIFY(growth > 5);
    QCOMPARE(named(doc, QStringLiteral("nextLegend")).first().item.rectMm.top(), legendRect.bottom() + 3);
    QCOMPARE(named(doc, QStringLiteral("signature")).first().item.rectMm.top(), kBodyTop + 30 + growth);
    QCOMPARE(named(doc, QStringLiteral("beside")).first().item.rectMm.top(), kBodyTop + 12);
}

void tst_ReportLayout::chamberMapRunsOverPagesWithBothHeadings()
{
    // The shape of the chamber map: chambers on new pages, each chamber's carcass sides in a sub-report
    // grouped by lot, lots kept together, and the chamber's lot list refreshed before its header.
    MemoryPipeline chambers({"CAMARA"}, {{"C1"}, {"C2"}});
    MemoryPipeline lots({"LOTE"}, {});
    MemoryPipeline sides({"LOTE", "SEQ"}, {});
    const QHash<QString, QList<int>> lotSizes{{"C1", {30, 30, 60}}, {"C2", {5}}};

    Report r(QStringLiteral("r08"));
    r.setPageSetup(PageSetup::a4Landscape());
    r.setPipeline(&chambers);
    r.addBand(Band::Type::PageHeader, 42.33)->addLabel("ppLabel11", QRectF(180, 8.73, 104.51, 5.82), "Mapa");
    r.addBand(Band::Type::PageFooter, 7.94)->addLine("ppLine", QRectF(0, 0, 284.3, 0));
    Group *chamber = r.addGroup(QStringLiteral("CAMARA"));
    chamber->setNewPage(true);
    Band *chamberHeader = chamber->header();
    chamberHeader->setHeightMm(17.46);
    chamberHeader->addShape("ppShape14", QRectF(0, 0, 284.3, 17.46))->setStretchWithParent(true);
    chamberHeader->addDBText("ppDBText20", QRectF(15.61, 1.06, 88.11, 4), "CAMARA");
    Element *lotList = chamberHeader->addSubReport("ppSubReport1", QRectF(146.31, 10.05, 48.68, 3.97));
    lotList->subReport()->setPipeline(&lots);
    Band *lotLine = lotList->subReport()->addBand(Band::Type::Detail, 3.97);
    lotLine->setColumns({3.810, 8.842, 13.874, 18.905, 23.937, 28.969, 34.001, 39.032},
                        Band::ColumnOrder::Across);
    lotLine->addDBText("ppDBText1", QRectF(0.79, 0, 3.17, 3.5), "LOTE");
    // Runs before each print of the chamber header, reprints included, and fills the lot list from
    // the chamber the outer pipeline stands on. Setting the same rows again makes the list start
    // over, so each page shows it in full.
    chamberHeader->setBeforePrint([&] {
        QList<QVariantList> rows;
        const QList<int> sizes = lotSizes.value(chambers.value("CAMARA").toString());
        for (int lot = 1; lot <= sizes.size(); ++lot)
            rows.append(QVariantList{lot});
        lots.setRows({"LOTE"}, rows);
    });

    Band *detail = r.addBand(Band::Type::Detail, 3.17);
    // Has to fill `sides` before the sub-report in this band starts to read them. `seq` begins at
    // 1 for each chamber, so C1 gives 1 to 120 and C2 gives 1 to 5.
    detail->setBeforePrint([&] {
        QList<QVariantList> rows;
        const QList<int> sizes = lotSizes.value(chambers.value("CAMARA").toString());
        int seq = 0;
        for (int lot = 1; lot <= sizes.size(); ++lot) {
            for (int i = 0; i < sizes[lot - 1]; ++i)
                rows.append({lot, ++seq});
        }
        sides.setRows({"LOTE", "SEQ"}, rows);
    });
    Report *body = detail->addSubReport("ppSubReport2", QRectF(0, 0, 284.3, 3.17))->subReport();
    body->setPipeline(&sides);
    Group *lot = body->addGroup(QStringLiteral("LOTE"));
    lot->setKeepTogether(true);
    lot->header()->setHeightMm(9.26);
    lot->header()->addLabel("ppLabel5", QRectF(1.23, 2.65, 4.76, 3), "Lote");
    lot->footer()->setHeightMm(3.17);
    Element *count =
        lot->footer()->addCalc("ppDBCalc1", QRectF(11.11, 0, 7.14, 3), Element::Calc::Count, "SEQ");
    count->setResetGroup(lot);
    body->addBand(Band::Type::Detail, 3.17)->addDBText("ppDBText2", QRectF(1.23, 0, 5.12, 3), "SEQ");

    const Document doc = r.generate();
    // This page setup has its own margins of 6.35 mm, so the limits of the portrait frame do not
    // apply. The body runs from 48.68 to 195.71 mm, which is 147.03 mm, and the chamber header
    // leaves 129.57 mm of it for the sides.
    const double bodyTop = 6.35 + 42.33;
    const double footerTop = 210 - 6.35 - 7.94;
    for (const Page &page : doc.pages) {
        for (const DrawItem &item : page.items) {
            if (item.element != QLatin1String("ppLine"))
                QVERIFY2(item.rectMm.normalized().bottom() <= footerTop + 0.01, qPrintable(item.element));
        }
    }
    // C1 takes pages 1 to 4, C2 page 5; the chamber header heads every page of its chamber
    QCOMPARE(doc.pageCount(), 5);
    const QList<Placed> chamberHeads = named(doc, "ppDBText20");
    QCOMPARE(texts(chamberHeads), (QStringList{"C1", "C1", "C1", "C1", "C2"}));
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(chamberHeads[i].page, i + 1);
        QCOMPARE(chamberHeads[i].item.rectMm.top(), bodyTop + 1.06);
    }
    // C1's header prints on four pages and lists lots 1, 2 and 3 each time; C2's lists its single
    // lot: four times "123" and then "1".
    QCOMPARE(texts(named(doc, "ppDBText1")).join(QString()), QStringLiteral("1231231231231"));
    // Three lots fit the first line of eight columns, so the list does not grow and the frame
    // keeps its designed height.
    QCOMPARE(named(doc, "ppShape14").first().item.rectMm.height(), 17.46);

    // lot 2 does not fit under lot 1 and moves whole to page 2; lot 3, longer than a page, starts under
    // it and runs on over pages 3 and 4, below both headings again
    const QList<Placed> lotHeads = named(doc, "ppLabel5");
    QCOMPARE(lotHeads.size(), 6);
    const QList<int> lotHeadPages{1, 2, 2, 3, 4, 5};
    for (int i = 0; i < lotHeads.size(); ++i) {
        QCOMPARE(lotHeads[i].page, lotHeadPages[i]);
        // The third header opens lot 3 in the middle of page 2, below lot 2; the others stand
        // directly under the chamber header.
        if (i != 2)
            QCOMPARE(lotHeads[i].item.rectMm.top(), bodyTop + 17.46 + 2.65);
    }
    const QList<Placed> rows = named(doc, "ppDBText2");
    QCOMPARE(rows.size(), 125);
    for (int i = 0; i < rows.size(); ++i) {
        // The first 120 rows belong to C1; from index 120 on C2 counts from 1 again (120 - 119 =
        // 1).
        QCOMPARE(rows[i].item.text().toInt(), i < 120 ? i + 1 : i - 119);
        if (i == 59)
            QCOMPARE(rows[i].page, 2); // lot 2 kept whole
        if (i > 0 && rows[i].page != rows[i - 1].page && rows[i].page != 5)
            QCOMPARE(rows[i].item.rectMm.top(), bodyTop + 17.46 + 9.26); // right below the headings
    }
    QCOMPARE(texts(named(doc, "ppDBCalc1")), (QStringList{"30", "30", "60", "5"}));
}

void tst_ReportLayout::readingsTableHeadingAndEndBandEvents()
{
    // A list headed by a group without break field: the heading opens the list and repeats on each page
    // it runs onto; a zero-height end band prints nothing and still runs its handler once; the title's
    // handler may reorder the rows before they print.
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    MemoryPipeline *readings = rowsOf(carcasses({1}, 1, 80), keep);
    auto r = newReport(rowsOf({{1, 0, 0, QString()}}, keep));
    Band *detail = r->addBand(Band::Type::Detail, 5);
    Element *table = detail->addSubReport(QStringLiteral("ppSubReport3"), QRectF(0, 0, 190, 5));
    // The list is higher than a page, so it cannot be kept whole; the flag must neither push it
    // off page 1 nor keep the layout looking for room.
    table->setKeepTogether(true);
    Report *body = table->subReport();
    body->setPipeline(readings);
    Band *title = body->addBand(Band::Type::Title, 0);
    // The band has no height, but its handler still runs, and before the first row is read; the
    // new order therefore holds for the whole list. Run any later, it would change rows already in
    // print.
    title->setBeforePrint([&] {
        QList<QVariantList> reversed = carcasses({1}, 1, 80);
        std::reverse(reversed.begin(), reversed.end());
        readings->setRows({"CAMARA", "LOTE", "SEQ", "STATUS"}, reversed);
    });
    // An empty field name never changes its value, so the group spans the whole list and its
    // header serves as a heading that is reprinted on further pages.
    Group *heading = body->addGroup(QString());
    heading->header()->setHeightMm(7.144);
    heading->header()->addLabel(QStringLiteral("ppLabelSeq"), QRectF(8.2, 1.058, 5.3, 4),
                                QStringLiteral("Seq."));
    body->addBand(Band::Type::Detail, 3.175)->addDBText(QStringLiteral("seq"), QRectF(7, 0.265, 7, 3), "SEQ");
    int endEvents = 0;
    body->addBand(Band::Type::Summary, 0)->setBeforePrint([&] { ++endEvents; });

    const Document doc = r->generate();
    // One call although the list covers two pages: the end band belongs to the list and not to the
    // page.
    QCOMPARE(endEvents, 1);
    const QList<Placed> rows = named(doc, QStringLiteral("seq"));
    QCOMPARE(rows.size(), 80);
    QCOMPARE(rows.first().item.text(), QStringLiteral("80"));
    QCOMPARE(rows.last().item.text(), QStringLiteral("1"));
    // The heading and 80 rows need 7.144 + 254 = 261.144 mm, more than the 247 mm of one page. 75
    // rows fit on the first and 5 go to the second.
    QCOMPARE(doc.pageCount(), 2);
    const QList<Placed> headings = named(doc, QStringLiteral("ppLabelSeq"));
    QCOMPARE(headings.size(), 2);
    QCOMPARE(headings[1].page, 2);
    QCOMPARE(headings[1].item.rectMm.top(), kBodyTop + 1.058);
    checkPagesClean(doc);
}

void tst_ReportLayout::logoStretchedOrScaled_data()
{
    // The mode travels as an int, a type Qt Test can store as it is, and the test casts it back to
    // the enum.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRectF>("expected");
    // a 200 × 100 picture in a 40 × 40 mm box at (10, 5) of the page header
    QTest::newRow("stretched fills the box") << int(Element::ImageMode::Stretch) << QRectF(20, 15, 40, 40);
    QTest::newRow("scaled keeps its aspect, centred")
        << int(Element::ImageMode::Scale) << QRectF(20, 25, 40, 20);
}

void tst_ReportLayout::logoStretchedOrScaled()
{
    QFETCH(int, mode);
    QFETCH(QRectF, expected);
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf({}, keep));
    // The frame's 20 mm header would be too low for a box that ends at 45 mm.
    r->band(Band::Type::PageHeader)->setHeightMm(50);
    Element *logo =
        r->band(Band::Type::PageHeader)->addImage(QStringLiteral("ppImage2"), QRectF(10, 5, 40, 40));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    logo->setImage(picture);
    logo->setImageMode(Element::ImageMode(mode));
    r->addGroup(QStringLiteral("CAMARA"));

    const Document doc = r->generate();
    const QList<Placed> logos = named(doc, QStringLiteral("ppImage2"));
    QCOMPARE(logos.size(), 1);
    QCOMPARE(logos.first().item.rectMm, expected);
    QCOMPARE(doc.images.size(), 1);
    // The document holds the picture with its own pixels, and the item points to it by index;
    // stretching and scaling show just in the item's rectangle.
    QCOMPARE(doc.images.at(logos.first().item.imageIndex), picture);
}

void tst_ReportLayout::circularPlacementDoesNotHang()
{
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf(carcasses({1}, 1, 1), keep));
    Band *detail = r->addBand(Band::Type::Detail, 10);
    Element *a = detail->addLabel(QStringLiteral("a"), QRectF(0, 0, 20, 4), QStringLiteral("a"));
    Element *b = detail->addLabel(QStringLiteral("b"), QRectF(0, 5, 20, 4), QStringLiteral("b"));
    // Each label waits for the other's final place, so following the references without a stop
    // would never end. The test asks that both print once and leaves open where.
    a->setShiftRelativeTo(b);
    b->setShiftRelativeTo(a);
    const Document doc = r->generate();
    QCOMPARE(named(doc, QStringLiteral("a")).size(), 1);
    QCOMPARE(named(doc, QStringLiteral("b")).size(), 1);
}

void tst_ReportLayout::autoSizeFollowsTheText_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("rightEdgeStays");
    QTest::newRow("right-aligned keeps its right edge") << int(Qt::AlignRight) << true;
    QTest::newRow("left-aligned grows to the right") << int(Qt::AlignLeft) << false;
}

void tst_ReportLayout::autoSizeFollowsTheText()
{
    QFETCH(int, alignment);
    QFETCH(bool, rightEdgeStays);
    const QString text = QStringLiteral("SERVIÇO DE INSPEÇÃO FEDERAL - SIF 1234");
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    auto r = newReport(rowsOf({}, keep));
    Element *sif =
        r->band(Band::Type::PageHeader)->addLabel(QStringLiteral("ppDBText21"), QRectF(150, 10, 20, 4), text);
    // The box is designed 20 mm wide, too narrow for the text, so it has to grow; the alignment
    // decides which edge stays where it was designed.
    sif->setAutoSize(true);
    sif->setAlignment(Qt::Alignment(alignment));

    const QRectF rect = named(r->generate(), QStringLiteral("ppDBText21")).first().item.rectMm;
    // The label's font is left at its default, which is why a default FontSpec measures the same
    // width.
    QCOMPARE(rect.width(), TextMeasurer::instance().textWidthMm(FontSpec{}, text));
    QVERIFY(rect.width() > 20);
    // The designed edges are 150 and 170 mm inside a 10 mm margin: a right-aligned text stays at
    // 180 mm and grows to the left, a left-aligned one stays at 160 mm.
    if (rightEdgeStays)
        QCOMPARE(rect.right(), 10.0 + 170);
    else
        QCOMPARE(rect.left(), 10.0 + 150);
}

namespace {

// Chambers on new pages with reprinted headers, lots kept together, a wrapped remark that grows some
// rows, a sub-report per chamber that runs over pages with its heading, and "page n of m".
struct ChamberBook
{
    // Members are destroyed in reverse order, so declaring `keep` first lets the pipelines outlive
    // the report that points to them.
    std::vector<std::unique_ptr<MemoryPipeline>> keep;
    std::unique_ptr<Report> report;

    ChamberBook()
    {
        // 3 chambers × 5 lots × 23 rows give 345 rows. A lot needs at least 6 + 115 + 5 = 126 mm,
        // so two do not fit the 239 mm under a chamber header, and the book is long enough to be
        // watched page by page.
        QList<QVariantList> rows = carcasses({1, 2, 3}, 5, 23);
        // Index 3 is the STATUS column. 7 does not divide the 23 rows of a lot, so the long
        // remarks fall on different rows from lot to lot and the lots differ in how they grow.
        for (int i = 0; i < rows.size(); ++i)
            rows[i][3] = i % 7 == 0 ? QStringLiteral("Contusão no traseiro, aparada na linha; reinspecionada "
                                                     "e liberada pelo veterinário do turno.")
                                    : QStringLiteral("UE");
        MemoryPipeline *sides = rowsOf(rows, keep);
        MemoryPipeline *chambers = rowsOf({{1, 0, 0, QString()}, {2, 0, 0, QString()}}, keep);
        report = newReport(sides);
        Group *chamber = report->addGroup(QStringLiteral("CAMARA"));
        chamber->setNewPage(true);
        chamber->setReprintHeader(true);
        chamber->header()->setHeightMm(8);
        chamber->header()->addDBText(QStringLiteral("camara"), QRectF(0, 1, 40, 5), QStringLiteral("CAMARA"));
        Group *lot = report->addGroup(QStringLiteral("LOTE"));
        lot->setKeepTogether(true);
        lot->header()->setHeightMm(6);
        lot->header()->addDBText(QStringLiteral("lote"), QRectF(0, 1, 40, 4), QStringLiteral("LOTE"));
        lot->footer()->setHeightMm(5);
        Element *count = lot->footer()->addCalc(QStringLiteral("count"), QRectF(0, 0, 20, 4),
                                                Element::Calc::Count, QStringLiteral("SEQ"));
        count->setResetGroup(lot);
        Band *detail = report->addBand(Band::Type::Detail, 5);
        detail->addShape(QStringLiteral("cell"), QRectF(0, 0, 190, 5))->setStretchWithParent(true);
        detail->addDBText(QStringLiteral("seq"), QRectF(1, 0.5, 20, 4), QStringLiteral("SEQ"))
            ->setAlignment(Qt::AlignRight | Qt::AlignTop);
        detail->addDBText(QStringLiteral("obs"), QRectF(30, 0.5, 60, 4), QStringLiteral("STATUS"))
            ->setWordWrap(true);
        Band *summary = report->addBand(Band::Type::Summary, 10);
        // Gives the end of the report a list with rows and a heading of its own, so the comparison
        // of the two ways to generate also covers a nested list after the groups.
        Element *list = summary->addSubReport(QStringLiteral("chambers"), QRectF(0, 0, 190, 5));
        list->subReport()->setPipeline(chambers);
        list->subReport()
            ->addBand(Band::Type::ColumnHeader, 5)
            ->addLabel(QStringLiteral("heading"), QRectF(0, 0, 40, 4), QStringLiteral("Câmaras"));
        list->subReport()
            ->addBand(Band::Type::Detail, 5)
            ->addDBText(QStringLiteral("listed"), QRectF(0, 0, 40, 4), QStringLiteral("CAMARA"));
    }
};

} // namespace

void tst_ReportLayout::stepByStepGivesTheSamePages()
{
    // What the preview shows page by page is what the printer and the PDF get all at once.
    ChamberBook book;
    // Fixes the print time: generations made at different moments must not differ in a date.
    book.report->setPrintDateTime(QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    const Document whole = book.report->generate();
    QVERIFY(whole.pageCount() >= 4);

    Generation generation(*book.report);
    int steps = 0;
    int done = 0;
    // step() returns false as long as there is more to do and true when the document is finished,
    // so the body of the loop sees the unfinished states alone and `steps` does not count the
    // final call.
    while (!generation.step()) {
        ++steps;
        QVERIFY(generation.pagesDone() > done); // every step completes a page
        done = generation.pagesDone();
        // The pages that can be read between two steps are exactly the finished ones, without a
        // half-filled page at the end.
        QCOMPARE(generation.pages().pageCount(), done);
    }
    QVERIFY(steps >= 3);
    const Document stepped = generation.takeDocument();
    // Comparing the written JSON covers what the writer puts out for pages and items in one go,
    // where checks on single items could miss a difference.
    QCOMPARE(DocumentWriter::toJson(stepped), DocumentWriter::toJson(whole));
    QCOMPARE(stepped.outline.size(), whole.outline.size());

    // and a second generation of the same report after it gives the same again
    QCOMPARE(DocumentWriter::toJson(book.report->generate()), DocumentWriter::toJson(whole));
}

void tst_ReportLayout::pagesShownBeforeTheEndWaitForTheirTotal()
{
    ChamberBook book;
    Generation generation(*book.report);
    QVERIFY(!generation.step());
    QCOMPARE(generation.pagesDone(), 1);
    // The total is not known yet, so an ellipsis stands in its place; the page number itself is
    // final.
    QCOMPARE(texts(named(generation.pages(), QStringLiteral("pages"))), QStringList{"Página 1 de …"});
    QVERIFY(!generation.step());
    // A copy held across the rest of the generation, as a viewer would hold it; the check after
    // run() shows that filling in the totals does not reach into it.
    const Document shown = generation.pages();
    QCOMPARE(texts(named(shown, QStringLiteral("pages"))), (QStringList{"Página 1 de …", "Página 2 de …"}));
    // Goes on from the two pages already made and returns the whole document, now with the total
    // in place.
    const Document doc = generation.run();
    const QStringList pages = texts(named(doc, QStringLiteral("pages")));
    QCOMPARE(pages.size(), doc.pageCount());
    QCOMPARE(pages.first(), QStringLiteral("Página 1 de %1").arg(doc.pageCount()));
    // the pages on show keep what they showed until the viewer takes the finished ones
    QCOMPARE(texts(named(shown, QStringLiteral("pages"))), (QStringList{"Página 1 de …", "Página 2 de …"}));

    // a generator that gives only whole documents is one step
    Generation whole([] {
        // The report and its pipelines end with this function, so the returned Document has to
        // hold all that it needs itself.
        ChamberBook other;
        return other.report->generate();
    });
    // The first step is already the last one, since a function that returns a whole document has
    // no pages to show in between.
    QVERIFY(whole.step());
    QCOMPARE(whole.takeDocument().pageCount(), doc.pageCount());
}

// Creates the application object before the tests run, which Qt's font classes need for measuring
// text. The moc file has to come after the class, because the class is declared in this source
// file and the generated code needs its full definition.
QTEST_MAIN(tst_ReportLayout)
#include "tst_reportlayout.moc"
