/*
 * Builds the parts of the pH register that version 6 lays out itself: a heading band and a row
 * band in the readings report, and signature lines in the page footer. Six one-line columns come
 * from a table that one loop turns into heading box, caption, row box and bound text. The two
 * columns whose text wraps are built by hand, each as a region holding a box that stretches with
 * it. R10ReportWindow finds several of these elements again by name, to colour rows and to fill
 * the spreadsheet, so a rename here must be made there too.
 */
#include "R10PageLayoutV6.h"

#include "report/element.h"
#include "report/report.h"
#include "reports/common/pageparts.h"

using report::Band;
using report::Element;

using pageparts::arial;

namespace {

// Height of a row's boxes. The row band is 3.704 mm high, which leaves 3.704 - 3.175 = 0.529 mm
// under an unwrapped row.
constexpr double kRowBoxMm = 3.175;
// width the SISBOV cell takes from "Conforme Para"
constexpr double kSisbovExtraMm = 2.2;
constexpr double kRule075PtMm = pageparts::Rule075PtMm;

// One column whose text stays on one line. Lengths are millimetres from the left edge of the band.
// Heading and row boxes have their own positions because they are not quite equal: "Banda" starts
// at 14.55 in the heading and at 14.551 in the row.
struct Column
{
    // Ends the names of the column's elements: "Lote" gives ppShapeCabLote, ppLabelCabLote,
    // ppShapeLinhaLote and ppDBTextLinhaLote. WriteSpreadsheet takes ppShapeLinhaLote as the start
    // of a row.
    const char *name;
    double headLeft, headWidth;
    QString caption;
    double captionLeft, captionWidth;
    Qt::Alignment captionAlign;
    double rowLeft, rowWidth;
    const char *field;
    double valueLeft, valueWidth;
    Qt::Alignment valueAlign;
    double valueTop;
    double valuePt;
};

// Adds a 7 point label, centred at the top of its rectangle, and returns it so that the caller can
// change it: the column loop replaces the alignment, which puts "Lote", "Seq." and "pH" to the
// right.
Element *caption(Band *heading, const QString &name, QRectF rect, const QString &text, bool bold)
{
    Element *e = heading->addLabel(name, rect, text);
    e->setFont(arial(7, bold));
    e->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return e;
}

} // namespace

