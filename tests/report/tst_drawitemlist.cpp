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
};

QTEST_GUILESS_MAIN(TstDrawItemList)
#include "tst_drawitemlist.moc"
