/*
 * Generates the paginated chamber report from in-memory data and checks on which page and at what
 * height its named elements land. A Day fills the sources, wires them into the layout and refills
 * lots and sides whenever the chamber group header is about to print. Each test builds a Day,
 * adjusts its data or element visibility, generates a document and looks elements up by name
 * through the document's JSON form. Expected positions are sums of band heights and offsets
 * counted from the body top, so a change to the layout's measurements has to be repeated in these
 * numbers.
 */
#include "reports/r08/R08PageLayout.h"
#include "reports/r08/R08PageLayoutV8.h"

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

// Upper edge of the area below the page header, 48.68 mm down the page; expected positions in the
// tests are added to it.
const double kBodyTop = 6.35 + 42.33;
// Lower limit for body content, 195.71 mm; the checks against it allow 0.01 mm for rounding.
const double kFooterTop = 210 - 6.35 - 7.94;

// One drawn element with the number of the page it was found on. Coordinates are read from the
// JSON item on demand, and a missing key reads as 0 or an empty string.
struct Placed
{
    int page;
    QJsonObject item;
    double y() const { return item.value("y").toDouble(); }
    double h() const { return item.value("h").toDouble(); }
    QString text() const { return item.value("text").toString(); }
};

// A day of the chamber map held in memory: chambers with their lots (carcass sides per lot) and a
// summary, refreshed per chamber by the same handlers the window uses.
class Day
{
public:
    // The outer list holds chambers, the middle level lots and the numbers sides, so {{20, 30},
    // {3}} means two lots in chamber 1 and one in chamber 2. The header handler captures this, so
    // a Day must stay where it was constructed for as long as its report is generated.
    explicit Day(const QList<QList<int>> &lotSizesPerChamber) : m_lotSizes(lotSizesPerChamber)
    {
        QList<QVariantList> rows;
        for (int c = 0; c < m_lotSizes.size(); ++c) {
            rows.append({c + 1, QStringLiteral("CÂMARA %1").arg(c + 1), QStringLiteral("Abate Bovino"),
                         QStringLiteral("SIF 1234"), QStringLiteral("ORVEN_APP"), QStringLiteral("<Todas>")});
        }
        chambers.setRows(
            {"NUMERO_CAMARA", "CAMARA", "DESCRICAO_LINHA", "SIF", "USUARIO", "DESCRICAOFILTROCAMARA"}, rows);
        // These rows are fixed and do not follow the lot sizes: the totals are 3 + 4 = 7 sides and
        // 2 + 4 = 6 classified, whatever the chambers contain.
        summary.setRows(
            {"CAMARA", "CLASSIFICACAO_RASTREABILIDADE", "STATUS", "ANOMALIAS", "TOTAL_CAMARA",
             "DESCLASSIFICADOS", "CLASSIFICADOS"},
            {{"CÂMARA 1", "UE", "UE, CHI", "12, 15", 3, 1, 2}, {"CÂMARA 2", "CHI", "CHI", {}, 4, 0, 4}});
        legend.setRows({"DESCRICAO"}, {{"UE - União Européia"}});
        anomalies.setRows({"DESCRICAO"}, {{"12 - Contusão"}});
        conforme.setRows({"DESCRICAO"}, {{"CHI - China"}});

        R08PageLayout::Sources s;
        s.relatorio = &chambers;
        s.classificado = &sides;
        s.lotes = &lots;
        s.resumo = &summary;
        s.legenda = &legend;
        s.legendaAnomalias = &anomalies;
        s.conformePara = &conforme;
        R08PageLayoutV8::buildChamberDetail(*R08PageLayout::build(rel, s));
        // Lots and sides are loaded just before the chamber header prints, so the bands after it
        // read the data of the chamber then current.
        rel.group(0)->header()->setBeforePrint([this] { fillChamber(); });
    }

    // `count` summary rows of one side each, one chamber per row.
    void setSummaryRows(int count)
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= count; ++i)
            rows.append({QStringLiteral("CÂMARA %1").arg(i), "UE", "UE", {}, 1, 0, 1});
        summary.setRows({"CAMARA", "CLASSIFICACAO_RASTREABILIDADE", "STATUS", "ANOMALIAS", "TOTAL_CAMARA",
                         "DESCLASSIFICADOS", "CLASSIFICADOS"},
                        rows);
    }

    report::Report rel{QStringLiteral("r08v8")};
    MemoryPipeline chambers, sides, lots, summary, legend, anomalies, conforme;
    // Written into each side when its chamber is filled, so a test can still change it after
    // construction, up to the call to generate().
    QString status = QStringLiteral("UE");

    // Matches come back in page order and, within a page, in item order; the tests rely on this
    // when they use first(), last() or an index. An unknown name gives an empty list.
    QList<Placed> named(const report::Document &doc, const QString &element) const
    {
        QList<Placed> found;
        const QJsonArray pages =
            QJsonDocument::fromJson(report::DocumentWriter::toJson(doc))["pages"].toArray();
        for (const QJsonValue &page : pages) {
            for (const QJsonValue &item : page["items"].toArray()) {
                if (item["element"].toString() == element)
                    found.append({page["number"].toInt(), item.toObject()});
            }
        }
        return found;
    }

