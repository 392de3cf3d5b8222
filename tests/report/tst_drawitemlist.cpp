#include "report/drawitemlist.h"

#include <QTest>
#include <bit>

using namespace report;

namespace {

// Bit for bit: printing places an item exactly where the layout put it, -0 and the last digit included.
bool sameRect(const QRectF &a, const QRectF &b)
{
    const auto bits = [](double v) { return std::bit_cast<quint64>(v); };
    return bits(a.x()) == bits(b.x()) && bits(a.y()) == bits(b.y()) && bits(a.width()) == bits(b.width()) &&
           bits(a.height()) == bits(b.height());
}

bool same(const DrawItem &a, const DrawItem &b)
{
    return a.kind == b.kind && a.element == b.element && sameRect(a.rectMm, b.rectMm) && a.lines == b.lines &&
           a.font == b.font && a.alignment == b.alignment && a.color == b.color && a.fill == b.fill &&
           a.penWidthMm == b.penWidthMm && a.imageIndex == b.imageIndex;
}

// What painting reads of an item agrees with the item read back whole.
bool sameView(const DrawItemList::View &view, const DrawItem &item)
{
    if (view.lineCount() != item.lines.size())
        return false;
    for (qsizetype n = 0; n < view.lineCount(); ++n) {
        if (view.line(n) != item.lines.at(n))
            return false;
    }
    return view.kind() == item.kind && sameRect(view.rectMm(), item.rectMm) && view.font() == item.font &&
           view.alignment() == item.alignment && view.color() == item.color && view.fill() == item.fill &&
           view.penWidthMm() == item.penWidthMm && view.imageIndex() == item.imageIndex;
}

DrawItem text(const QString &element, const QStringList &lines, double yMm)
{
    DrawItem item;
    item.element = element;
    item.lines = lines;
    item.rectMm = QRectF(10.25, yMm, 40, 4.5);
    return item;
}

// A page of a carcass list in miniature: neighbours that share a style or a name and differ in one field.
QList<DrawItem> carcassRow()
{
    QList<DrawItem> items;
    DrawItem cell;
    cell.kind = DrawItem::Kind::Rect;
    cell.element = QStringLiteral("ppShape45");
    cell.rectMm = QRectF(0, 20, 18, 5);
    items.append(cell);
    cell.fill = QColor(220, 220, 220);
    items.append(cell);
    cell.penWidthMm = 0;
    items.append(cell);

    items.append(text(QStringLiteral("ppDBText12"), {QStringLiteral("50012")}, 20.5));
    DrawItem bold = text(QStringLiteral("ppDBText12"), {QStringLiteral("50013")}, 25.5);
    bold.font.bold = true;
    items.append(bold);
    DrawItem right = bold;
    right.alignment = Qt::AlignRight | Qt::AlignTop;
    right.color = Qt::red;
    items.append(right);
    items.append(text(QStringLiteral("ppDBText13"),
                      {QStringLiteral("Carcaça retida pela inspeção"), QStringLiteral("para verificação")},
                      30));
    items.append(text(QStringLiteral("ppDBText14"), {QString()}, 35)); // one empty line
    items.append(text(QStringLiteral("ppDBText15"), {}, 40));          // no lines at all
    // lines as a hand-built item may hold them: empty ones between, a line feed or separator inside one
    items.append(text(QStringLiteral("ppMemo1"),
                      {QString(), QStringLiteral("lote 12\nlote 13"), QString(),
                       QStringLiteral("A") + QChar(QChar::LineSeparator) + QStringLiteral("B"), QString()},
                      41));
    DrawItem edge = text(QStringLiteral("ppDBText16"), {QStringLiteral("-0")}, -0.0);
    edge.rectMm = QRectF(-0.0, -0.0, 0.1 + 0.2, -4.5); // -0 and a sum that is not 0.3
    items.append(edge);

    DrawItem logo;
    logo.kind = DrawItem::Kind::Image;
    logo.element = QStringLiteral("ppImage1");
    logo.rectMm = QRectF(1, 1, 30, 12);
    logo.imageIndex = 0;
    items.append(logo);
    logo.imageIndex = 1;
    items.append(logo);

    DrawItem rule;
    rule.kind = DrawItem::Kind::Line;
    rule.element = QStringLiteral("ppLine3");
    rule.rectMm = QRectF(0, 45, 284.3, 0);
    items.append(rule);
    return items;
}

} // namespace

class TstDrawItemList : public QObject
{
    Q_OBJECT

private slots:
    void readsBackEveryItemAsWritten()
    {
        const QList<DrawItem> row = carcassRow();
        DrawItemList list;
        for (const DrawItem &item : row)
            list.append(item);
        QCOMPARE(list.size(), row.size());
        qsizetype i = 0;
        for (const DrawItem &item : list) {
            QVERIFY2(same(item, row.at(i)), qPrintable(QStringLiteral("item %1").arg(i)));
            QVERIFY2(sameView(list.view(i), row.at(i)), qPrintable(QStringLiteral("view %1").arg(i)));
            ++i;
        }
    }

