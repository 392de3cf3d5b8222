/*
 * Builds the chamber detail from two tables of measurements, one for boxes and data fields and one
 * for captions, and adds the "Conforme Para" parts separately because they sit in regions. The
 * bands are created first and filled afterwards, and the captions go through one helper that gives
 * them the same font and height. Element names matter outside this code: R08Window looks up
 * ppShape45 and ppDBText4 to colour them row by row, and its spreadsheet export finds the row
 * texts by name.
 */
#include "R08PageLayoutV6.h"

#include "R08PageLayout.h"
#include "report/element.h"
#include "report/report.h"
#include "reports/common/pageparts.h"

using report::Band;
using report::Element;

namespace {

constexpr double kText7PtMm = 3.0;
constexpr double kLotTotalWidthMm = 139.70;

struct Column
{
    const char *name;
    const char *field;
    double captionBoxLeft, captionBoxWidth;
    double rowBoxLeft, rowBoxWidth;
    double valueLeft, valueWidth;
    Qt::Alignment valueAlign;
};

struct Caption
{
    const char *name;
    QString text;
    double left, top, width;
    Qt::Alignment align;
    bool bold;
};

// The position is relative to the container passed in, so a caption inside a region needs the
// region's left edge subtracted first.
Element *label(report::Container *c, const Caption &caption)
{
    Element *e = c->addLabel(QString::fromLatin1(caption.name),
                             QRectF(caption.left, caption.top, caption.width, kText7PtMm), caption.text);
    e->setFont(pageparts::arial(7, caption.bold));
    e->setAlignment(caption.align | Qt::AlignTop);
    return e;
}

} // namespace

void R08PageLayoutV6::buildChamberDetail(report::Report &body)
{
    // the captions head each column, so the lot header itself prints nothing
    Band *heading = body.addBand(Band::Type::ColumnHeader, ColumnHeaderMm);
    report::Group *lot = body.addGroup(QStringLiteral("SEQ_LOTE"));
    lot->setKeepTogether(true);
    lot->header()->setHeightMm(0);
    Band *row = body.addBand(Band::Type::Detail, RowMm);
    // The second column starts 145.325 mm from the first, while the boxes end near 139.70, which
    // leaves about 5.6 mm of white space between the two.
    row->setColumns({0, ColumnWidthMm}, Band::ColumnOrder::Down);

    const Column columns[] = {
        {"Lote", "SEQ_LOTE", 0.00, 6.08, 0.00, 6.08, 0.53, 4.76, Qt::AlignRight},
        {"Seq", "SEQUENCIA_ABATE", 5.82, 8.20, 5.82, 8.20, 6.62, 6.62, Qt::AlignRight},
        {"Banda", "BANDA", 13.76, 8.20, 13.76, 8.20, 14.55, 6.62, Qt::AlignRight},
        {"Habilitacao", "CLASSIFICACAO", 21.70, 12.70, 21.70, 12.70, 24.53, 7.56, Qt::AlignLeft},
        {"Sisbov", "NUMERO_DIA", 34.13, 21.70, 34.13, 21.43, 34.66, 20.64, Qt::AlignHCenter},
        {"Motivo", "ANOMALIAS", 55.56, 14.81, 55.30, 15.08, 56.35, 13.23, Qt::AlignHCenter},
    };
    for (const Column &c : columns) {
        const QString name = QString::fromLatin1(c.name);
        heading->addShape(QStringLiteral("ppShapeCab") + name,
                          QRectF(c.captionBoxLeft, 0, c.captionBoxWidth, ColumnHeaderMm));
        // The box follows the height of the row, so the borders stay closed if a row becomes
        // taller than RowMm.
        row->addShape(QStringLiteral("ppShapeLinha") + name, QRectF(c.rowBoxLeft, 0, c.rowBoxWidth, RowMm))
            ->setStretchWithParent(true);
        Element *value =
            row->addDBText(QStringLiteral("ppDBTextLinha") + name,
                           QRectF(c.valueLeft, 0, c.valueWidth, RowMm), QString::fromLatin1(c.field));
        value->setFont(pageparts::arial(7));
        value->setAlignment(c.valueAlign | Qt::AlignTop);
    }
    // The captions have a table of their own because Motivo needs two lines: the first covers 1.06
    // to 4.06 mm and the second 4.23 to 7.23, both inside the 8.20 mm heading.
    const Caption captions[] = {
        {"ppLabelCabLote", QStringLiteral("Lote"), 0.53, 2.65, 4.76, Qt::AlignRight, false},
        {"ppLabelCabSeq", QStringLiteral("Seq."), 6.62, 2.65, 6.62, Qt::AlignRight, false},
        {"ppLabelCabBanda", QStringLiteral("Banda"), 14.29, 2.65, 7.14, Qt::AlignRight, false},
        {"ppLabelCabHabilitacao", QStringLiteral("Habilitação"), 22.22, 2.65, 11.64, Qt::AlignHCenter, false},
        {"ppLabelCabSisbov", QStringLiteral("SISBOV"), 40.22, 2.65, 9.26, Qt::AlignHCenter, true},
        {"ppLabelCabMotivo", QStringLiteral("Motivo Des-"), 56.35, 1.06, 13.50, Qt::AlignHCenter, false},
        {"ppLabelCabMotivo2", QStringLiteral("classificação"), 56.09, 4.23, 13.76, Qt::AlignHCenter, false},
    };
    for (const Caption &caption : captions)
        label(heading, caption);

    // "Conforme Para": the caption with its box in one region, and the cell as one unit whose box
    // takes the colours of the row (red for sides sent to rendering)
    constexpr double conformeLeft = 70.11;
    constexpr double conformeWidth = 69.58;
    Element *captionRegion = heading->addRegion(QStringLiteral("ppRegionConformePara"),
                                                QRectF(conformeLeft, 0, conformeWidth, ColumnHeaderMm));
    captionRegion->children()->addShape(QStringLiteral("ppShape33"),
                                        QRectF(0, 0, conformeWidth, ColumnHeaderMm));
    // Children of the region are placed from its left edge: 94.45 - 70.11 puts the caption 24.34
    // mm into it.
    label(captionRegion->children(), {"ppLabel17", QStringLiteral("Conforme Para"), 94.45 - conformeLeft,
                                      2.65, 17.73, Qt::AlignHCenter, false});

    Element *cell = row->addRegion(QStringLiteral("ppRegionDadosConformePara"),
                                   QRectF(conformeLeft, 0, conformeWidth, RowMm));
    Element *background =
        cell->children()->addShape(QStringLiteral("ppShape45"), QRectF(0, 0, conformeWidth, RowMm));
    background->setFill(QColor(Qt::white));
    background->setStretchWithParent(true);
    Element *status = cell->children()->addDBText(
        QStringLiteral("ppDBText4"), QRectF(70.64 - conformeLeft, 0, 68.53, RowMm), QStringLiteral("STATUS"));
    status->setFont(pageparts::arial(7));
    status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    status->setWordWrap(true);

    // The total box closes flush with the row above it, whose last cell ends at 70.11 + 69.58 =
    // 139.69 mm.
    R08PageLayout::buildLotTotal(*lot, kLotTotalWidthMm);
}
