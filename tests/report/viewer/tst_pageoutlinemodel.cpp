/*
 * Checks the tree that PageOutlineModel builds from a report's pages and its flat list of outline
 * entries. Each table row sets an outline on a three-page sample document, and dump() flattens the
 * resulting model into one string to compare with the expected tree. A second test walks the
 * indexes by hand to check the page number that nodes carry.
 */
#include "report/viewer/pageoutlinemodel.h"
#include "sampledocument.h"

#include <QAbstractItemModelTester>
#include <QTest>

using report::OutlineEntry;
using report::PageOutlineModel;

class tst_PageOutlineModel : public QObject
{
    Q_OBJECT

private slots:
    void groupsHangUnderThePageTheyStartOn_data();
    void groupsHangUnderThePageTheyStartOn();
    void everyNodeKnowsItsPage();
};

// "Página 1[Câmara 1[Lote 10]] Página 2" — each node, its children in brackets.
static QString dump(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList nodes;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        // The recursion ends at a node without rows, whose empty result also drops the brackets.
        const QString children = dump(model, node);
        nodes.append(node.data().toString() + (children.isEmpty() ? QString() : '[' + children + ']'));
    }
    // Only the top level has an invalid parent, so pages are separated by a space and groups by a
    // comma.
    return nodes.join(parent.isValid() ? QStringLiteral(", ") : QStringLiteral(" "));
}

void tst_PageOutlineModel::groupsHangUnderThePageTheyStartOn_data()
{
    QTest::addColumn<QList<OutlineEntry>>("outline");
    QTest::addColumn<QString>("tree");
    QTest::newRow("no groups: the pages alone") << QList<OutlineEntry>{} << "Página 1 Página 2 Página 3";
    // An entry is its text, its page and its level: level 0 hangs directly under the page, level 1
    // under the level 0 entry before it.
    QTest::newRow("chambers with their lots")
        << QList<OutlineEntry>{{"Câmara 1", 1, 0},
                               {"Lote 10", 1, 1},
                               {"Lote 11", 1, 1},
                               {"Câmara 2", 3, 0},
                               {"Lote 12", 3, 1}}
        << "Página 1[Câmara 1[Lote 10, Lote 11]] Página 2 Página 3[Câmara 2[Lote 12]]";
    // Nesting starts afresh on each page. Lote 10 has level 1 but no level 0 entry before it on
    // page 2, so it becomes a direct child of that page, while Lote 11 follows Câmara 2 there and
    // goes beneath it.
    QTest::newRow("a lot whose chamber began on an earlier page hangs under its own page")
        << QList<OutlineEntry>{{"Câmara 1", 1, 0}, {"Lote 10", 2, 1}, {"Câmara 2", 2, 0}, {"Lote 11", 2, 1}}
        << "Página 1[Câmara 1] Página 2[Lote 10, Câmara 2[Lote 11]] Página 3";
    QTest::newRow("a level skipped hangs under the nearest outer group")
        << QList<OutlineEntry>{{"Câmara 1", 1, 0}, {"Carcaça 7", 1, 2}}
        << "Página 1[Câmara 1[Carcaça 7]] Página 2 Página 3";
    // The sample has pages 1 to 3, so 0 and 9 fall off either end.
    QTest::newRow("a group on a page the report does not have is left out")
        << QList<OutlineEntry>{{"Câmara 1", 0, 0}, {"Câmara 2", 2, 0}, {"Câmara 3", 9, 0}}
        << "Página 1 Página 2[Câmara 2] Página 3";
}

void tst_PageOutlineModel::groupsHangUnderThePageTheyStartOn()
{
    QFETCH(QList<OutlineEntry>, outline);
    QFETCH(QString, tree);

    PageOutlineModel model;
    // Attached before the document is set, so that it also sees the signals of that change. In
    // QtTest mode a broken model rule counts as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    report::Document document = testing::sampleDocument(3);
    document.outline = outline;
    model.setDocument(document);
    QCOMPARE(dump(model), tree);

    // Replacing a filled document with an empty one must leave no rows behind.
    model.setDocument(testing::sampleDocument(0));
    QCOMPARE(model.rowCount(), 0);
}

void tst_PageOutlineModel::everyNodeKnowsItsPage()
{
    PageOutlineModel model;
    report::Document document = testing::sampleDocument(3);
    document.outline = {{"Câmara 1", 1, 0}, {"Câmara 2", 3, 0}, {"Lote 12", 3, 1}};
    model.setDocument(document);

    // Reads from the inside out: the node of page 3, its first child Câmara 2, and that one's
    // first child.
    const QModelIndex lot = model.index(0, 0, model.index(0, 0, model.indexOfPage(3)));
    QCOMPARE(lot.data().toString(), QStringLiteral("Lote 12"));
    QCOMPARE(lot.data(PageOutlineModel::PageNumberRole).toInt(), 3);
    QCOMPARE(model.indexOfPage(2).data(PageOutlineModel::PageNumberRole).toInt(), 2);
    // A page past the last gives an invalid index, not the nearest page.
    QVERIFY(!model.indexOfPage(4).isValid());
}

QTEST_MAIN(tst_PageOutlineModel)
#include "tst_pageoutlinemodel.moc"