private:
    void fillChamber()
    {
        // Chamber numbers start at 1 and list positions at 0. A number outside the list yields no
        // sizes, which leaves both lots and sides empty.
        const QList<int> sizes = m_lotSizes.value(chambers.value("NUMERO_CAMARA").toInt() - 1);
        QList<QVariantList> lotRows, sideRows;
        int seq = 0;
        for (int lot = 1; lot <= sizes.size(); ++lot) {
            lotRows.append(QVariantList{lot});
            // The sequence number runs on across lots: with sizes 20 and 30 the second lot starts
            // at 21.
            for (int i = 0; i < sizes[lot - 1]; ++i)
                sideRows.append({lot, ++seq, "A", "UE", "123", QString(), status, 0, qlonglong(0)});
        }
        // Position 8 is TOTAL_CAMARA, the side count of the whole chamber. It is known only once
        // all lots are added, so the rows start with 0 and are patched here; 20 and 30 give 50 in
        // every row.
        for (QVariantList &row : sideRows)
            row[8] = qlonglong(sideRows.size());
        lots.setRows({"LOTE"}, lotRows);
        sides.setRows({"SEQ_LOTE", "SEQUENCIA_ABATE", "BANDA", "CLASSIFICACAO", "NUMERO_DIA", "ANOMALIAS",
                       "STATUS", "GRAXARIA", "TOTAL_CAMARA"},
                      sideRows);
    }

    QList<QList<int>> m_lotSizes;
};

QStringList texts(const QList<Placed> &items)
{
    QStringList out;
    for (const Placed &p : items)
        out.append(p.text());
    return out;
}

} // namespace

// Q_OBJECT inside a .cpp file needs the generated .moc included at the end, otherwise the
// meta-object code that finds the private slots is not compiled in.
class tst_R08PageLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void chambersLotsAndSummaryBreakPages();
    void lotListWrapsAfterEightAndHeaderGrows();
    void conformeParaSwitchedOffKeepsOtherColumns();
    void longConformeParaGrowsTheWholeRow();
    void summaryOverPagesKeepsCaptionsTotalsAndSignatures();
};

