/*
 * Builds the full-width chamber detail, with the column captions in the lot header and one table
 * driving both the header and the row. A single loop gives each column its caption box, caption,
 * row box and data text, and the wide "Conforme Para" column follows separately because its cell
 * is a region. The element names of the row are the ones R08Window uses to colour the cell and to
 * read rows back for the spreadsheet, so they have to stay in step with it.
 */
#include "R08PageLayoutV8.h"

#include "R08PageLayout.h"

#include "report/element.h"
#include "report/report.h"
#include "reports/common/pageparts.h"

using report::Band;
using report::Element;

namespace {

constexpr double kLotHeaderMm = 9.26;
constexpr double kRowMm = 3.17;
constexpr double kText7PtMm = 3.0;

struct Column
{
    const char *name;
    QString caption;
    const char *field;
    double boxLeft, headerWidth, rowWidth;
    double captionLeft, captionWidth;
    double valueLeft, valueWidth;
};

} // namespace

void R08PageLayoutV8::buildChamberDetail(report::Report &body)
{
    report::Group *lot = body.addGroup(QStringLiteral("SEQ_LOTE"));
    lot->setKeepTogether(true);
    // The captions exist only in the lot header, so a lot that runs onto another page would
    // continue there without column titles if the header were not printed again.
    lot->setReprintHeader(true);
    Band *header = lot->header();
    header->setHeightMm(kLotHeaderMm);
    Band *row = body.addBand(Band::Type::Detail, kRowMm);

    const Column columns[] = {
        {"Lote", QStringLiteral("Lote"), "SEQ_LOTE", 0.00, 7.67, 7.67, 1.23, 4.76, 1.23, 5.12},
        {"Seq", QStringLiteral("Seq."), "SEQUENCIA_ABATE", 7.58, 8.82, 8.64, 9.44, 4.85, 8.55, 6.62},
        {"Banda", QStringLiteral("Banda"), "BANDA", 16.05, 9.61, 9.53, 17.28, 6.88, 17.72, 6.62},
        {"Habilitacao", QStringLiteral("Habilitação"), "CLASSIFICACAO", 25.39, 14.46, 14.46, 26.80, 11.64,
         26.64, 11.25},
        {"Sisbov", QStringLiteral("SISBOV"), "NUMERO_DIA", 39.77, 32.45, 32.45, 51.51, 9.26, 42.59, 25.74},
        {"Motivo", QStringLiteral("Motivo Desclassificação"), "ANOMALIAS", 71.97, 102.13, 102.13, 116.86,
         25.14, 74.52, 97.54},
    };
    for (const Column &c : columns) {
        const QString name = QString::fromLatin1(c.name);
        header
            ->addShape(QStringLiteral("ppShapeCab") + name, QRectF(c.boxLeft, 0, c.headerWidth, kLotHeaderMm))
            ->setStretchWithParent(true);
        Element *caption =
            header->addLabel(QStringLiteral("ppLabelCab") + name,
                             QRectF(c.captionLeft, 2.65, c.captionWidth, kText7PtMm), c.caption);
        // SISBOV is the one bold caption, picked by its column name; renaming that entry in the
        // table would drop the bold type.
        caption->setFont(pageparts::arial(7, name == QLatin1String("Sisbov")));
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

        row->addShape(QStringLiteral("ppShapeLinha") + name, QRectF(c.boxLeft, 0, c.rowWidth, kRowMm))
            ->setStretchWithParent(true);
        Element *value =
            row->addDBText(QStringLiteral("ppDBTextLinha") + name,
                           QRectF(c.valueLeft, 0, c.valueWidth, kText7PtMm), QString::fromLatin1(c.field));
        value->setFont(pageparts::arial(7));
        value->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

    // "Conforme Para": caption and box switched together, and the cell as one unit whose box takes
    // the colours of the row (red for sides sent to rendering)
    header->addShape(QStringLiteral("ppShape33"), QRectF(173.92, 0, 110.59, kLotHeaderMm))
        ->setStretchWithParent(true);
    Element *caption = header->addLabel(QStringLiteral("ppLabel17"), QRectF(218.55, 2.65, 17.73, kText7PtMm),
                                        QStringLiteral("Conforme Para"));
    caption->setFont(pageparts::arial(7));
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Element *cell =
        row->addRegion(QStringLiteral("ppRegionDadosConformePara"), QRectF(173.92, 0, 110.60, kRowMm));
    // White is only the starting fill: R08Window sets the colour again before each row prints.
    Element *background =
        cell->children()->addShape(QStringLiteral("ppShape45"), QRectF(0, 0, 110.60, kRowMm));
    background->setFill(QColor(Qt::white));
    background->setStretchWithParent(true);
    Element *status =
        cell->children()->addDBText(QStringLiteral("ppDBText4"),
                                    QRectF(175.96 - 173.92, 0, 108.48, kText7PtMm), QStringLiteral("STATUS"));
    status->setFont(pageparts::arial(7));
    status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    status->setWordWrap(true);

    // The width is the right edge of the last cell, 173.92 + 110.60 = 284.52 mm, so it must change
    // together with that column.
    R08PageLayout::buildLotTotal(*lot, 284.52);
}
