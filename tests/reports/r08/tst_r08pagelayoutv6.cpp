/*
 * Checks where the version 6 chamber map puts its rows, captions and totals, without a database or
 * a window. A Chamber fills in-memory pipelines, has R08PageLayout build the report over them and
 * lets R08PageLayoutV6 rework the chamber detail. Its dumped() then generates the report, turns
 * the pages into JSON and picks out the items of one named element as Placed values. The tests
 * compare those positions, in millimetres, with the layout's own column and row constants.
 */
#include "reports/r08/R08PageLayout.h"
#include "reports/r08/R08PageLayoutV6.h"

#include "report/document.h"
#include "report/documentwriter.h"
#include "report/memorypipeline.h"
#include "report/report.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

using report::MemoryPipeline;

namespace {

constexpr double kLeftMm = 6.35;
// The second column starts exactly one column width right of the first, with no gap added between
// them.
constexpr double kSecondColumnMm = kLeftMm + R08PageLayoutV6::ColumnWidthMm;
// Works out to 195.71 mm; the last row on a page must end at or above it.
constexpr double kFooterTopMm = 210 - 6.35 - 7.94;

struct Placed
{
    int page;
    double x, y, w, h;
    QString text;
};

// One chamber of the version 6 map in memory, its lots holding the given numbers of carcass sides.
class Chamber
{
public:
    // Side numbers run on across the lots instead of starting again in each: sizes 30, 20 and 60
    // give sides 1 to 30, 31 to 50 and 51 to 110. The tests lean on this to find a side by its
    // number.
    explicit Chamber(const QList<int> &lotSizes)
    {
        chambers.setRows(
            {"NUMERO_CAMARA", "CAMARA", "DESCRICAO_LINHA", "SIF", "USUARIO", "DESCRICAOFILTROCAMARA"},
            {{1, "CÂMARA 1", "Abate Bovino", "SIF 1234", "ORVEN_APP", "<Todas>"}});
        QList<QVariantList> lotRows, sideRows;
        int seq = 0;
        for (int lot = 1; lot <= lotSizes.size(); ++lot) {
            lotRows.append(QVariantList{lot});
            for (int i = 0; i < lotSizes[lot - 1]; ++i)
                sideRows.append({lot, ++seq, "A", "UE", "123", "12", "UE, CHI", 0, qlonglong(0)});
        }
        // The chamber total is the same on each side row and is known only once all the lots are
        // filled, so the rows get 0 first and the count here. Index 8 is TOTAL_CAMARA in the
        // column list below; a column added before it moves the index.
        for (QVariantList &row : sideRows)
            row[8] = qlonglong(sideRows.size());
        lots.setRows({"LOTE"}, lotRows);
        sides.setRows({"SEQ_LOTE", "SEQUENCIA_ABATE", "BANDA", "CLASSIFICACAO", "NUMERO_DIA", "ANOMALIAS",
                       "STATUS", "GRAXARIA", "TOTAL_CAMARA"},
                      sideRows);
        summary.setRows({"CAMARA", "CLASSIFICACAO_RASTREABILIDADE", "STATUS", "ANOMALIAS", "TOTAL_CAMARA",
                         "DESCLASSIFICADOS", "CLASSIFICADOS"},
                        {{"CÂMARA 1", "UE", "UE, CHI", "12", seq, 0, seq}});
        legend.setRows({"DESCRICAO"}, {{"UE - União Européia"}});

        // The sources are addresses of this object's own pipelines, while pages are generated
        // later, in dumped(). The pipelines must therefore stay alive and in place as long as the
        // report is used. One legend pipeline is enough for all three legends, as no test looks at
        // their text.
        R08PageLayout::Sources s;
        s.relatorio = &chambers;
        s.classificado = &sides;
        s.lotes = &lots;
        s.resumo = &summary;
        s.legenda = &legend;
        s.legendaAnomalias = &legend;
        s.conformePara = &legend;
        R08PageLayoutV6::buildChamberDetail(*R08PageLayout::build(rel, s));
    }

