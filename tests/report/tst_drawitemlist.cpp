#include "report/drawitemlist.h"

#include <QTest>

using namespace report;

namespace {

bool same(const DrawItem &a, const DrawItem &b)
{
    return a.kind == b.kind && a.element == b.element && a.rectMm == b.rectMm && a.lines == b.lines &&
           a.font == b.font && a.alignment == b.alignment && a.color == b.color && a.fill == b.fill &&
           a.penWidthMm == b.penWidthMm && a.imageIndex == b.imageIndex;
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
            QVERIFY2(same(list.at(i), expected), qPrintable(QStringLiteral("item %1").arg(i)));
        }

        list.append(row.at(4)); // a squeezed page still takes items
        QVERIFY(same(list.last(), row.at(4)));
    }
};

QTEST_GUILESS_MAIN(TstDrawItemList)
#include "tst_drawitemlist.moc"