    void replaceChangesOnlyThatItem()
    {
        const QList<DrawItem> row = carcassRow();
        DrawItemList list;
        for (const DrawItem &item : row)
            list.append(item);
        list.squeeze(); // the page number of a finished page is written after it closed

        DrawItem pageNumber = list.at(3);
        pageNumber.lines = {QStringLiteral("Página 3 de 12")};
        list.replace(3, pageNumber);
        DrawItem emptied = list.at(6);
        emptied.lines.clear();
        emptied.element = QStringLiteral("ppDBText99");
        list.replace(6, emptied);
        DrawItem filled = list.at(8);
        filled.lines = {QStringLiteral("Mercado interno")};
        list.replace(8, filled);
        DrawItem memo = list.at(9);
        memo.lines = {QStringLiteral("Carcaça retida"), QString(), QStringLiteral("liberada")};
        list.replace(9, memo);
        list.setRectAt(0, QRectF(0, 20, 18, 2.5));

        for (qsizetype i = 0; i < row.size(); ++i) {
            DrawItem expected = row.at(i);
            if (i == 0)
                expected.rectMm.setHeight(2.5);
            else if (i == 3)
                expected = pageNumber;
            else if (i == 6)
                expected = emptied;
            else if (i == 8)
                expected = filled;
            else if (i == 9)
                expected = memo;
            QVERIFY2(same(list.at(i), expected), qPrintable(QStringLiteral("item %1").arg(i)));
        }

        list.append(row.at(4)); // a squeezed page still takes items
        QVERIFY(same(list.last(), row.at(4)));
    }

    // A page of a long list: rows whose cells share columns and heights with the rows before (and
    // sometimes only nearly), placed with the page's offset, the page numbers written after it closed.
    void aFullPageReadsBackExactly()
    {
        QList<DrawItem> expected;
        DrawItemList list;
        const QPointF offset(6.35, 31.75);
        double y = 0;
        for (int row = 0; row < 400; ++row) {
            const double height = row % 7 == 0 ? 4.5 + row * 0.125 : 4.5;
            for (int column = 0; column < 8; ++column) {
                DrawItem cell;
                cell.kind = DrawItem::Kind::Rect;
                cell.element = QStringLiteral("shpCelula%1").arg(column);
                // every 5th row a hair off the column (a stretched cell), which must not snap back
                cell.rectMm = QRectF(column * 35.5 + (row % 5 == 0 ? 1e-12 : 0), y, 35.5, height);
                DrawItem value = text(QStringLiteral("txtCelula%1").arg(column),
                                      {QString::number(row * 8 + column)}, y + 0.5);
                value.rectMm = QRectF(column * 35.5 + 1, y + 0.5, 33.5, height - 1);
                for (const DrawItem &item : {cell, value}) {
                    list.append(item, offset);
                    DrawItem placed = item;
                    placed.rectMm.translate(offset);
                    expected.append(placed);
                }
            }
            y += height;
        }
        DrawItem pageNumber = text(QStringLiteral("varPagina"), {QStringLiteral("Página 888 de 888")}, 200);
        list.append(pageNumber);
        expected.append(pageNumber);
        list.squeeze();
        pageNumber.lines = {QStringLiteral("Página 7 de 12")};
        list.replace(list.size() - 1, pageNumber);
        expected.last() = pageNumber;

        QCOMPARE(list.size(), expected.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            QVERIFY2(same(list.at(i), expected.at(i)), qPrintable(QStringLiteral("item %1").arg(i)));
            QVERIFY2(sameView(list.view(i), expected.at(i)), qPrintable(QStringLiteral("view %1").arg(i)));
        }
    }

    // A page goes on with the element names and styles of the page before: each page reads back its
    // own items, and what one of them adds (a total, or later a page number in a style of its own)
    // stays on it.
    void aPageGoingOnFromTheOneBeforeKeepsBothAsWritten()
    {
        const QList<DrawItem> row = carcassRow();
        DrawItemList first;
        for (const DrawItem &item : row)
            first.append(item);
        first.squeeze();

        // the second page prints no logo and a total of its own; the third the logo again
        DrawItemList second;
        second.continueFrom(first);
        QList<DrawItem> secondExpected;
        for (DrawItem item : row) {
            if (item.kind == DrawItem::Kind::Image)
                continue;
            item.rectMm.translate(0, 50);
            second.append(item);
            secondExpected.append(item);
        }
        DrawItem total = text(QStringLiteral("calcLote"), {QStringLiteral("50")}, 100);
        total.font.italic = true;
        total.color = Qt::blue;
        second.append(total);
        secondExpected.append(total);
        second.squeeze();
        DrawItemList third;
        third.continueFrom(second);
        QList<DrawItem> thirdExpected = {row.at(11), total, row.at(12), row.at(0)};
        for (const DrawItem &item : thirdExpected)
            third.append(item);
        third.squeeze();

        QList<DrawItem> firstExpected = row;
        firstExpected[3].element = QStringLiteral("varPagina");
        firstExpected[3].font.sizePt = 7;
        firstExpected[3].lines = {QStringLiteral("Página 1 de 2")};
        first.replace(3, firstExpected.at(3));

        for (const auto &[list, expected] :
             {std::pair{&first, &firstExpected}, {&second, &secondExpected}, {&third, &thirdExpected}}) {
            QCOMPARE(list->size(), expected->size());
            for (qsizetype i = 0; i < list->size(); ++i) {
                QVERIFY2(same(list->at(i), expected->at(i)), qPrintable(QStringLiteral("item %1").arg(i)));
                QVERIFY2(sameView(list->view(i), expected->at(i)),
                         qPrintable(QStringLiteral("view %1").arg(i)));
            }
        }
    }

