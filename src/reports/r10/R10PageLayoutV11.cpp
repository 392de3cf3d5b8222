/*
 * Completes the shared page layout with a readings table and two signature lines. It takes the two
 * pointers R10PageLayout::build() returns, so that call comes first: the table goes into the
 * readings sub-report, the signatures into the page footer band. Most columns come from one array
 * that yields both the heading cell and the row cell; the wide "Conforme Para" column is built by
 * hand in the gap between the last two, because its text can wrap.
 */
#include "R10PageLayoutV11.h"

#include "report/element.h"
#include "report/report.h"
#include "reports/common/pageparts.h"

using report::Band;
using report::Element;

using pageparts::arial;

namespace {

constexpr double kHeadingMm = 7.144;
constexpr double kRowMm = 3.175;
constexpr double kRule075PtMm = pageparts::Rule075PtMm;

// One column of the table. Box, caption and value each have their own left edge and width, and all
// are measured from the left of the band, not from the box, so moving a column means changing
// every left edge in its entry.
struct Column
{
    // Suffix of the four element names made from an entry: "Ph" gives ppShapeCabPh, ppLabelCabPh,
    // ppShapeLinhaPh and ppDBTextLinhaPh. The loop also compares it to pick the special font and
    // format, so a renamed entry loses them.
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
};

} // namespace