void tst_R08PageLayout::chambersLotsAndSummaryBreakPages()
{
    // chamber 1: a lot of 20 sides, then one of 30 that no longer fits under it; chamber 2: 3 sides
    Day day({{20, 30}, {3}});
    const report::Document doc = day.rel.generate();

    QCOMPARE(doc.pageCount(), 4); // chamber 1 on two pages, chamber 2, summary
    // Chamber 1 appears twice because its header is printed again on the page its second lot moves
    // to.
    QCOMPARE(texts(day.named(doc, "ppDBText20")), (QStringList{"CÂMARA 1", "CÂMARA 1", "CÂMARA 2"}));
    for (const Placed &p : day.named(doc, "ppDBText20"))
        QCOMPARE(p.y(), kBodyTop + 1.06);
    // every page has the page header and footer, the summary page included
    QCOMPARE(day.named(doc, "ppLabel11").size(), 4);
    QCOMPARE(texts(day.named(doc, "ppDBText5")),
             (QStringList{"Abate Bovino", "Abate Bovino", "Abate Bovino", "Abate Bovino"}));
    QCOMPARE(texts(day.named(doc, "ppDBText31")).last(), QStringLiteral("ORVEN_APP"));
    const QList<Placed> pageNumbers = day.named(doc, "ppSystemVariable4");
    QCOMPARE(pageNumbers.size(), 4);
    QVERIFY2(pageNumbers.last().text().contains("4"), qPrintable(pageNumbers.last().text()));

    // the second lot moves whole to page 2, right below the reprinted chamber header
    const QList<Placed> lotCaptions = day.named(doc, "ppLabelCabLote");
    QCOMPARE(lotCaptions.size(), 3);
    QCOMPARE(lotCaptions[1].page, 2);
    // The caption sits at 48.68 + 17.46 + 2.65 = 68.79 mm: body top, height of the one-line
    // chamber header, then the caption's offset.
    QCOMPARE(lotCaptions[1].y(), kBodyTop + 17.46 + 2.65);
    QCOMPARE(texts(day.named(doc, "ppDBCalc1")), (QStringList{"20", "30", "3"}));
    QCOMPARE(texts(day.named(doc, "ppDBText17")).first(), QStringLiteral("50"));

    // the summary on its own page, its totals summed over all rows
    const QList<Placed> summaryCaption = day.named(doc, "ppLabelResumoCamara");
    QCOMPARE(summaryCaption.size(), 1);
    QCOMPARE(summaryCaption.first().page, 4);
    QCOMPARE(summaryCaption.first().y(), kBodyTop + 3.17 + 2.65);
    QCOMPARE(texts(day.named(doc, "ppDBCalcTotalCamara")), QStringList{"7"});
    QCOMPARE(texts(day.named(doc, "ppDBCalcClassificados")), QStringList{"6"});
    QCOMPARE(day.named(doc, "ppLabelInspetor").first().page, 4);

    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const report::DrawItem &item : doc.pages[p].items) {
            // The excluded names are exempt from the footer limit. Matching is by prefix, so
            // "ppLabel3" also exempts names such as ppLabel31; a new body element named that way
            // would go unchecked.
            if (item.element != QLatin1String("ppLine1") && !item.element.startsWith("ppLabel3") &&
                !item.element.startsWith("ppSystemVariable") && !item.element.startsWith("ppDBText31") &&
                item.element != QLatin1String("ppLabel40"))
                QVERIFY2(item.rectMm.normalized().bottom() <= kFooterTop + 0.01, qPrintable(item.element));
        }
    }
}

void tst_R08PageLayout::lotListWrapsAfterEightAndHeaderGrows()
{
    Day day({{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}});
    const report::Document doc = day.rel.generate();
    // Only page 1 is kept, since a chamber header repeated on a later page would list the same
    // lots again.
    QList<Placed> lots = day.named(doc, "ppDBText1");
    lots.erase(std::remove_if(lots.begin(), lots.end(), [](const Placed &p) { return p.page != 1; }),
               lots.end());
    QCOMPARE(lots.size(), 10);
    QCOMPARE(lots[7].y(), lots[0].y());
    QCOMPARE(lots[8].y(), lots[0].y() + 3.97);
    QCOMPARE(lots[8].item["x"].toDouble(), lots[0].item["x"].toDouble());
    QCOMPARE(day.named(doc, "ppShape14").first().h(), 17.46 + 3.97);
}

void tst_R08PageLayout::conformeParaSwitchedOffKeepsOtherColumns()
{
    Day day(QList<QList<int>>{{2}});
    const QStringList conforme{"ppLabel17",
                               "ppShape33",
                               "ppRegionDadosConformePara",
                               "ppRegionTotalPorLote",
                               "ppRegionResumoConformePara",
                               "ppRegionResumoDadosConformePara",
                               "ppRegionResumoTotalConformePara",
                               "ppSubReport3"};
    // This must be generated before the loop below, because both documents come from the same
    // report object and the visibility change stays in it.
    const report::Document shown = day.rel.generate();
    for (const QString &name : conforme)
        day.rel.element(name)->setVisible(false);
    const report::Document hidden = day.rel.generate();

    // Of these names only ppLabel17 is switched off directly; the others have to vanish as a
    // result of hiding the regions and the sub-report.
    for (const char *name : {"ppDBText4", "ppShape45", "ppDBCalc1", "ppLabel17", "ppLabelResumoConformePara",
                             "ppDBTextResumoConformePara", "ppLegendaConformeParaDescricao"}) {
        QVERIFY2(!day.named(shown, name).isEmpty(), name);
        QVERIFY2(day.named(hidden, name).isEmpty(), name);
    }
    // The neighbouring columns must neither slide into the freed space nor move up or down.
    for (const char *name :
         {"ppDBTextLinhaMotivo", "ppDBTextResumoMotivo", "ppLegendaHabilitacoesDescricao"}) {
        QCOMPARE(day.named(hidden, name).first().item["x"], day.named(shown, name).first().item["x"]);
        QCOMPARE(day.named(hidden, name).first().y(), day.named(shown, name).first().y());
    }
}

