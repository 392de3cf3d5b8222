/*
 * Makes up the carcass list and builds the banded report that prints it. The rows come from a
 * fixed seed, so the engine's process and the floor's process get identical data without sharing
 * any. Field names tie the parts together: those set in carcassRows() are looked up by columns(),
 * by the report's group and texts, and by the hand-drawn version. Both versions also take their
 * cell positions from columns(), so a change there moves both.
 */
#include "syntheticreport.h"

#include "report/band.h"
#include "report/group.h"
#include "report/memorypipeline.h"
#include "report/report.h"

#include <QDateTime>

namespace bench {

namespace {

const QStringList Destinations = {"Mercado interno", "Exportação UE", "Exportação China", "Cota Hilton",
                                  "Industrialização"};

// Four remarks of very different length, so some rows grow and others do not. Adjacent literals
// without a comma between them join into one remark.
const QStringList Remarks = {
    "Contusão leve no traseiro direito, aparada na linha.",
    "Carcaça retida pela inspeção para verificação de abscesso no dianteiro; liberada após a "
    "remoção da parte afetada e nova inspeção do médico veterinário responsável pelo turno.",
    "pH final acima do limite do destino, reclassificada para o mercado interno conforme a "
    "norma da planta; registro de anomalia aberto no ponto de controle da câmara de resfriamento "
    "e comunicado ao setor de qualidade.",
    "Gordura de cobertura escassa."};

} // namespace

CarcassRows carcassRows(int rows)
{
    CarcassRows data;
    data.fields = {"GRUPO", "SEQ", "LOTE", "CARCACA", "LADO", "PESO", "DESTINO", "DATA", "OBS"};
    data.rows.reserve(rows);
    quint32 seed = 20240611;
    // Returns 0 to bound - 1; bound must be above zero. The unsigned seed wraps at 32 bits by
    // design, and the shift drops the low bits, which repeat soonest in this kind of generator.
    auto random = [&seed](int bound) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(bound));
    };
    const QDateTime start(QDate(2024, 6, 11), QTime(6, 0));
    for (int row = 0; row < rows; ++row) {
        // Integer division: rows 0 to 49 are lot 0, row 50 starts lot 1, shown as LOTE 1201.
        const int lot = row / 50;
        // The second number is drawn only when the first is 0. Other rows get an empty remark and
        // keep the normal height.
        const QString remark = random(4) == 0 ? Remarks.at(random(Remarks.size())) : QString();
        // The values must follow the order of data.fields. Rows 0 and 1 are sides A and B of
        // carcass 50000; weights run from 110.00 to 199.99 kg. A braced list is evaluated left to
        // right, so the weight is drawn before the destination in every build.
        data.rows.append(QVariantList{
            lot, row + 1, 1200 + lot, 50000 + row / 2, row % 2 ? "B" : "A", 110.0 + random(9000) / 100.0,
            Destinations.at(random(Destinations.size())), start.addSecs(row * 37), remark});
    }
    return data;
}

// Each left edge is the previous one plus its width (18 + 22 = 40), ending at 178 + 106.3 = 284.3.
// The list is static, so references to its columns stay valid.
const QList<Column> &columns()
{
    // 284.3 mm between the margins.
    static const QList<Column> list = {
        {"Seq.", "SEQ", 0, 18},     {"Lote", "LOTE", 18, 22},          {"Carcaça", "CARCACA", 40, 26},
        {"Lado", "LADO", 66, 14},   {"Peso (kg)", "PESO", 80, 24},     {"Destino", "DESTINO", 104, 40},
        {"Abate", "DATA", 144, 34}, {"Observação", "OBS", 178, 106.3},
    };
    return list;
}