    // The items of `element` as the page dump gives them.
    QList<Placed> dumped(const QString &element)
    {
        // The report is generated anew on each call, so a change made to an element between two
        // calls, such as hiding it, shows in the second. Items come in page order and, within a
        // page, in the order of the dump; the tests index into the list on that basis.
        QList<Placed> found;
        const QJsonArray pages =
            QJsonDocument::fromJson(report::DocumentWriter::toJson(rel.generate()))["pages"].toArray();
        for (const QJsonValue &page : pages) {
            for (const QJsonValue &item : page["items"].toArray()) {
                if (item["element"].toString() == element)
                    found.append({page["number"].toInt(), item["x"].toDouble(), item["y"].toDouble(),
                                  item["w"].toDouble(), item["h"].toDouble(), item["text"].toString()});
            }
        }
        return found;
    }

    report::Report rel{QStringLiteral("r08v6")};
    MemoryPipeline chambers, sides, lots, summary, legend;
};

// Positions are sums of decimal fractions that have been through JSON, so exact equality would be
// too strict. A hundredth of a millimetre is far below the smallest step tested here, 2.91.
bool near(double a, double b)
{
    return qAbs(a - b) < 0.01;
}

} // namespace

class tst_R08PageLayoutV6 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void rowsFlowDownBothColumnsThenOnTheNextPage();
    void singleRowStaysInTheLeftColumn();
    void conformeParaSwitchedOffInBothColumns();
};

void tst_R08PageLayoutV6::rowsFlowDownBothColumnsThenOnTheNextPage()
{
    // lot 1 leaves too little of the first column for lot 2, which moves whole to the second; lot 3 is
    // longer than a column: it fills the rest of the second and goes on in the first column of page 2
    Chamber chamber({30, 20, 60});
    const QList<Placed> seq = chamber.dumped(QStringLiteral("ppDBTextLinhaSeq"));
    QCOMPARE(seq.size(), 110);
    const double top = seq[0].y;
    // Side numbers count from 1 and the list from 0, hence s - 1. The 6.62 is the offset of the
    // sequence text within its column. The real position is logged on a mismatch because QVERIFY
    // reports only the failed expression.
    const auto in = [&](int s, int page, double columnLeft, double y) {
        const Placed &p = seq[s - 1];
        const bool ok = p.page == page && near(p.x, columnLeft + 6.62) && near(p.y, y);
        if (!ok)
            qWarning("side %d at page %d, %.2f, %.2f", s, p.page, p.x, p.y);
        return ok;
    };
    QVERIFY(in(1, 1, kLeftMm, top));
    // Side 30 is the last of lot 1 and has 29 rows above it in the column.
    QVERIFY(in(30, 1, kLeftMm, top + 29 * R08PageLayoutV6::RowMm));
    QVERIFY(in(31, 1, kSecondColumnMm, top));
    // Side 51 opens lot 3 beneath lot 2 in the second column: 20 rows down, plus 3.17 mm for what
    // closes lot 2.
    QVERIFY(in(51, 1, kSecondColumnMm, top + 20 * R08PageLayoutV6::RowMm + 3.17));
    // Index 51 is side 52, so the loop looks one side ahead and ends with the number of the last
    // side on page 1. It relies on lot 3 being long enough to reach page 2.
    int lastOnPage1 = 51;
    while (seq[lastOnPage1].page == 1)
        ++lastOnPage1;
    // The bottom edge of the row counts, not its top, so one row height is added before comparing
    // with the footer.
    QVERIFY(seq[lastOnPage1 - 1].y + R08PageLayoutV6::RowMm <= kFooterTopMm + 0.01);
    QVERIFY(in(lastOnPage1 + 1, 2, kLeftMm, top));
    QCOMPARE(seq.last().page, 2);

    // the captions top each column the rows reach, right above them, on each page
    for (const char *name : {"ppLabelCabSeq", "ppLabel17", "ppLabelCabMotivo2"}) {
        const QList<Placed> captions = chamber.dumped(QString::fromLatin1(name));
        // Two columns on page 1 and one on page 2. A fourth caption would mean that a column
        // without rows got a heading.
        QCOMPARE(captions.size(), 3);
        QCOMPARE(captions[0].page, 1);
        QCOMPARE(captions[1].page, 1);
        QCOMPARE(captions[2].page, 2);
        QVERIFY(near(captions[1].x - captions[0].x, R08PageLayoutV6::ColumnWidthMm));
        QVERIFY(near(captions[2].x, captions[0].x));
        for (const Placed &c : captions)
            QVERIFY(c.y < top && c.y > top - R08PageLayoutV6::ColumnHeaderMm);
    }
    // each lot closes with its total in its own column, one column wide
    const QList<Placed> totals = chamber.dumped(QStringLiteral("ppDBCalc1"));
    QCOMPARE(totals.size(), 3);
    QCOMPARE(totals[0].text, QStringLiteral("30"));
    QCOMPARE(totals[2].text, QStringLiteral("60"));
    // Lot 2 moved whole to the second column, so its total has to be there too and not under lot
    // 1.
    QVERIFY(totals[1].x > kSecondColumnMm);
    QCOMPARE(totals[2].page, 2);
    for (const Placed &box : chamber.dumped(QStringLiteral("ppShapeTotalLote")))
        QVERIFY(near(box.w, 139.70));
    // the chamber header heads page 2 again, the rows keep their height
    QCOMPARE(chamber.dumped(QStringLiteral("ppDBText20")).size(), 2);
    QVERIFY(near(chamber.dumped(QStringLiteral("ppShapeLinhaLote")).first().h, 2.91));
}