void tst_R08PageLayout::longConformeParaGrowsTheWholeRow()
{
    Day day(QList<QList<int>>{{2}});
    // The 44 characters repeated 8 times give 352, without a line break of their own, so a newline
    // in the drawn text proves that it was wrapped.
    day.status = QString("UE, CHI, RUS, EUA, ARA, HKG, SIN, IRA, EGI, ").repeated(8);
    const report::Document doc = day.rel.generate();
    const Placed status = day.named(doc, "ppDBText4").first();
    QVERIFY(status.item["text"].toString().contains('\n'));
    const double rowHeight = day.named(doc, "ppShape45").first().h();
    QVERIFY(rowHeight > 3.17 * 2);
    QCOMPARE(day.named(doc, "ppShapeLinhaLote").first().h(), rowHeight);
    // The second row starts exactly one grown row below the first, so the extra height pushes
    // later rows down instead of overlapping them.
    QCOMPARE(day.named(doc, "ppDBTextLinhaSeq")[1].y(),
             day.named(doc, "ppDBTextLinhaSeq")[0].y() + rowHeight);
}

void tst_R08PageLayout::summaryOverPagesKeepsCaptionsTotalsAndSignatures()
{
    // from a summary well inside its page to one that runs onto a second page, through every place
    // where the totals row, a legend or the signature block meets the page's end
    Day day(QList<QList<int>>{{1}});
    R08PageLayout::showSignatures(day.rel, true);
    // The same report is generated again for each count, with only the summary rows replaced, so
    // the page's end falls at a different point of the summary as the count rises.
    for (int count = 1; count <= 45; ++count) {
        day.setSummaryRows(count);
        const report::Document doc = day.rel.generate();
        const QString at = QStringLiteral("%1 summary rows").arg(count);
        const QList<Placed> rows = day.named(doc, "ppDBTextResumoCamara");
        QCOMPARE(rows.size(), count);

        // every page with summary rows opens them with the column captions
        const QList<Placed> captions = day.named(doc, "ppLabelResumoCamara");
        for (const Placed &row : rows) {
            const auto heading = std::find_if(captions.begin(), captions.end(),
                                              [&](const Placed &c) { return c.page == row.page; });
            // A failed check returns from the test function, so the iterator is not dereferenced
            // on the next line when no caption was found.
            QVERIFY2(heading != captions.end(), qPrintable(at));
            QVERIFY2(heading->y() < row.y(), qPrintable(at));
        }
        // and only such pages: legends that run onto a page of their own go without them
        for (const Placed &caption : captions) {
            QVERIFY2(std::any_of(rows.begin(), rows.end(),
                                 [&](const Placed &r) { return r.page == caption.page; }),
                     qPrintable(at));
        }

        // the totals row ends the table on the page of its last row
        const QList<Placed> totals = day.named(doc, "ppLabelTotalResumo");
        QCOMPARE(totals.size(), 1);
        QVERIFY2(totals.first().page == rows.last().page, qPrintable(at));
        QVERIFY2(totals.first().y() > rows.last().y(), qPrintable(at));

        // the signatures stay under the legends when their lines and captions fit there
        const Placed lastLegend = day.named(doc, "ppLegendaAnomaliasRegraFinal").last();
        const Placed signature = day.named(doc, "ppLabelInspetor").first();
        // Expected bottom edge of the inspector caption: the offsets add up to 0.30 + 7.94 + 13.23
        // + 3.44 = 24.91 mm below the top of the last legend line. The block therefore counts as
        // fitting while that line starts at about 170.81 mm or higher.
        const double signatureEnd = lastLegend.y() + 0.30 + (36.78 - 23.82 - 5.02) + (50.01 - 36.78) + 3.44;
        if (signatureEnd <= kFooterTop + 0.01) {
            QVERIFY2(signature.page == lastLegend.page, qPrintable(at));
            QCOMPARE(signature.y() + signature.h(), signatureEnd);
        }
        // This holds for every count, including those where the block did not fit under the
        // legends: wherever it lands, its lines and captions must end above the footer.
        for (const report::Page &page : doc.pages) {
            for (const report::DrawItem &item : page.items) {
                if (item.element.startsWith(QLatin1String("ppLabelInspetor")) ||
                    item.element.startsWith(QLatin1String("ppLineInspetor")))
                    QVERIFY2(item.rectMm.normalized().bottom() <= kFooterTop + 0.01, qPrintable(at));
            }
        }
    }
}

// The application object has to exist before a document is generated, as Qt's font and text
// measuring depends on it. qExec returns the number of failed tests, so the exit code is 0 only
// when all pass.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    tst_R08PageLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_r08pagelayout.moc"