// The pipeline is handed over as a plain pointer; runChild() keeps it alive longer than the
// report.
std::unique_ptr<report::Report> carcassReport(report::MemoryPipeline *rows)
{
    using report::Band;
    using report::Element;
    // The variable hides the namespace of the same name, but before "::" the compiler looks only
    // for namespaces and types, so report::PageSetup below still resolves.
    auto report = std::make_unique<report::Report>(QStringLiteral("bench"));
    report->setPageSetup(report::PageSetup::a4Landscape(MarginMm));
    report->setPipeline(rows);

    Band *header = report->addBand(Band::Type::PageHeader, PageHeaderMm);
    Element *title =
        header->addLabel("lblTitulo", QRectF(0, 0, 200, 7), "Carcaças abatidas (relatório sintético)");
    title->font().sizePt = 12;
    title->font().bold = true;
    for (int i = 0; i < columns().size(); ++i) {
        const Column &column = columns().at(i);
        const QRectF cell(column.leftMm, 8, column.widthMm, 6);
        Element *box = header->addShape(QStringLiteral("shpTitulo%1").arg(i), cell);
        box->setFill(QColor(220, 220, 220));
        Element *caption =
            header->addLabel(QStringLiteral("lblColuna%1").arg(i),
                             cell.adjusted(CellPaddingMm, 1, -CellPaddingMm, 0), column.caption);
        caption->font().bold = true;
    }

    // Groups by the running lot index in GRUPO, while the header shows the lot number from LOTE.
    report::Group *lot = report->addGroup("GRUPO");
    lot->header()->setHeightMm(GroupHeaderMm);
    Element *lotCaption = lot->header()->addDBText("txtLote", QRectF(0, 1, 100, 4.5), "LOTE");
    lotCaption->font().bold = true;
    lotCaption->setFormatter(
        [](const QVariant &value) { return QStringLiteral("Lote de abate %1").arg(value.toInt()); });
    lot->footer()->setHeightMm(GroupFooterMm);
    lot->footer()->addLabel("lblTotalLote", QRectF(0, 1, 40, 4.5), "Carcaças no lote:");
    Element *count = lot->footer()->addCalc("calcLote", QRectF(40, 1, 20, 4.5), Element::Calc::Count, "SEQ");
    // Restarts the count with each lot; the footer would otherwise not show the lot's own number
    // of carcasses.
    count->setResetGroup(lot);
    count->setAlignment(Qt::AlignRight | Qt::AlignTop);

    Band *detail = report->addBand(Band::Type::Detail, RowMm);
    for (int i = 0; i < columns().size(); ++i) {
        const Column &column = columns().at(i);
        const QRectF cell(column.leftMm, 0, column.widthMm, RowMm);
        // The frame stretches with the band, so all eight borders reach the bottom of a row made
        // taller by its remark.
        detail->addShape(QStringLiteral("shpCelula%1").arg(i), cell)->setStretchWithParent(true);
        Element *text =
            detail->addDBText(QStringLiteral("txtCelula%1").arg(i),
                              cell.adjusted(CellPaddingMm, 0.5, -CellPaddingMm, -0.5), column.field);
        // Wrapped in QByteArray to compare the text; two plain char pointers would compare
        // addresses.
        if (QByteArray(column.field) == "PESO") {
            text->setDisplayFormat("#,0.00");
            text->setAlignment(Qt::AlignRight | Qt::AlignTop);
        } else if (QByteArray(column.field) == "DATA") {
            // Here mm is the month and nn the minutes, unlike the Qt pattern in cellText(), which
            // writes MM and mm.
            text->setDisplayFormat("dd/mm/yyyy hh:nn");
        } else if (QByteArray(column.field) == "OBS") {
            text->setWordWrap(true);
        }
    }

    Band *footer = report->addBand(Band::Type::PageFooter, PageFooterMm);
    // Ends at 200 + 84.3 = 284.3 mm, flush with the last column. Positions here count from the
    // band and the margin, not from the paper's edge.
    Element *pages =
        footer->addSystemVariable("varPagina", QRectF(200, 1, 84.3, 4.5), Element::SystemVariable::PageNofM);
    pages->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return report;
}

} // namespace bench
