/*
 * Lays out the chamber report in millimetres: page header and footer, a group for each chamber
 * with its lots, the carcass sides below it, and a closing summary with totals, legends and
 * signatures. No data is read here; each sub-report gets its rows from one of the pipelines in
 * Sources. The build method must run first, since setSlaughterDate and showSignatures find their
 * elements by the names given here, so renaming one breaks them. The sub-report of the sides is
 * returned without bands, for the caller to complete.
 */
#include "R08PageLayout.h"

#include "report/element.h"
#include "report/pipeline.h"
#include "report/report.h"
#include "reports/common/pageparts.h"

using report::Band;
using report::Element;
using report::Pipeline;
using report::Report;

namespace {

using pageparts::arial;
using pageparts::field;
using pageparts::keepLastValue;
using pageparts::label;

constexpr double kPrintableWidthMm = pageparts::PrintableWidthMm;
constexpr double kRule075PtMm = pageparts::Rule075PtMm;
constexpr double kText8PtMm = pageparts::Text8PtMm;
// Height of the closing band with the signature block in it. Without the block showSignatures cuts
// the band at kSignatureTopMm, which is 31.75 mm less.
constexpr double kClosingBandMm = 68.53;
constexpr double kSignatureTopMm = 36.78;
// Designed height of a legend: the gaps between legends (2.66 and 2.12 mm) and down to the signature
// block are measured from it, and kept however long a legend grows.
constexpr double kLegendDesignMm = 5.02;
const QColor kSilver(0xc0, 0xc0, 0xc0);

// Narrows the shared box to the two borders used here: black, or none at all.
Element *box(report::Container *c, const QString &name, QRectF rect, std::optional<QColor> fill, bool border)
{
    return pageparts::box(c, name, rect, fill, border ? std::optional<QColor>(Qt::black) : std::nullopt);
}

void buildPageHeader(Report &r)
{
    // Each entry is matched by position: caption and value names, caption left, top, caption
    // width, value width, caption, column. Left and width add up to 26.72 in every line (2.38 +
    // 24.34, 14.02 + 12.70), so the captions end together, 0.80 mm before the values at 27.52. A
    // null column means the value is not read from the data but has to be set as text.
    const QList<pageparts::HeaderLine> lines = {
        {"ppLabel13", "ppDBText5", 2.38, 17.20, 24.34, 108.48, QStringLiteral("Linha Produção:"),
         "DESCRICAO_LINHA"},
        // the slaughter date the run was asked for (setSlaughterDate), never a lot's own date
        {"ppLabel14", "ppDBText8", 3.44, 20.90, 23.28, 42.07, QStringLiteral("Data do Abate:"), nullptr},
        {"ppLabel4", "pplblProcedencia", 5.82, 24.61, 20.90, 49.21, QStringLiteral("Habilitação:"), nullptr},
        {"ppLabel6", "pplblLote", 5.82, 28.31, 20.90, 158.75, QStringLiteral("Lote:"), nullptr},
        {"ppLabel3", "pplblCamara", 14.02, 32.02, 12.70, 159.01, QStringLiteral("Câmara:"),
         "DESCRICAOFILTROCAMARA"},
    };
    // the title reads from its left edge; SIF is plain, in its designed cell
    pageparts::buildPageHeader(r, {42.33, // band height
                                   {"ppImage2", QRectF(0.53, 0.00, 40.75, 15.35)},
                                   Element::ImageMode::Stretch,
                                   {"ppLabel11", QRectF(179.92, 8.73, 104.51, 5.82)},
                                   QStringLiteral("Mapeamento de Câmaras de Resfriamento"),
                                   Qt::AlignLeft,
                                   {"ppShape9", QRectF(0.00, 15.61, kPrintableWidthMm, 26.72)},
                                   27.52, // left edge of the filter values
                                   lines,
                                   {"ppDBText18", QRectF(166.42, 38.10, 106.89, kText8PtMm)},
                                   false, // italic
                                   false, // grows to its text
                                   {"ppShape10", QRectF(275.43, 35.45, 8.73, 6.62)},
                                   kSilver,
                                   {"ppLabel22", QRectF(275.96, 36.51, 7.11, 4.76)},
                                   QStringLiteral("R08")});
}

void buildPageFooter(Report &r)
{
    // supplier, "Usuário:" right-aligned, the user, "Emissão:", date and time of the print, page n of m
    pageparts::buildPageFooter(r, {7.94, // band height
                                   "ppLine1",
                                   0,    // top of the rule
                                   0.79, // top of the texts
                                   {"ppLabel34", 2.12, 33.07},
                                   {"ppLabel37", 61.39, 10.54},
                                   {"ppDBText31", 73.56, 47.89},
                                   {"ppLabel40", 183.89, 11.77},
                                   {"ppSystemVariable2", 196.33, 25.95},
                                   {"ppSystemVariable4", 272.00, 11.18},
                                   QStringLiteral("Usuário:"),
                                   Qt::AlignRight,
                                   Element::SystemVariable::PrintDateTime,
                                   QStringLiteral("dd/mm/yyyy hh:nn")});
}

void buildChamberHeader(Report &r, const R08PageLayout::Sources &s)
{
    // A change of NUMERO_CAMARA starts a new page, and the header is printed again on the pages a
    // chamber runs onto.
    report::Group *chamber = r.addGroup(QStringLiteral("NUMERO_CAMARA"));
    chamber->setNewPage(true);
    chamber->setReprintHeader(true);
    chamber->setOutlineField(QStringLiteral("CAMARA"));
    Band *h = chamber->header();
    h->setHeightMm(17.46);
    // The frame follows the band's height, because the lot list below can take more than one line
    // and would otherwise run out of it.
    box(h, QStringLiteral("ppShape14"), QRectF(0.00, 0.00, kPrintableWidthMm, 17.46), std::nullopt, true)
        ->setStretchWithParent(true);
    // The silver strip ends at 249.77 and the black box starts at 248.97, so they overlap by 0.80
    // mm and leave no white gap. The black box is added second and covers the overlap.
    box(h, QStringLiteral("ppShape11"), QRectF(0.27, 0.00, 249.50, 5.56), kSilver, false);
    box(h, QStringLiteral("ppShape15"), QRectF(248.97, 0.00, 35.45, 5.56), QColor(Qt::black), false);
    label(h, QStringLiteral("ppLabel24"), QRectF(3.44, 1.06, 11.38, kText8PtMm), QStringLiteral("Câmara:"), 8,
          true, Qt::AlignRight);
    field(h, QStringLiteral("ppDBText20"), QRectF(15.61, 1.06, 88.11, kText8PtMm), QStringLiteral("CAMARA"),
          8, true);
    // White, because this text lies on the black box.
    field(h, QStringLiteral("ppDBText19"), QRectF(250.30, 1.06, 32.28, kText8PtMm),
          QStringLiteral("DESC_MATURACAO"), 8, true, Qt::AlignHCenter)
        ->setColor(Qt::white);
    label(h, QStringLiteral("ppLabel26"), QRectF(2.12, 6.35, 26.19, kText8PtMm),
          QStringLiteral("Data Fechamento:"), 8, true, Qt::AlignRight);
    field(h, QStringLiteral("ppDBText22"), QRectF(29.90, 6.35, 74.35, kText8PtMm),
          QStringLiteral("DATA_FECHAMENTO_CAMARA"), 8, true)
        ->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    label(h, QStringLiteral("ppLabel18"), QRectF(111.92, 6.35, 52.12, kText8PtMm),
          QStringLiteral("Total de Carcaças na Câmara:"), 8, true);
    // The chamber total is a column of the carcass-side rows, not of the master, so the element
    // needs that pipeline instead of the report's own.
    Element *total = field(h, QStringLiteral("ppDBText17"), QRectF(161.13, 6.35, 14.29, kText8PtMm),
                           QStringLiteral("TOTAL_CAMARA"), 8, false, Qt::AlignRight);
    total->setPipeline(s.classificado);
    total->setBlankWhenZero(true);
    label(h, QStringLiteral("ppLabel19"), QRectF(111.92, 10.32, 33.87, kText8PtMm),
          QStringLiteral("Identificação dos Lotes:"), 8, true);

    Element *lotList = h->addSubReport(QStringLiteral("ppSubReport1"), QRectF(146.31, 10.05, 48.68, 3.97));
    lotList->subReport()->setPipeline(s.lotes);
    Band *lotLine = lotList->subReport()->addBand(Band::Type::Detail, 3.97);
    // Eight positions about 5.03 mm apart, filled from left to right: the ninth lot begins a
    // second line.
    lotLine->setColumns({3.810, 8.842, 13.874, 18.905, 23.937, 28.969, 34.001, 39.032},
                        Band::ColumnOrder::Across);
    Element *lot = field(lotLine, QStringLiteral("ppDBText1"), QRectF(0.79, 0, 3.17, 3.0),
                         QStringLiteral("LOTE"), 7, false, Qt::AlignRight);
    lot->setBlankWhenZero(true);
}

// Makes one legend out of a title band, a detail band for each row and a thin closing band. Three
// legends share this code, so the prefix keeps their element names apart. The title band may be
// higher than its box: titleBoxTopMm is the space left above it.
void buildLegend(Report &legend, Pipeline *rows, const QString &prefix, const QString &title,
                 double titleBandMm, double titleBoxTopMm)
{
    legend.setPipeline(rows);
    Band *t = legend.addBand(Band::Type::Title, titleBandMm);
    box(t, prefix + QStringLiteral("Titulo"), QRectF(0.27, titleBoxTopMm, 106.89, 5.29), kSilver, true);
    label(t, prefix + QStringLiteral("LabelTitulo"), QRectF(2.12, titleBoxTopMm + 0.8, 100.0, 4.0), title, 9,
          true);
    Band *d = legend.addBand(Band::Type::Detail, 3.97);
    field(d, prefix + QStringLiteral("Descricao"), QRectF(2.12, 0.27, 103.19, 3.44),
          QStringLiteral("DESCRICAO"), 8);
    // The side rules stand at 0.27 and 107.16 (0.27 + 106.89), the edges of the title box, and
    // grow with the row so that the frame has no breaks.
    d->addLine(prefix + QStringLiteral("RegraEsquerda"), QRectF(0.27, 0, 0, 3.97), Element::LineSide::Left)
        ->setStretchWithParent(true);
    d->addLine(prefix + QStringLiteral("RegraDireita"), QRectF(107.16, 0, 0, 3.97), Element::LineSide::Left)
        ->setStretchWithParent(true);
    // The bottom rule has a band of its own so that it comes after the last row, however many
    // there are.
    Band *end = legend.addBand(Band::Type::Summary, 0.30);
    end->addLine(prefix + QStringLiteral("RegraFinal"), QRectF(0.27, 0, 106.89, 0));
}

void buildSummary(Report &r, const R08PageLayout::Sources &s)
{
    // The height is the 3.17 mm gap above the table plus the table's designed height.
    Band *band = r.addBand(Band::Type::Summary, 3.17 + 8.47);
    band->setStartsNewPage(true);
    Element *table =
        band->addSubReport(QStringLiteral("ppSubReport4"), QRectF(0, 3.17, kPrintableWidthMm, 8.47));
    table->setKeepTogether(true);
    Report *body = table->subReport();
    body->setPipeline(s.resumo);

    // Describes one summary column for both bands. The box is the caption's cell; caption and
    // value have their own left edge and width within the row.
    struct Column
    {
        const char *name;
        double boxLeft, boxWidth, captionLeft, captionWidth;
        Qt::Alignment captionAlign;
        QString caption;
        const char *column;
        double valueLeft, valueWidth;
        Qt::Alignment valueAlign;
        bool wraps;
    };
    const Column columns[] = {
        {"Camara", 0.27, 55.03, 2.65, 14.02, Qt::AlignLeft, QStringLiteral("Câmara"), "CAMARA", 2.65, 50.01,
         Qt::AlignLeft, false},
        {"Habilitacao", 55.03, 23.02, 59.00, 15.08, Qt::AlignHCenter, QStringLiteral("Habilitação"),
         "CLASSIFICACAO_RASTREABILIDADE", 56.09, 20.64, Qt::AlignLeft, false},
        {"ConformePara", 77.57, 69.49, 80.70, 21.43, Qt::AlignHCenter, QStringLiteral("Conforme Para"),
         "STATUS", 80.70, 67.73, Qt::AlignLeft, true},
        {"Motivo", 147.11, 41.54, 148.96, 36.51, Qt::AlignHCenter, QStringLiteral("Motivo Desclassificação"),
         "ANOMALIAS", 149.49, 37.57, Qt::AlignLeft, true},
        {"Total", 188.38, 12.17, 191.29, 6.62, Qt::AlignRight, QStringLiteral("Total"), "TOTAL_CAMARA",
         189.18, 10.32, Qt::AlignRight, false},
        {"Desclassificadas", 200.29, 35.72, 201.88, 33.07, Qt::AlignLeft,
         QStringLiteral("Desclassificadas Abate"), "DESCLASSIFICADOS", 202.94, 32.02, Qt::AlignRight, false},
        {"Habilitadas", 235.74, 38.10, 237.07, 35.45, Qt::AlignLeft,
         QStringLiteral("Habilitadas p/ Exportação"), "CLASSIFICADOS", 239.98, 32.54, Qt::AlignRight, false},
    };

    // the column captions head every page the summary runs onto
    Band *captions = body->addBand(Band::Type::ColumnHeader, 8.47);
    Band *row = body->addBand(Band::Type::Detail, 4.50);
    for (const Column &c : columns) {
        const QString name = QString::fromLatin1(c.name);
        const bool conforme = name == QLatin1String("ConformePara");
        report::Container *captionHolder = captions;
        report::Container *valueHolder = row;
        double captionOffset = 0;
        double valueOffset = 0;
        // Elements inside a region are placed from the region's left edge, so the column's offset
        // is taken off: the Conforme Para caption at 80.70 goes to 80.70 - 77.57 = 3.13. In the
        // other columns the offset stays 0.
        if (conforme) {
            captionHolder = captions
                                ->addRegion(QStringLiteral("ppRegionResumoConformePara"),
                                            QRectF(c.boxLeft, 0, c.boxWidth, 8.47))
                                ->children();
            Element *cell = row->addRegion(QStringLiteral("ppRegionResumoDadosConformePara"),
                                           QRectF(c.boxLeft, 0, c.boxWidth, 4.50));
            valueHolder = cell->children();
            captionOffset = valueOffset = c.boxLeft;
        }
        box(captionHolder, QStringLiteral("ppShapeResumo") + name,
            QRectF(c.boxLeft - captionOffset, 0, c.boxWidth, 8.47), kSilver, true);
        label(captionHolder, QStringLiteral("ppLabelResumo") + name,
              QRectF(c.captionLeft - captionOffset, 2.65, c.captionWidth, kText8PtMm), c.caption, 8, true,
              c.captionAlign);
        Element *value = field(valueHolder, QStringLiteral("ppDBTextResumo") + name,
                               QRectF(c.valueLeft - valueOffset, 0.53, c.valueWidth, kText8PtMm),
                               QString::fromLatin1(c.column), 8, false, c.valueAlign);
        // These two columns hold comma-separated lists that can be longer than the cell and may
        // offer no space to break at.
        if (c.wraps)
            value->setWrap(report::TextMeasurer::Wrap::Anywhere);
    }
    int rule = 0;
    // The rows have no boxes, so these rules separate the columns. They stretch because a wrapped
    // list makes the row higher.
    for (double x : {55.03, 77.79, 147.37, 188.65, 200.55, 235.74, 273.58}) {
        Element *line = row->addLine(QStringLiteral("ppLineResumo%1").arg(++rule), QRectF(x, 0, 0, 4.50),
                                     Element::LineSide::Left);
        line->setPenWidthMm(kRule075PtMm);
        line->setStretchWithParent(true);
    }

    // Closing band: totals row, the legends one below the other, the signature block at the bottom.
    Band *end = body->addBand(Band::Type::Summary, kClosingBandMm);
    // the totals row never starts a page without the summary's last row above it
    end->setKeepWithPrevious(true);
    // The cells meet exactly: 55.03 + 22.76 = 77.79, where the Conforme Para region begins, and
    // 77.79 + 69.40 = 147.19, where Motivo begins. Changing one width means moving its neighbours.
    const struct
    {
        const char *name;
        double left, width;
    } totals[] = {
        {"Camara", 0.27, 54.76},  {"Habilitacao", 55.03, 22.76},       {"Motivo", 147.19, 41.46},
        {"Total", 188.65, 11.90}, {"Desclassificadas", 200.55, 35.19}, {"Habilitadas", 235.74, 38.10}};
    for (const auto &t : totals) {
        box(end, QStringLiteral("ppShapeTotal") + QString::fromLatin1(t.name),
            QRectF(t.left, 0, t.width, 5.56), QColor(Qt::white), true);
    }
    Element *conformeTotal =
        end->addRegion(QStringLiteral("ppRegionResumoTotalConformePara"), QRectF(77.79, 0, 69.40, 5.56));
    box(conformeTotal->children(), QStringLiteral("ppShapeTotalConformePara"), QRectF(0, 0, 69.40, 5.56),
        QColor(Qt::white), true);
    label(end, QStringLiteral("ppLabelTotalResumo"), QRectF(2.65, 1.06, 6.62, kText8PtMm),
          QStringLiteral("Total"), 8, true, Qt::AlignRight);
    const struct
    {
        const char *name;
        const char *column;
        double left, width;
    } sums[] = {{"ppDBCalcTotalCamara", "TOTAL_CAMARA", 189.18, 10.58},
                {"ppDBCalcDesclassificados", "DESCLASSIFICADOS", 203.20, 31.75},
                {"ppDBCalcClassificados", "CLASSIFICADOS", 239.71, 32.81}};
    for (const auto &sum : sums) {
        // The sums belong to the table's sub-report and have no reset group, so they run over all
        // the summary rows.
        Element *e =
            end->addCalc(QString::fromLatin1(sum.name), QRectF(sum.left, 0.53, sum.width, kText8PtMm),
                         Element::Calc::Sum, QString::fromLatin1(sum.column));
        e->setFont(arial(8));
        e->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // Groups the digits in thousands; the second part is the form for negative numbers, and
        // zero still prints as 0.
        e->setDisplayFormat(QStringLiteral("#,0;-#,0"));
    }

    Element *habilitacoes =
        end->addSubReport(QStringLiteral("ppSubReport6"), QRectF(0, 9.00, 107.43, kLegendDesignMm));
    habilitacoes->setKeepTogether(true);
    buildLegend(*habilitacoes->subReport(), s.legenda, QStringLiteral("ppLegendaHabilitacoes"),
                QStringLiteral("Legenda Habilitações"), 6.35, 1.06);
    Element *conforme =
        end->addSubReport(QStringLiteral("ppSubReport3"), QRectF(0, 16.68, 107.43, kLegendDesignMm));
    conforme->setKeepTogether(true);
    // Growth is passed down the chain: if the first legend gets 10 mm longer, this one moves from
    // 16.68 to 26.68. The next legend follows this one and so takes on the growth of both.
    conforme->setShiftRelativeTo(habilitacoes);
    buildLegend(*conforme->subReport(), s.conformePara, QStringLiteral("ppLegendaConformePara"),
                QStringLiteral("Legenda Conforme Para"), 8.73, 3.18);
    Element *anomalias =
        end->addSubReport(QStringLiteral("ppSubReport2"), QRectF(0, 23.82, 107.43, kLegendDesignMm));
    anomalias->setKeepTogether(true);
    anomalias->setShiftRelativeTo(conforme);
    buildLegend(*anomalias->subReport(), s.legendaAnomalias, QStringLiteral("ppLegendaAnomalias"),
                QStringLiteral("Legenda Anomalias"), 6.35, 1.06);

    // One region holds lines and captions, so the block moves as a whole below the last legend and
    // can be hidden by a single name.
    Element *signatures =
        end->addRegion(QStringLiteral("ppRegionAssinatura"), QRectF(0.00, kSignatureTopMm, 273.84, 22.49));
    signatures->setShiftRelativeTo(anomalias);
    report::Container *sig = signatures->children();
    // Heights measured from the closing band become heights within the region: 48.42 - 36.78 =
    // 11.64 mm, the room to sign above the line.
    const double lineTop = 48.42 - kSignatureTopMm;
    const double captionTop = 50.01 - kSignatureTopMm;
    sig->addLine(QStringLiteral("ppLineInspetor"), QRectF(8.66, lineTop, 81.76, 0))
        ->setPenWidthMm(kRule075PtMm);
    sig->addLine(QStringLiteral("ppLineSupervisor"), QRectF(185.48, lineTop, 81.76, 0))
        ->setPenWidthMm(kRule075PtMm);
    label(sig, QStringLiteral("ppLabelInspetor"), QRectF(32.21, captionTop, 34.63, kText8PtMm),
          QStringLiteral("Inspetor da Rastreabilidade"), 8, false, Qt::AlignHCenter);
    label(sig, QStringLiteral("ppLabelSupervisor"), QRectF(206.91, captionTop, 38.36, kText8PtMm),
          QStringLiteral("Supervisor da Rastreabilidade"), 8, false, Qt::AlignHCenter);
}

} // namespace