    void itemsPrintingTheSameTextKeepTheirOwn_data()
    {
        QTest::addColumn<bool>("squeezed");
        QTest::newRow("open page") << false;
        QTest::newRow("closed page") << true;
    }

    // Cells that print the same lines share them; lines that only look alike (split elsewhere, a line
    // more, a line feed inside) are other texts, and changing one cell leaves the others as they were,
    // also when the page's text has to change its encoding for the new one.
    void itemsPrintingTheSameTextKeepTheirOwn()
    {
        QFETCH(bool, squeezed);
        const QString held = QStringLiteral("Carcaça retida");
        const QString freed = QStringLiteral("liberada");
        QList<DrawItem> expected = {
            text(QStringLiteral("txtDestino"), {QStringLiteral("Mercado interno")}, 0),
            text(QStringLiteral("txtDestino"), {QStringLiteral("Mercado interno")}, 5),
            text(QStringLiteral("txtObs"), {held, freed}, 10),
            text(QStringLiteral("txtObs"), {held, freed}, 15),
            text(QStringLiteral("txtObs"), {held + freed}, 20),
            text(QStringLiteral("txtObs"), {held, freed, QString()}, 25),
            text(QStringLiteral("txtObs"), {held + QLatin1Char('\n') + freed}, 30),
            text(QStringLiteral("txtObs"), {held.left(7), held.mid(7), freed}, 35),
            text(QStringLiteral("txtObs"), {QString()}, 40),
            text(QStringLiteral("txtObs"), {}, 45),
            text(QStringLiteral("txtObs"), {QString(), QString()}, 50),
            text(QStringLiteral("txtDestino"), {QStringLiteral("Mercado interno")}, 55),
        };
        DrawItemList list;
        for (const DrawItem &item : expected)
            list.append(item);
        if (squeezed)
            list.squeeze();

        expected[1].lines = {QStringLiteral("Exportação UE")};
        list.replace(1, expected.at(1));
        expected[3].lines = {held};
        list.replace(3, expected.at(3));
        // a page total not known yet: the first character on the page beyond Latin-1
        expected[8].lines = {QStringLiteral("Página 1 de …")};
        list.replace(8, expected.at(8));
        expected.append(text(QStringLiteral("txtDestino"), {QStringLiteral("Mercado interno")}, 60));
        list.append(expected.last());
        expected.append(text(QStringLiteral("txtObs"), {held, freed}, 65));
        list.append(expected.last());

        QCOMPARE(list.size(), expected.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            QVERIFY2(same(list.at(i), expected.at(i)), qPrintable(QStringLiteral("item %1").arg(i)));
            QVERIFY2(sameView(list.view(i), expected.at(i)), qPrintable(QStringLiteral("view %1").arg(i)));
        }
    }

    // A page of more distinct texts and rows than a compact item has room to count (a huge band in a
    // tiny font): it keeps every item all the same, those placed before it grew included.
    void aPageOfTensOfThousandsOfTextsReadsBackExactly()
    {
        constexpr int count = 70000;
        QList<DrawItem> expected;
        expected.reserve(count);
        DrawItemList list;
        for (int i = 0; i < count; ++i) {
            DrawItem item =
                text(QStringLiteral("txtCelula%1").arg(i % 3),
                     {i % 1000 == 0 ? QStringLiteral("Mercado interno") : QString::number(i)}, i * 0.01);
            if (i % 2 == 0)
                item.lines.append(QStringLiteral("lote %1").arg(i / 2));
            list.append(item);
            expected.append(item);
        }
        list.squeeze();
        expected[10].lines = {QStringLiteral("Página 1 de 1")};
        list.replace(10, expected.at(10));
        expected[5].rectMm.setHeight(2.5);
        list.setRectAt(5, expected.at(5).rectMm);
        const DrawItem again = expected.at(7);
        list.append(again);
        expected.append(again);

        QCOMPARE(list.size(), expected.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!same(list.at(i), expected.at(i)) || !sameView(list.view(i), expected.at(i)))
                QFAIL(qPrintable(QStringLiteral("item %1").arg(i)));
        }
    }
};

QTEST_GUILESS_MAIN(TstDrawItemList)
#include "tst_drawitemlist.moc"