void tst_R08PageLayoutV6::singleRowStaysInTheLeftColumn()
{
    Chamber chamber({1});
    const QList<Placed> seq = chamber.dumped(QStringLiteral("ppDBTextLinhaSeq"));
    QCOMPARE(seq.size(), 1);
    QVERIFY(near(seq[0].x, kLeftMm + 6.62));
    // nothing of the detail reaches the second column
    for (const char *name : {"ppLabelCabSeq", "ppShapeCabLote", "ppShapeLinhaMotivo", "ppShape45",
                             "ppShape33", "ppShapeTotalLote"}) {
        const QList<Placed> items = chamber.dumped(QString::fromLatin1(name));
        // Exactly one item shows that the empty second column got no copy; the check of the right
        // edge then shows that the one item doesn't reach across into it.
        QCOMPARE(items.size(), 1);
        QVERIFY2(items[0].x + items[0].w <= kSecondColumnMm, name);
    }
    QCOMPARE(chamber.dumped(QStringLiteral("ppDBCalc1")).first().text, QStringLiteral("1"));
}

void tst_R08PageLayoutV6::conformeParaSwitchedOffInBothColumns()
{
    Chamber chamber({30, 20});
    const QStringList conforme{"ppRegionConformePara",
                               "ppLabel17",
                               "ppShape33",
                               "ppRegionDadosConformePara",
                               "ppRegionTotalPorLote",
                               "ppRegionResumoConformePara",
                               "ppRegionResumoDadosConformePara",
                               "ppRegionResumoTotalConformePara",
                               "ppSubReport3"};
    // Taken before anything is hidden, as the reference for the comparison at the end.
    const QList<Placed> shownMotivo = chamber.dumped(QStringLiteral("ppDBTextLinhaMotivo"));
    QCOMPARE(chamber.dumped(QStringLiteral("ppDBText4")).size(), 50);
    // Some of these names are regions. ppDBText4, ppShape45 and ppDBCalc1 are not in the list, yet
    // must vanish below, so they have to go with a region that is hidden.
    for (const QString &name : conforme)
        chamber.rel.element(name)->setVisible(false);

    for (const char *name : {"ppLabel17", "ppShape33", "ppDBText4", "ppShape45", "ppDBCalc1",
                             "ppLabelResumoConformePara", "ppDBTextResumoConformePara"})
        QVERIFY2(chamber.dumped(QString::fromLatin1(name)).isEmpty(), name);
    // both columns still hold their rows where they were
    const QList<Placed> hiddenMotivo = chamber.dumped(QStringLiteral("ppDBTextLinhaMotivo"));
    QCOMPARE(hiddenMotivo.size(), shownMotivo.size());
    // The last row is side 50, the end of lot 2, which sits in the second column; 56.35 is the
    // offset of its text there.
    QVERIFY(near(hiddenMotivo.last().x, kSecondColumnMm + 56.35));
    for (int i = 0; i < hiddenMotivo.size(); ++i)
        QVERIFY(near(hiddenMotivo[i].x, shownMotivo[i].x) && near(hiddenMotivo[i].y, shownMotivo[i].y));
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    tst_R08PageLayoutV6 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_r08pagelayoutv6.moc"
