// Writes one small report as PDF (or PDF/A with "pdfa") to the file named first: a program of its own, so
// that tst_documentwriter can run it under different hash seeds.
#include "report/documentwriter.h"
#include "report/memorypipeline.h"
#include "report/report.h"
#include "report/reporterror.h"

#include <QGuiApplication>
#include <cstdio>

using namespace report;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    MemoryPipeline rows({"CAMARA"}, {{"Câmara 01"}, {"Câmara 02"}});
    Report r(QStringLiteral("r08v8"));
    r.setPageSetup(PageSetup::a4Landscape());
    r.setPipeline(&rows);
    Band *header = r.addBand(Band::Type::PageHeader, 30);
    // every face the reports use, and two families, so that the file embeds several fonts
    const struct
    {
        const char *family;
        bool bold;
        bool italic;
    } faces[] = {{"Arial", false, false}, {"Arial", true, false},        {"Arial", false, true},
                 {"Arial", true, true},   {"Courier New", false, false}, {"Times New Roman", true, false}};
    double y = 2;
    int n = 0;
    for (const auto &face : faces) {
        Element *label = header->addLabel(QStringLiteral("ppLabel%1").arg(++n), QRectF(10, y, 150, 4),
                                          QStringLiteral("Mapeamento de Câmaras de Resfriamento"));
        label->font().family = QString::fromLatin1(face.family);
        label->font().bold = face.bold;
        label->font().italic = face.italic;
        y += 4.5;
    }
    Group *chamber = r.addGroup(QStringLiteral("CAMARA"));
    chamber->setNewPage(true);
    chamber->header()->setHeightMm(6);
    chamber->header()->addDBText(QStringLiteral("ppDBText20"), QRectF(15.61, 1.06, 88.11, 4), "CAMARA");
    const Document doc = r.generate();
    try {
        if (args.size() > 2 && args.at(2) == QLatin1String("pdfa")) {
            PdfMetadata metadata;
            metadata.title = QStringLiteral("R08 (r08v8)");
            metadata.company = QStringLiteral("Frigorífico");
            metadata.slaughterDate = QDate(2026, 3, 2);
            DocumentWriter::writePdfA(doc, args.at(1), metadata);
        } else {
            DocumentWriter::writePdf(doc, args.at(1));
        }
    } catch (const ReportError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