// Called from the version's constructor, after the shared layout has filled the parts and before
// connectHandlers() looks up the Detail band that is added here.
void R10PageLayoutV6::build(const R10PageLayout::VersionParts &parts)
{
    report::Report &body = *parts.readings;
    Band *heading = body.addBand(Band::Type::ColumnHeader, HeadingMm);
    Band *row = body.addBand(Band::Type::Detail, RowBandMm);
    // Rows fill the left column down before the right one begins. The last box of a row ends at
    // 121.978 + 19.574 = 141.552 mm, so the right column, starting at 142.748, stands about 1.2 mm
    // clear of it.
    row->setColumns({0, RightColumnMm}, Band::ColumnOrder::Down);

    // Neighbouring boxes overlap by about 0.26 mm, so no gap shows between them: "Lote" ends at
    // 6.879 and "Seq." starts at 6.615. Whoever moves an edge has to move the neighbour's edge
    // with it, in the heading and in the row.
    const Column columns[] = {
        {"Lote", 0, 6.879, QStringLiteral("Lote"), 0.794, 5.291, Qt::AlignRight, 0, 6.879, "LOTE", 0.529,
         5.556, Qt::AlignRight, 0.265, 7},
        {"Seq", 6.615, 8.2, QStringLiteral("Seq."), 8.996, 5.292, Qt::AlignRight, 6.615, 8.2, "SEQUENCIAL",
         7.144, 7.142, Qt::AlignHCenter, 0.265, 7},
        {"Banda", 14.55, 8.73, QStringLiteral("Banda"), 15.079, 7.673, Qt::AlignHCenter, 14.551, 8.73,
         "BANDA", 15.211, 7.408, Qt::AlignHCenter, 0.265, 7},
        {"Habilitacao", 23.016, 15.875, QStringLiteral("Habilitação"), 24.206, 13.494, Qt::AlignHCenter,
         23.016, 15.875, "PROCEDENCIA", 24.471, 12.965, Qt::AlignHCenter, 0.265, 7},
        // a whole 15-digit SISBOV number needs about 20.6 mm at 7 point: its cell takes kSisbovExtraMm
        // from "Conforme Para", and the pH cell moves right by as much
        {"Sisbov", 38.626, 19.844 + kSisbovExtraMm, QStringLiteral("SISBOV"), 44.247 + kSisbovExtraMm / 2,
         9.66, Qt::AlignHCenter, 38.626, 19.844 + kSisbovExtraMm, "NUMERO_DIA", 38.826,
         19.444 + kSisbovExtraMm, Qt::AlignHCenter, 0, 7},
        {"Ph", 58.206 + kSisbovExtraMm, 8.467, QStringLiteral("pH"), 60.719 + kSisbovExtraMm, 3.44,
         Qt::AlignRight, 58.206 + kSisbovExtraMm, 8.467, "VALOR_PH", 59.397 + kSisbovExtraMm, 6.085,
         Qt::AlignRight, 0, 7},
    };
    for (const Column &c : columns) {
        const QString name = QString::fromLatin1(c.name);
        heading->addShape(QStringLiteral("ppShapeCab") + name, QRectF(c.headLeft, 0, c.headWidth, HeadingMm));
        if (!c.caption.isEmpty()) {
            caption(heading, QStringLiteral("ppLabelCab") + name,
                    QRectF(c.captionLeft, 3.704, c.captionWidth, 3.0), c.caption, true)
                ->setAlignment(c.captionAlign | Qt::AlignTop);
        }
        // the other cells keep one line's height when "Conforme Para" wraps
        row->addShape(QStringLiteral("ppShapeLinha") + name, QRectF(c.rowLeft, 0, c.rowWidth, kRowBoxMm));
        // The text reaches down to the bottom of the row box: a top of 0.265 leaves 3.175 - 0.265
        // = 2.91 mm, while SISBOV and pH start at 0 and get the full 3.175.
        Element *value = row->addDBText(QStringLiteral("ppDBTextLinha") + name,
                                        QRectF(c.valueLeft, c.valueTop, c.valueWidth, kRowBoxMm - c.valueTop),
                                        QString::fromLatin1(c.field));
        value->setFont(arial(c.valuePt));
        value->setAlignment(c.valueAlign | Qt::AlignTop);
        // Two decimals, for negative values too. The spreadsheet writes its pH column with two
        // decimals as well, and its numbers are compared with this printed text, so both formats
        // have to change together.
        if (name == QLatin1String("Ph"))
            value->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    }
    // the disqualification heading on two lines, in regular type to fit the narrow cell
    heading->addShape(QStringLiteral("ppShapeCabMotivo"), QRectF(121.973, 0, 19.579, HeadingMm));
    // The hyphen is part of the text: the heading is two separate labels, the second on the same
    // 3.704 mm line as the other captions.
    caption(heading, QStringLiteral("ppLabelCabMotivo"), QRectF(123.031, 1.058, 16.669, 3.0),
            QStringLiteral("Motivo Descla-"), false);
    caption(heading, QStringLiteral("ppLabelCabMotivo2"), QRectF(123.031, 3.704, 11.378, 3.0),
            QStringLiteral("ssificação"), false);

    // Starts kSisbovExtraMm further right and is narrower by as much, so the right edge stays
    // where it was: 68.608 + 53.634 = 122.242, just past the left edge of the "Motivo" box at
    // 121.973.
    heading->addShape(QStringLiteral("ppShapeCabConformePara"),
                      QRectF(66.408 + kSisbovExtraMm, 0, 55.834 - kSisbovExtraMm, HeadingMm));
    caption(heading, QStringLiteral("ppLabelCabConformePara"),
            QRectF(84.4 + kSisbovExtraMm / 2, 3.704, 17.992, 3.0), QStringLiteral("Conforme Para"), true);

    // the reasons wrap inside their narrow cell, whose box grows with them
    constexpr double motivoLeft = 121.978;
    constexpr double motivoWidth = 19.574;
    Element *motivo =
        row->addRegion(QStringLiteral("ppRegionMotivo"), QRectF(motivoLeft, 0, motivoWidth, kRowBoxMm));
    motivo->children()
        ->addShape(QStringLiteral("ppShapeLinhaMotivo"), QRectF(0, 0, motivoWidth, kRowBoxMm))
        ->setStretchWithParent(true);
    // Positions inside a region count from the region's own left edge, hence the subtraction:
    // 123.031 - 121.978 = 1.053 mm.
    Element *anomalias = motivo->children()->addDBText(QStringLiteral("ppDBTextLinhaMotivo"),
                                                       QRectF(123.031 - motivoLeft, 0.265, 17.727, 2.6),
                                                       QStringLiteral("ANOMALIAS"));
    anomalias->setFont(arial(6));
    anomalias->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    anomalias->setWordWrap(true);

    // "Conforme Para": box and text grow together and take the row's colours
    constexpr double conformeLeft = 66.408 + kSisbovExtraMm;
    constexpr double conformeWidth = 55.836 - kSisbovExtraMm;
    Element *cell = row->addRegion(QStringLiteral("ppRegionConformePara"),
                                   QRectF(conformeLeft, 0, conformeWidth, kRowBoxMm));
    Element *background =
        cell->children()->addShape(QStringLiteral("ppShape18"), QRectF(0, 0, conformeWidth, kRowBoxMm));
    // White is the starting colour. ppDetailBand5BeforePrint finds ppShape18 and ppDBText24 by
    // name and sets fill and text colour again for each row.
    background->setFill(QColor(Qt::white));
    background->setStretchWithParent(true);
    // The shift of the cell cancels out in the left position, 67.2 - 66.408 = 0.792 mm, so
    // kSisbovExtraMm is taken from the width alone: 54.239 - 2.2 = 52.039, which ends inside the
    // 53.636 mm cell.
    Element *status = cell->children()->addDBText(QStringLiteral("ppDBText24"),
                                                  QRectF(67.2 - 66.408, 0.265, 54.239 - kSisbovExtraMm, 2.6),
                                                  QStringLiteral("STATUS"));
    status->setFont(arial(6));
    status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    status->setWordWrap(true);

    Band *footer = parts.pageFooter;
    // Each caption stands centred under its line: the line is 58.738 mm wide and the caption
    // 38.629, so the caption starts (58.738 - 38.629) / 2, about 10.054 mm, further right, as in
    // 3.44 and 13.494. A line that moves takes its caption along by the same amount.
    const struct
    {
        const char *line;
        const char *caption;
        double lineLeft, captionLeft;
        QString text;
    } signatures[] = {
        {"ppLine4", "ppLabel20", 3.44, 13.494, QStringLiteral("Inspetor de Qualidade")},
        {"ppLine8", "ppLabel21", 112.713, 122.767, QStringLiteral("Supervisor de Qualidade")},
        {"ppLine9", "ppLabel22", 224.632, 234.686, QStringLiteral("Garantia de Qualidade")},
    };
    for (const auto &s : signatures) {
        // A rectangle of no height gives a horizontal rule; its thickness comes from the pen. The
        // caption's top is 0.529 mm below it.
        footer->addLine(QString::fromLatin1(s.line), QRectF(s.lineLeft, 12.965, 58.738, 0))
            ->setPenWidthMm(kRule075PtMm);
        Element *e = footer->addLabel(QString::fromLatin1(s.caption),
                                      QRectF(s.captionLeft, 13.494, 38.629, 3.44), s.text);
        e->setFont(arial(8, true));
        e->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}