// Fills the report it is given and returns the sub-report of the carcass sides, which has its
// pipeline but no bands yet.
Report *R08PageLayout::build(Report &r, const Sources &s)
{
    // Margins of 6.35 mm leave 297 - 12.70 = 284.30 mm of the landscape page's width.
    r.setPageSetup(report::PageSetup::a4Landscape(6.35));
    r.setPipeline(s.relatorio);
    buildPageHeader(r);
    buildPageFooter(r);
    buildChamberHeader(r, s);

    // one print per chamber row; the sub-report walks that chamber's carcass sides
    Band *detail = r.addBand(Band::Type::Detail, 3.17);
    Element *sides =
        detail->addSubReport(QStringLiteral("ppSubReport5"), QRectF(0, 0, kPrintableWidthMm, 3.17));
    sides->subReport()->setPipeline(s.classificado);

    buildSummary(r, s);
    return sides->subReport();
}

// Fills the footer of a lot group that the caller has already added; the width is the caller's
// too, so the box can match the column it closes.
void R08PageLayout::buildLotTotal(report::Group &lot, double widthMm)
{
    constexpr double heightMm = 3.17;
    Band *footer = lot.footer();
    footer->setHeightMm(heightMm);
    Element *total =
        footer->addRegion(QStringLiteral("ppRegionTotalPorLote"), QRectF(0, 0, widthMm, heightMm));
    total->children()->addShape(QStringLiteral("ppShapeTotalLote"), QRectF(0, 0, widthMm, heightMm));
    label(total->children(), QStringLiteral("ppLabelTotalLote"), QRectF(1.32, 0, 8.47, 3.0),
          QStringLiteral("TOTAL:"), 7);
    Element *count = total->children()->addCalc(QStringLiteral("ppDBCalc1"), QRectF(11.11, 0, 7.14, 3.0),
                                                Element::Calc::Count, QStringLiteral("SEQUENCIA_ABATE"));
    // The count starts again with each lot. Without this, lots of 40 and 35 rows would print 40
    // and 75.
    count->setResetGroup(&lot);
    count->setFont(arial(7));
    count->setAlignment(Qt::AlignRight | Qt::AlignTop);
    count->setDisplayFormat(QStringLiteral("#,0;-#,0"));
}

void R08PageLayout::setSlaughterDate(Report &r, QDate date)
{
    // This is Qt's format, where MM is the month and mm would be minutes, unlike the display
    // formats above, which write mm and nn. An invalid date gives an empty text.
    r.element(QStringLiteral("ppDBText8"))->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

// Works in both directions, so one built report can be switched back and forth. Hiding the block
// alone would leave its space empty; the shorter band of 36.78 mm still holds the legends, whose
// designed end is 23.82 + 5.02 = 28.84.
void R08PageLayout::showSignatures(Report &r, bool visible)
{
    r.element(QStringLiteral("ppRegionAssinatura"))->setVisible(visible);
    // The closing band is the Summary band of the table's sub-report. The report has a Summary
    // band of its own, which only holds that table, so the height must be set through the
    // sub-report.
    r.element(QStringLiteral("ppSubReport4"))
        ->subReport()
        ->band(Band::Type::Summary)
        ->setHeightMm(visible ? kClosingBandMm : kSignatureTopMm);
}
