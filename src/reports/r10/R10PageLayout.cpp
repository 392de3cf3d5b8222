/*
 * Builds the shared skeleton of a landscape A4 pH report inside a Report: small helpers turn
 * millimetre positions into labels, fields, boxes and rules, and one function per part of the page
 * adds its bands and sub-reports. build() sets the main pipeline and then calls these functions;
 * each sub-report gets its own pipeline from Sources and so walks its own rows. The chamber header
 * creates the group whose footer is filled later, which fixes the order of those two calls. The
 * readings sub-report and the page footer band go back to the caller in VersionParts to be
 * completed.
 */
#include "R10PageLayout.h"

#include "report/element.h"
#include "report/pipeline.h"
#include "report/report.h"
#include "reports/common/pageparts.h"

using report::Band;
using report::Container;
using report::Element;
using report::Report;

namespace {

using pageparts::arial;
using pageparts::box;
using pageparts::keepLastValue;

constexpr double kPrintableWidthMm = pageparts::PrintableWidthMm;
constexpr double kRule075PtMm = pageparts::Rule075PtMm;
constexpr double kText7PtMm = 3.0;
constexpr double kText8PtMm = pageparts::Text8PtMm;
constexpr double kText9PtMm = 3.97;
const QColor kGrey(192, 192, 192);
const QColor kLightGrey(238, 238, 238);

double textHeight(double sizePt)
{
    return sizePt <= 7 ? kText7PtMm : sizePt <= 8 ? kText8PtMm : sizePt <= 9 ? kText9PtMm : sizePt * 0.42;
}

// Callers pass no height because it follows from the font size through textHeight(); changing
// sizePt therefore also changes the box, which can then run into a neighbour placed by hand below
// it.
Element *label(Container *c, const QString &name, double left, double top, double width, const QString &text,
               double sizePt, bool bold = false, Qt::Alignment align = Qt::AlignLeft)
{
    return pageparts::label(c, name, QRectF(left, top, width, textHeight(sizePt)), text, sizePt, bold, align);
}

// Sized like label(), but bound to a column. The column belongs to the pipeline of the report that
// holds the band, so inside a sub-report it is looked up in that sub-report's rows, not in the
// main ones.
Element *field(Container *c, const QString &name, double left, double top, double width,
               const QString &column, double sizePt, bool bold = false, Qt::Alignment align = Qt::AlignLeft)
{
    return pageparts::field(c, name, QRectF(left, top, width, textHeight(sizePt)), column, sizePt, bold,
                            align);
}

// A vertical rule is a rectangle of zero width with its left side drawn. It stretches with its
// band, so the rules of consecutive rows still meet when a wrapped text makes one row taller.
Element *rule(Container *c, const QString &name, double left, double height)
{
    Element *e = c->addLine(name, QRectF(left, 0, 0, height), Element::LineSide::Left);
    e->setPenWidthMm(kRule075PtMm);
    e->setStretchWithParent(true);
    return e;
}

// The positions are only collected here; pageparts::buildPageHeader() creates the elements, and
// the order of the initialiser's entries decides which role each one gets. The frame ppShape30
// ends exactly at the band's height: 17.727 + 29.898 = 47.625. ppDBText21 is placed by its right
// edge, 271.463, and its width of 180 leaves room to the left as far as 91.463.
void buildPageHeader(Report &r)
{
    // An entry gives the two element names, caption left, top, caption width, value width, caption
    // text, column and an optional format. Left plus width puts the right edges of the captions
    // near 27 mm, as in 2.117 + 24.871 = 26.988, about 1 mm before the values at 28.046; when a
    // left edge moves, the width has to change by the opposite amount. A nullptr column leaves the
    // value unbound.
    const QList<pageparts::HeaderLine> lines = {
        {"ppLabel13", "ppDBText6", 2.117, 18.785, 24.871, 105.304, QStringLiteral("Linha Produção:"),
         "DESCRICAO_LINHA"},
        {"ppLabel14", "ppDBText10", 5.292, 22.754, 21.696, 26.988, QStringLiteral("Data do Abate:"),
         "DATA_ABATE", "dd/mm/yyyy"},
        {"ppLabel25", "ppLblProcedencia", 10.9, 26.723, 16.087, 240.0, QStringLiteral("Habilitação:"),
         nullptr},
        // the bold "Lote:" and "Câmara:" are a little wider than their designed cells: these reach
        // further left, their right edges stay
        {"ppLabel26", "ppLblLote", 19.5, 30.692, 7.223, 240.0, QStringLiteral("Lote:"), nullptr},
        {"ppLabel27", "ppLblCamara", 15.5, 34.396, 11.487, 240.0, QStringLiteral("Câmara:"), nullptr},
        {"ppLabel16", "ppDBText15", 14.288, 38.1, 12.7, 26.988, QStringLiteral("Situação:"),
         "SITUACAO_FILTRO"},
    };
    // the title is right-aligned; SIF is italic and grows leftwards from the tag
    pageparts::buildPageHeader(r, {47.625, // band height
                                   {"ppImage1", QRectF(0, 1.058, 44.979, 16.404)},
                                   Element::ImageMode::Scale,
                                   {"ppLabel12", QRectF(186.267, 11.113, 97.367, 5.821)},
                                   QStringLiteral("Registro de pH em Meias Carcaças"),
                                   Qt::AlignRight,
                                   {"ppShape30", QRectF(0, 17.727, kPrintableWidthMm, 29.898)},
                                   28.046, // left edge of the filter values
                                   lines,
                                   {"ppDBText21", QRectF(271.463 - 180.0, 42.333, 180.0, textHeight(8))},
                                   true, // italic
                                   true, // grows to its text
                                   {"ppShape31", QRectF(273.58, 41.01, 10.583, 6.35)},
                                   kLightGrey,
                                   {"ppLabel29", QRectF(275.696, 41.804, 7.144, textHeight(11))},
                                   QStringLiteral("R10")});
}

// The band is returned because build() passes it on for the signature block. That block has to fit
// between the top of the band and the rule at 19.05 mm.
Band *buildPageFooter(Report &r)
{
    // supplier, "Usuario:", the user, "Emissão:", date of the print, page n of m; the signatures go
    // above the rule
    return pageparts::buildPageFooter(r, {22.49, // band height
                                          "ppLine6",
                                          19.05,  // top of the rule
                                          19.315, // top of the texts
                                          {"ppLabel17", 0.794, 25.823},
                                          {"ppNomeUsuario", 104.511, 11.5},
                                          {"ppDBText12", 116.681, 51.065},
                                          {"ppLabel7", 221.986, 12.2},
                                          {"ppSystemVariable1", 234.421, 14.288},
                                          {"ppSystemVariable2", 268.553, 11.113},
                                          QStringLiteral("Usuario:"),
                                          Qt::AlignLeft,
                                          Element::SystemVariable::PrintDate,
                                          QStringLiteral("dd/mm/yyyy")});
}

// Adds the group that breaks on ID_CAMARA. A break is a change of value between neighbouring rows,
// so the main rows must arrive with each chamber's openings next to each other, or a chamber would
// be split into several groups. buildChamberFooter() later finds this group by index 0.
void buildChamberHeader(Report &r, const R10PageLayout::Sources &s)
{
    report::Group *chamber = r.addGroup(QStringLiteral("ID_CAMARA"));
    chamber->setNewPage(true);
    // A chamber whose openings run past one page repeats its header there, so the continued
    // readings still show which chamber they belong to.
    chamber->setReprintHeader(true);
    chamber->setOutlineField(QStringLiteral("DESCRICAO_CAMARA"));
    Band *h = chamber->header();
    h->setHeightMm(21.696);
    // The unfilled frame has the designed height of the band and stretches with it, so it still
    // encloses the header when the lot list below makes the band taller.
    box(h, QStringLiteral("ppShape5"), QRectF(0, 0, kPrintableWidthMm, 21.696), std::nullopt)
        ->setStretchWithParent(true);
    box(h, QStringLiteral("ppShape9"), QRectF(0.265, 0.265, 244.475, 4.763), kGrey, kGrey);
    label(h, QStringLiteral("ppLabel3"), 3.969, 0.794, 13.2, QStringLiteral("Câmara:"), 9, true);
    field(h, QStringLiteral("ppDBText8"), 17.463, 0.794, 79.375, QStringLiteral("DESCRICAO_CAMARA"), 9, true);
    // Starts at 243.682 mm, about 1 mm before the grey bar ends (0.265 + 244.475 = 244.74), so no
    // gap shows between them. The black fill is why the field on top of it is set to white text.
    box(h, QStringLiteral("ppShape23"), QRectF(243.682, 0, 40.481, 5.027), QColor(Qt::black));
    field(h, QStringLiteral("ppDBText5"), 244.475, 0.529, 38.629, QStringLiteral("DESC_MATURACA"), 9, true,
          Qt::AlignHCenter)
        ->setColor(Qt::white);

    // Four caption and value pairs that differ only in names, position, text and column. Three
    // captions end near 26.46 mm and the widest at 26.988, all before the common left edge of the
    // values at 27.252.
    const struct
    {
        const char *caption;
        const char *value;
        double captionLeft, top, captionWidth;
        QString text;
        const char *column;
    } dates[] = {
        {"ppLabel5", "ppDBText2", 7.144, 5.821, 19.315, QStringLiteral("Fechamento:"),
         "DATA_FECHAMENTO_CAMARA"},
        {"ppLabel6", "ppDBText3", 12.171, 9.79, 14.288, QStringLiteral("Abertura:"), "DATA_ABERTURA_CAMARA"},
        {"ppLabel23", "ppDBText19", 0.794, 13.494, 26.194, QStringLiteral("Data Início Coleta:"),
         "DATA_INICIO_COLETA"},
        {"ppLabel24", "ppDBText20", 0, 17.198, 26.458, QStringLiteral("Data Final Coleta:"),
         "DATA_FIM_COLETA"},
    };
    // Captions are right-aligned against the values, which share one column and one format. In
    // that format mm is the month, so the minutes are written nn.
    for (const auto &d : dates) {
        label(h, QString::fromLatin1(d.caption), d.captionLeft, d.top, d.captionWidth, d.text, 8, true,
              Qt::AlignRight);
        field(h, QString::fromLatin1(d.value), 27.252, d.top, 40.481, QString::fromLatin1(d.column), 8)
            ->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    label(h, QStringLiteral("ppLabel11"), 69.586, 16.933, 18.0, QStringLiteral("Total Horas:"), 8, true);
    field(h, QStringLiteral("ppDBText7"), 87.842, 16.933, 17.463, QStringLiteral("TOTAL_HORAS"), 8);
    label(h, QStringLiteral("ppLabel18"), 196.321, 12.965, 48.0,
          QStringLiteral("Número de Carcaças na Câmara:"), 8, true);
    field(h, QStringLiteral("ppDBText17"), 245.798, 12.965, 17.463, QStringLiteral("TOTAL_CABECAS_CAMARA"), 8,
          false, Qt::AlignRight)
        ->setBlankWhenZero(true);
    label(h, QStringLiteral("ppLabel19"), 196.321, 16.933, 34.0, QStringLiteral("Identificação dos Lotes:"),
          8, true);

    // The list sits beside its caption and reads the lots from its own pipeline, independently of
    // the main row that supplies the other fields of this header.
    Element *lots = h->addSubReport(QStringLiteral("ppSubReport2"), QRectF(231.511, 16.404, 47.89, 3.969));
    lots->subReport()->setPipeline(s.lotes);
    Band *line = lots->subReport()->addBand(Band::Type::Detail, 4.763);
    line->setColumns({3.81, 9.398, 14.986, 20.574, 26.162, 31.75, 37.338}, Band::ColumnOrder::Across);
    field(line, QStringLiteral("ppDBText9"), 0.794, 0.529, 3.175, QStringLiteral("LOTE"), 7, false,
          Qt::AlignRight)
        ->setBlankWhenZero(true);
}

// Fills the empty body of the chamber's legend sub-report: a title with the column headings, then
// one framed row per record. It only uses the report it is given, so its place on the page is
// settled by buildChamberFooter().
void buildLegend(Report &legend, report::Pipeline *rows)
{
    legend.setPipeline(rows);
    Band *t = legend.addBand(Band::Type::Title, 13.229);
    // The boxes overlap by 0.265 mm so that neighbouring borders fall together instead of printing
    // side by side: this one ends at 8.467 while the next line starts at 8.202. That line ends at
    // 13.229, the height of the band, so the first row joins it without a gap.
    box(t, QStringLiteral("ppShapeLegendaTitulo"), QRectF(0, 3.44, 103.981, 5.027), kGrey);
    label(t, QStringLiteral("ppLabelLegenda"), 1.323, 4.233, 30, QStringLiteral("Legenda"), 9, true);
    box(t, QStringLiteral("ppShapeLegendaDescricao"), QRectF(0, 8.202, 72.496, 5.027));
    label(t, QStringLiteral("ppLabelLegendaDescricao"), 1.323, 9.26, 40, QStringLiteral("Descrição"), 8);
    box(t, QStringLiteral("ppShapeLegendaPh"), QRectF(72.231, 8.202, 31.75, 5.027));
    // the first row's "pH Aceito" or "pH Aceito Maturacao" heads the range column
    field(t, QStringLiteral("ppDBText14"), 74.613, 9.26, 27.517, QStringLiteral("DESCRICAO_PH"), 8, false,
          Qt::AlignRight);
    Band *d = legend.addBand(Band::Type::Detail, 3.704);
    // The outline and the rule at 72.231, which continues the heading's column edge, both stretch,
    // because a long DESCRICAO wraps and makes the row taller.
    box(d, QStringLiteral("ppShapeLegendaLinha"), QRectF(0, 0, 103.981, 3.704), std::nullopt)
        ->setStretchWithParent(true);
    rule(d, QStringLiteral("ppLineLegenda"), 72.231, 3.704);
    field(d, QStringLiteral("ppDBText13"), 1.323, 0.265, 69.586, QStringLiteral("DESCRICAO"), 7)
        ->setWordWrap(true);
    field(d, QStringLiteral("ppDBText16"), 74.613, 0.265, 27.517, QStringLiteral("PH"), 7, false,
          Qt::AlignRight);
}

// Prints the status totals of a chamber and, below them, its legend. Both are sub-reports of
// variable length, so the legend's position is tied to the totals and not to the band.
void buildChamberFooter(Report &r, const R10PageLayout::Sources &s)
{
    // Index 0 is the group added by buildChamberHeader(), which must have run first; a group added
    // to the report before it would take this index and receive the footer instead.
    Band *footer = r.group(0)->footer();
    footer->setHeightMm(3.969);
    // Totals and legend stay together where they fit a page; a footer too long for one page breaks
    // between them, never inside either.
    footer->setKeepTogether(true);
    Element *totals = footer->addSubReport(QStringLiteral("ppSubReport1"), QRectF(0, 0, 188.119, 3.969));
    totals->setKeepTogether(true);
    Report *body = totals->subReport();
    body->setPipeline(s.total);
    // The heading boxes end at 12.965 + 5.027 = 17.992, the height of this band, so the rows below
    // continue them directly.
    Band *t = body->addBand(Band::Type::Title, 17.992);
    box(t, QStringLiteral("ppShapeTotalTitulo"), QRectF(0, 6.879, 63.236, 6.35), kGrey);
    label(t, QStringLiteral("ppLabelTotalTitulo"), 1.852, 8.202, 50,
          QStringLiteral("Total de Meias Carcaças"), 9, true);
    box(t, QStringLiteral("ppShapeTotalStatus"), QRectF(0, 12.965, 41.804, 5.027));
    label(t, QStringLiteral("ppLabelTotalStatus"), 1.852, 14.023, 20, QStringLiteral("Status"), 8);
    box(t, QStringLiteral("ppShapeTotalQuantidade"), QRectF(41.54, 12.965, 21.696, 5.027));
    // "Quantidade" needs 12.8 mm: the caption reaches further left inside its box
    label(t, QStringLiteral("ppLabelTotalQuantidade"), 45.473, 14.288, 12.915, QStringLiteral("Quantidade"),
          7, false, Qt::AlignRight);

    Band *row = body->addBand(Band::Type::Detail, 3.44);
    // Three rules at the column edges of the heading replace a box per cell; they carry on
    // unbroken from row to row down to the sum's box.
    rule(row, QStringLiteral("ppLineTotal1"), 0, 3.44);
    rule(row, QStringLiteral("ppLineTotal2"), 41.54, 3.44);
    rule(row, QStringLiteral("ppLineTotal3"), 62.971, 3.44);
    // the rejected twin of an approved row of the same text prints white on red, like a reading
    // with anomalies; shown only for that row
    Element *destaque = box(row, QStringLiteral("ppShapeTotalStatusDestaque"), QRectF(0, 0, 41.54, 3.44),
                            QColor(Qt::red), std::nullopt);
    // Must stretch like the rules: STATUS can wrap, and a highlight of fixed height would leave
    // the lower lines of the text without their background.
    destaque->setStretchWithParent(true);
    destaque->setVisible(false);
    field(row, QStringLiteral("ppDBText1"), 1.852, 0.265, 36.513, QStringLiteral("STATUS"), 7)
        ->setWordWrap(true);
    field(row, QStringLiteral("ppDBText11"), 46.302, 0.265, 12.171, QStringLiteral("QUANTIDADE"), 7, false,
          Qt::AlignRight);

    // the end is the sum's box; the legend that the design places 9.26 mm into it follows below
    constexpr double kEndMm = 4.498;
    Band *end = body->addBand(Band::Type::Summary, kEndMm);
    box(end, QStringLiteral("ppShapeTotalSoma"), QRectF(0, 0, 63.236, 4.498), std::nullopt);
    end->addLine(QStringLiteral("ppLineTotalSoma"), QRectF(41.54, 0, 0, 4.233), Element::LineSide::Left)
        ->setPenWidthMm(kRule075PtMm);
    // Adds up QUANTIDADE over the rows this sub-report walks. Position and width repeat those of
    // ppDBText11, so the sum stands right-aligned under the quantities; move the two together.
    Element *sum = end->addCalc(QStringLiteral("ppDBCalc1"), QRectF(46.302, 0.529, 12.171, kText7PtMm),
                                Element::Calc::Sum, QStringLiteral("QUANTIDADE"));
    sum->setFont(arial(7));
    sum->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The legend follows the totals' end at the same distance, as a table of its own.
    Element *legend = footer->addSubReport(QStringLiteral("ppSubReport4"),
                                           QRectF(0, 3.969 + 9.26 - kEndMm, kPrintableWidthMm, 8.732));
    legend->setKeepTogether(true);
    // The designed gap is 8.731 - 3.969 = 4.762 mm and is kept below the real end of the totals.
    // With three unwrapped status rows they take 17.992 + 3 * 3.44 + 4.498 = 32.81 mm, so the
    // legend starts at about 37.57. Without the shift it would stay at 8.731, on top of the
    // totals.
    legend->setShiftRelativeTo(totals);
    buildLegend(*legend->subReport(), s.legenda);
}

// Counterpart of buildLegend() for the summary page, with its own widths and fixed captions. Its
// fields are bound to lower-case column names, as in the grand totals, while the chamber's tables
// use upper case; keep each spelling with its pipeline.
void buildGeneralLegend(Report &legend, report::Pipeline *rows)
{
    legend.setPipeline(rows);
    Band *t = legend.addBand(Band::Type::Title, 9.26);
    box(t, QStringLiteral("ppShapeLegendaGeralTitulo"), QRectF(0.18, 0, 110.243, 4.41), kGrey);
    label(t, QStringLiteral("ppLabelLegendaGeral"), 1.323, 0.705, 30, QStringLiteral("Legenda"), 9, true);
    label(t, QStringLiteral("ppLabelLegendaGeralDescricao"), 1.323, 5.027, 50,
          QStringLiteral("Descrição ph Aceito"), 8);
    box(t, QStringLiteral("ppShapeLegendaGeralPh"), QRectF(72.675, 4.234, 37.747, 5.027), QColor(Qt::white),
        std::nullopt);
    // The sums show the caption widened by 5 mm to the left: its right edge stays at 104.775 + 4.0
    // = 108.775, close to the right edge of the values at 108.303.
    label(t, QStringLiteral("ppLabelLegendaGeralPh"), 104.775 - 5.0, 4.498, 5.0 + 4.0, QStringLiteral("PH"),
          8, false, Qt::AlignRight);
    int n = 0;
    // The counter numbers the rules from 1 to 3, which gives each its own element name. They run
    // the full 9.26 mm of the title, so the row rules below continue them.
    for (double x : {0.0, 72.141, 110.161})
        rule(t, QStringLiteral("ppLineLegendaGeralTitulo%1").arg(++n), x, 9.26);

    Band *d = legend.addBand(Band::Type::Detail, 4.233);
    box(d, QStringLiteral("ppShapeLegendaGeralLinha"), QRectF(0, 0, 110.42, 4.233), std::nullopt)
        ->setStretchWithParent(true);
    rule(d, QStringLiteral("ppLineLegendaGeral1"), 72.231, 4.233);
    rule(d, QStringLiteral("ppLineLegendaGeral2"), 110.16, 4.233);
    field(d, QStringLiteral("ppDBTextLegendaGeralDescricao"), 1.323, 0.532, 69.586,
          QStringLiteral("descricao"), 7)
        ->setWordWrap(true);
    field(d, QStringLiteral("ppDBTextLegendaGeralPh"), 74.613, 0.532, 33.69, QStringLiteral("ph"), 7, false,
          Qt::AlignRight);
}

// Lays out the closing part of the report: grand totals with the general legend nested at their
// end, then the disqualification reasons. All three grow with their rows, so what follows is
// either nested in or shifted by what comes before.
void buildSummary(Report &r, const R10PageLayout::Sources &s)
{
    Band *band = r.addBand(Band::Type::Summary, 11.906);
    // Keeps the grand totals off the last chamber's page, where the reprinted page content would
    // otherwise belong to that chamber.
    band->setStartsNewPage(true);

    Element *totals =
        band->addSubReport(QStringLiteral("ppSubReport6"), QRectF(0, 0, kPrintableWidthMm, 5.953));
    Report *body = totals->subReport();
    body->setPipeline(s.totalGeral);
    Band *t = body->addBand(Band::Type::Title, 19.315);
    box(t, QStringLiteral("ppShapeTotalGeralBarra"), QRectF(0.265, 0.265, 283.987, 4.763), kGrey, kGrey);
    label(t, QStringLiteral("ppLabelTotalGeral"), 109.802, 0.794, 66.0, QStringLiteral("Total Geral"), 9,
          true, Qt::AlignHCenter);
    box(t, QStringLiteral("ppShapeTotalGeralTitulo"), QRectF(0, 7.936, 63.236, 6.35), kGrey);
    label(t, QStringLiteral("ppLabelTotalGeralTitulo"), 1.852, 9.258, 50,
          QStringLiteral("Total de Meias Carcaças"), 9, true);
    box(t, QStringLiteral("ppShapeTotalGeralStatus"), QRectF(0, 14.288, 41.804, 5.027));
    label(t, QStringLiteral("ppLabelTotalGeralStatus"), 1.852, 15.17, 20, QStringLiteral("Status"), 8);
    box(t, QStringLiteral("ppShapeTotalGeralQuantidade"), QRectF(41.54, 14.288, 21.696, 5.027));
    label(t, QStringLiteral("ppLabelTotalGeralQuantidade"), 45.473, 15.435, 12.915,
          QStringLiteral("Quantidade"), 7, false, Qt::AlignRight);

    Band *row = body->addBand(Band::Type::Detail, 3.969);
    rule(row, QStringLiteral("ppLineTotalGeral1"), 0, 3.969);
    rule(row, QStringLiteral("ppLineTotalGeral2"), 41.54, 3.969);
    rule(row, QStringLiteral("ppLineTotalGeral3"), 62.971, 3.969);
    field(row, QStringLiteral("ppDBTextTotalGeralStatus"), 1.852, 0.265, 36.513, QStringLiteral("status"), 7)
        ->setWordWrap(true);
    field(row, QStringLiteral("ppDBTextTotalGeralQuantidade"), 46.302, 0.265, 12.171,
          QStringLiteral("quantidade"), 7, false, Qt::AlignRight);

    // Height for the sum's box and the legend's designed area together: 7.144 + 5.027 = 12.171.
    Band *end = body->addBand(Band::Type::Summary, 12.171);
    box(end, QStringLiteral("ppShapeTotalGeralSoma"), QRectF(0, 0, 63.236, 4.498), std::nullopt);
    end->addLine(QStringLiteral("ppLineTotalGeralSoma"), QRectF(41.54, 0, 0, 4.498), Element::LineSide::Left)
        ->setPenWidthMm(kRule075PtMm);
    // A plain label, unlike the calc element in the chamber's totals, so the layout itself adds
    // nothing up here.
    label(end, QStringLiteral("ppLblTotalGeral"), 44.186, 1.323, 14.287, QString(), 7, false, Qt::AlignRight);
    // Nested in the closing band of the totals, so it prints once after their last row and needs
    // no shift. It begins 2.646 mm below the sum's box, which ends at 4.498.
    Element *legend =
        end->addSubReport(QStringLiteral("ppSubReport7"), QRectF(0, 7.144, kPrintableWidthMm, 5.027));
    buildGeneralLegend(*legend->subReport(), s.legendaGeral);

    Element *reasons =
        band->addSubReport(QStringLiteral("ppSubReport5"), QRectF(0, 5.953, kPrintableWidthMm, 5.953));
    reasons->setKeepTogether(true);
    // The design puts the reasons at 5.953, exactly where the totals' designed area ends, so they
    // follow directly after the last line of the totals, nested legend included.
    reasons->setShiftRelativeTo(totals);
    Report *rb = reasons->subReport();
    rb->setPipeline(s.legendaAnomalias);
    Band *rt = rb->addBand(Band::Type::Title, 14.552);
    label(rt, QStringLiteral("ppLabelMotivos"), 0.529, 1.852, 60, QStringLiteral("Motivo Desclassificações"),
          9, true);
    box(rt, QStringLiteral("ppShapeMotivosTitulo"), QRectF(0.265, 7.144, 166.159, 7.408), kLightGrey);
    // These separators stand at 14.288 and 148.432, the left edges of the second and third boxes
    // in the rows below; a column is moved by changing both places.
    rt->addLine(QStringLiteral("ppLineMotivosTitulo1"), QRectF(14.288, 7.144, 0, 7.408),
                Element::LineSide::Left);
    rt->addLine(QStringLiteral("ppLineMotivosTitulo2"), QRectF(148.432, 7.144, 0, 7.408),
                Element::LineSide::Left);
    label(rt, QStringLiteral("ppLabelMotivosCodigo"), 1.323, 9.79, 11.113, QStringLiteral("Código"), 8, false,
          Qt::AlignRight);
    label(rt, QStringLiteral("ppLabelMotivosDescricao"), 16.669, 9.79, 40, QStringLiteral("Descrição"), 8);
    label(rt, QStringLiteral("ppLabelMotivosQuantidade"), 149.819, 10.054, 14.752,
          QStringLiteral("Quantidade"), 8, false, Qt::AlignRight);
    Band *rr = rb->addBand(Band::Type::Detail, 4.763);
    // Neighbouring cells overlap slightly so that no gap opens between them. The last one ends at
    // 148.432 + 17.992 = 166.424, the same right edge as the heading's box at 0.265 + 166.159.
    box(rr, QStringLiteral("ppShapeMotivosCodigo"), QRectF(0.265, 0, 14.552, 4.763));
    box(rr, QStringLiteral("ppShapeMotivosDescricao"), QRectF(14.288, 0, 134.409, 4.763));
    box(rr, QStringLiteral("ppShapeMotivosQuantidade"), QRectF(148.432, 0, 17.992, 4.763));
    field(rr, QStringLiteral("ppDBTextMotivosCodigo"), 1.588, 0.529, 10.848, QStringLiteral("CODIGO"), 8,
          false, Qt::AlignRight);
    field(rr, QStringLiteral("ppDBTextMotivosDescricao"), 16.669, 0.529, 128.852, QStringLiteral("DESCRICAO"),
          8);
    field(rr, QStringLiteral("ppDBTextMotivosQuantidade"), 151.607, 0.529, 11.377, QStringLiteral("QTDE"), 8,
          false, Qt::AlignRight);
    // The box fills only 4.763 of the 10.583 mm; the rest is blank space after the table.
    Band *re = rb->addBand(Band::Type::Summary, 10.583);
    box(re, QStringLiteral("ppShapeMotivosTotal"), QRectF(0.265, 0, 166.159, 4.763));
    label(re, QStringLiteral("ppLabelMotivosTotal"), 5.821, 0.794, 12, QStringLiteral("Total"), 8, true);
    // Wider than the values above but with the same right edge: 145.786 + 17.198 and 151.607 +
    // 11.377 both give 162.984. A longer total grows to the left and stays aligned.
    Element *sum = re->addCalc(QStringLiteral("ppDBCalcMotivos"), QRectF(145.786, 0.794, 17.198, kText8PtMm),
                               Element::Calc::Sum, QStringLiteral("QTDE"));
    sum->setFont(arial(8));
    sum->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

} // namespace

// The report has to be empty because the footer is attached to group 0, which must be the chamber
// group made here. The sources are only passed on as pointers, so the pipelines have to outlive
// the printing.
R10PageLayout::VersionParts R10PageLayout::build(Report &r, const Sources &s)
{
    r.setPageSetup(report::PageSetup::a4Landscape(6.35));
    r.setPipeline(s.relatorio);
    buildPageHeader(r);
    VersionParts parts;
    parts.pageFooter = buildPageFooter(r);
    buildChamberHeader(r, s);

    // one print per opening; the sub-report walks that opening's readings
    Band *detail = r.addBand(Band::Type::Detail, 3.704);
    // Each main row prints this sub-report once. Its body gets only a pipeline and a closing band
    // here; the heading and the row cells come from whoever receives parts.readings.
    Element *readings = detail->addSubReport(QStringLiteral("ppSubReport3"), QRectF(0, 0, 284.163, 3.704));
    readings->setKeepTogether(true);
    readings->subReport()->setPipeline(s.relatorioItem);
    // end of an opening's readings: nothing printed, the chamber totals are refreshed
    readings->subReport()->addBand(Band::Type::Summary, 0);
    parts.readings = readings->subReport();

    // Has to come after buildChamberHeader(), since it looks up the group added there.
    buildChamberFooter(r, s);
    buildSummary(r, s);
    return parts;
}