// Both pointers in parts are dereferenced without a check and must be set.
void R10PageLayoutV11::build(const R10PageLayout::VersionParts &parts)
{
    report::Report &body = *parts.readings;
    // a group without a break field: the heading opens each opening's table and repeats on every
    // page the table runs onto
    report::Group *table = body.addGroup(QString());
    table->setReprintHeader(true);
    Band *heading = table->header();
    heading->setHeightMm(kHeadingMm);
    Band *row = body.addBand(Band::Type::Detail, kRowMm);

    // Columns overlap a little so their borders meet: Lote ends at 6.879 and Seq starts at 6.615.
    // The gap from Ph, ending at 72.496, to Motivo, starting at 220.487, is filled by "Conforme
    // Para" below.
    const Column columns[] = {
        {"Lote", 0, 6.879, QStringLiteral("Lote"), 0.794, 5.291, Qt::AlignRight, 0, 6.879, "LOTE", 0.529,
         5.556, Qt::AlignRight, 0.265},
        {"Seq", 6.615, 8.2, QStringLiteral("Seq."), 8.202, 5.292, Qt::AlignRight, 6.615, 8.2, "SEQUENCIAL",
         7.144, 7.142, Qt::AlignHCenter, 0.265},
        {"Banda", 14.552, 8.73, QStringLiteral("Banda"), 15.081, 7.673, Qt::AlignHCenter, 14.551, 8.73,
         "BANDA", 15.211, 7.408, Qt::AlignHCenter, 0.265},
        {"Habilitacao", 23.019, 15.875, QStringLiteral("Habilitação"), 24.342, 13.494, Qt::AlignHCenter,
         23.016, 15.875, "PROCEDENCIA", 24.471, 12.965, Qt::AlignHCenter, 0.265},
        {"Sisbov", 38.629, 25.929, QStringLiteral("SISBOV"), 47.69, 9.66, Qt::AlignHCenter, 38.626, 25.929,
         "NUMERO_DIA", 39.42, 23.989, Qt::AlignHCenter, 0},
        {"Ph", 64.029, 8.467, QStringLiteral("pH"), 65.881, 3.968, Qt::AlignRight, 64.029, 8.467, "VALOR_PH",
         64.911, 6.879, Qt::AlignRight, 0},
        {"Motivo", 220.487, 63.5, QStringLiteral("Motivo Desclassificaçâo"), 241.565, 28.575,
         Qt::AlignHCenter, 220.586, 63.324, "ANOMALIAS", 221.727, 61.031, Qt::AlignHCenter, 0.265},
    };
    for (const Column &c : columns) {
        const QString name = QString::fromLatin1(c.name);
        heading->addShape(QStringLiteral("ppShapeCab") + name,
                          QRectF(c.headLeft, 0, c.headWidth, kHeadingMm));
        Element *caption = heading->addLabel(QStringLiteral("ppLabelCab") + name,
                                             QRectF(c.captionLeft, 1.058, c.captionWidth, 3.0), c.caption);
        caption->setFont(arial(7, true));
        caption->setAlignment(c.captionAlign | Qt::AlignTop);

        // the other cells keep one line's height when "Conforme Para" wraps
        row->addShape(QStringLiteral("ppShapeLinha") + name, QRectF(c.rowLeft, 0, c.rowWidth, kRowMm));
        Element *value =
            row->addDBText(QStringLiteral("ppDBTextLinha") + name,
                           QRectF(c.valueLeft, c.valueTop, c.valueWidth, 3.0), QString::fromLatin1(c.field));
        // The reasons get a smaller font, since several of them may have to share one line of 61
        // mm.
        value->setFont(arial(name == QLatin1String("Motivo") ? 6 : 7));
        value->setAlignment(c.valueAlign | Qt::AlignTop);
        // Two fixed decimals, so that a reading of 5.8 lines up with one of 5.75 in the
        // right-aligned column.
        if (name == QLatin1String("Ph"))
            value->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    }

    heading->addShape(QStringLiteral("ppShapeCabConformePara"), QRectF(72.231, 0, 148.52, kHeadingMm));
    Element *caption =
        heading->addLabel(QStringLiteral("ppLabelCabConformePara"), QRectF(123.296, 1.058, 17.992, 3.0),
                          QStringLiteral("Conforme Para"));
    caption->setFont(arial(7, true));
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // "Conforme Para": box and text grow together and take the row's colours
    Element *cell = row->addRegion(QStringLiteral("ppRegionConformePara"), QRectF(72.32, 0, 148.52, kRowMm));
    Element *background =
        cell->children()->addShape(QStringLiteral("ppShape18"), QRectF(0, 0, 148.52, kRowMm));
    background->setFill(QColor(Qt::white));
    // Lets the fill follow the region when the wrapped status needs more than the 3.175 mm of a
    // single line.
    background->setStretchWithParent(true);
    Element *status = cell->children()->addDBText(
        QStringLiteral("ppDBText24"), QRectF(73.025 - 72.32, 0.265, 146.756, 2.6), QStringLiteral("STATUS"));
    status->setFont(arial(6));
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status->setWordWrap(true);

    // The footer already holds the shared texts and the rule at 19.05 mm. The signature captions
    // end at 13.494 + 3.44 = 16.934, so they stay clear of it.
    Band *footer = parts.pageFooter;
    const struct
    {
        const char *line;
        const char *caption;
        double lineLeft, lineLength, captionLeft, captionWidth;
        QString text;
    } signatures[] = {
        {"ppLine4", "ppLabel20", 49.304, 59.794, 59.358, 39.685, QStringLiteral("Responsável Monitoramento")},
        {"ppLine8", "ppLabel21", 165.633, 70.906, 168.631, 62.616,
         QStringLiteral("Responsável Verifcação Documental")},
    };
    // A line is a rectangle of zero height here. Caption and line have separate left edges; the
    // first pair shares its centre, as 49.304 + 59.794 / 2 and 59.358 + 39.685 / 2 both give about
    // 79.2.
    for (const auto &s : signatures) {
        footer->addLine(QString::fromLatin1(s.line), QRectF(s.lineLeft, 12.965, s.lineLength, 0))
            ->setPenWidthMm(kRule075PtMm);
        Element *e = footer->addLabel(QString::fromLatin1(s.caption),
                                      QRectF(s.captionLeft, 13.494, s.captionWidth, 3.44), s.text);
        e->setFont(arial(8, true));
        e->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}
