/*
 * Checks a list model that offers one row per report page, with a caption, a page number and a
 * small picture of the page. Each test builds its own model, hands it a sample document and reads
 * the rows back through the model's roles, so no view is needed. The thumbnail tests cover the
 * picture's size and ink, and when it is drawn again.
 */
#include "report/viewer/pagethumbnailmodel.h"
#include "sampledocument.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using report::PageThumbnailModel;

class tst_PageThumbnailModel : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryPage();
    void thumbnailFollowsThePaper_data();
    void thumbnailFollowsThePaper();
    void thumbnailsAreDrawnOnceAndRedrawnAtANewWidth();
};

void tst_PageThumbnailModel::listsEveryPage()
{
    PageThumbnailModel model;
    // The tester follows the model's signals from here on, so it must exist before setDocument
    // fills and empties the model.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);

    model.setDocument(testing::sampleDocument(4));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(2).data().toString(), QStringLiteral("Página 3"));
    QCOMPARE(model.index(3).data(PageThumbnailModel::PageNumberRole).toInt(), 4);

    model.setDocument(testing::sampleDocument(0));
    QCOMPARE(model.rowCount(), 0);
}

void tst_PageThumbnailModel::thumbnailFollowsThePaper_data()
{
    QTest::addColumn<QSizeF>("pageMm");
    QTest::addColumn<QSize>("thumbnail");
    // The width stays 120 and the height follows the paper: 120 * 210 / 297 = 84.85 gives 85, and
    // 120 * 297 / 210 = 169.7 gives 170.
    QTest::newRow("A4 landscape") << QSizeF(297, 210) << QSize(120, 85);
    QTest::newRow("A4 portrait") << QSizeF(210, 297) << QSize(120, 170);
}

void tst_PageThumbnailModel::thumbnailFollowsThePaper()
{
    QFETCH(QSizeF, pageMm);
    QFETCH(QSize, thumbnail);

    PageThumbnailModel model;
    model.setDocument(testing::sampleDocument(2, pageMm));
    const QImage image = model.index(1).data(Qt::DecorationRole).value<QImage>();
    QCOMPARE(image.size(), thumbnail);
    // The page's frame sits 6.35 mm in from the edges: ink along it, paper outside it.
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    // For A4 landscape 6.35 / 297 * 120 = 2.57 gives column 3; the loop also accepts the column on
    // either side of it.
    const int frameX = qRound(6.35 / pageMm.width() * thumbnail.width());
    bool inked = false;
    for (int dx = -1; dx <= 1 && !inked; ++dx)
        inked = image.pixelColor(frameX + dx, thumbnail.height() / 2).lightness() < 250;
    QVERIFY(inked);
}

void tst_PageThumbnailModel::thumbnailsAreDrawnOnceAndRedrawnAtANewWidth()
{
    PageThumbnailModel model;
    model.setDocument(testing::sampleDocument(3));
    // An equal cacheKey means that both reads got the same image data, not a second drawing with
    // equal pixels.
    const qint64 first = model.index(0).data(Qt::DecorationRole).value<QImage>().cacheKey();
    QCOMPARE(model.index(0).data(Qt::DecorationRole).value<QImage>().cacheKey(), first);

    QSignalSpy changed(&model, &PageThumbnailModel::dataChanged);
    model.setThumbnailWidthPx(60);
    QCOMPARE(changed.count(), 1);
    const QImage smaller = model.index(0).data(Qt::DecorationRole).value<QImage>();
    QVERIFY(smaller.cacheKey() != first);
    QCOMPARE(smaller.width(), 60);
}

QTEST_MAIN(tst_PageThumbnailModel)
#include "tst_pagethumbnailmodel.moc"
