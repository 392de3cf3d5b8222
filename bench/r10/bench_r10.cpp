// The pH register of demo days of growing size through the real version 11 window: the run's
// queries, the generation (band handlers with their lot, totals, legend and anomaly staging queries,
// and the layout), writing the PDF. The generation is measured twice: as the window does it (keys 5
// and 6 staged once per generation) and restaging them after every chamber, which is what a literal
// reading of the chamber footer's handler would do. Prints figures; never fails a build.
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/demo/demorolepassword.h"
#include "report/documentwriter.h"
#include "report/element.h"
#include "reports/r10/R10DataModule.h"
#include "reports/r10/U_RMapaRegistroPHV11.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Figures
{
    int heads = 0;
    int readings = 0;
    int chambers = 0;
    double queries = 0;
    double generation = 0;
    double generationPerChamber = 0;
    double pdf = 0;
    int pages = 0;
    QString total;
    QString totalPerChamber;
};

QString grandTotal(const report::Document &doc)
{
    for (const report::Page &page : doc.pages) {
        for (const report::DrawItem item : page.items) {
            if (item.element == QLatin1String("ppLblTotalGeral"))
                return item.text();
        }
    }
    return {};
}

Figures measure(const QString &dir, int heads, const QString &password)
{
    const QDate day(2026, 6, 1);
    plantdb::DemoGenerator::Options options;
    options.days = 1;
    options.headsPerDay = heads;
    options.seed = 42;
    options.lastDay = day;
    options.rolePassword = password;
    const QString path = QStringLiteral("%1/day-%2.db").arg(dir).arg(heads);
    plantdb::DemoGenerator(options).generate(path);

    library::Library::syncConnection(
        QStringLiteral("SERVER NAME=sqlite:%1\r\nUSER NAME=ORVEN_APP").arg(path));
    Figures f;
    f.heads = heads;
    {
        TF_RMapaRegistroPHV11 w;
        w.show();
        w.panel->setSlaughterDate(day);
        R10DataModule &dm = w.dataModule();

        QElapsedTimer timer;
        timer.start();
        w.prepareRun();
        f.queries = timer.nsecsElapsed() / 1e9;
        QSet<qint64> chambers;
        for (dm.cds_Relatorio.first(); !dm.cds_Relatorio.eof(); dm.cds_Relatorio.next())
            chambers.insert(dm.cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA")).asInteger());
        dm.cds_Relatorio.first();
        f.chambers = int(chambers.size());

        report::Report &r = w.ppRelatorio();
        timer.restart();
        const report::Document doc = r.generate();
        f.generation = timer.nsecsElapsed() / 1e9;
        f.pages = doc.pageCount();
        for (const report::Page &page : doc.pages) {
            for (const report::DrawItem item : page.items)
                f.readings += item.element == QLatin1String("ppDBTextLinhaLote");
        }
        f.total = grandTotal(doc);

        timer.restart();
        report::DocumentWriter::writePdf(doc, QStringLiteral("%1/r10-%2.pdf").arg(dir).arg(heads));
        f.pdf = timer.nsecsElapsed() / 1e9;

        // the same generation restaging the whole report's anomalies after every chamber
        r.element(QStringLiteral("ppSubReport1"))
            ->subReport()
            ->band(report::Band::Type::Summary)
            ->setBeforePrint([&w] {
                w.PrepararAnomalias();
                w.dataModule().AbrirLegenda();
            });
        w.dataModule().cds_Relatorio.first();
        timer.restart();
        const report::Document perChamber = r.generate();
        f.generationPerChamber = timer.nsecsElapsed() / 1e9;
        f.totalPerChamber = grandTotal(perChamber);
    }
    library::Library::exit();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString password = plantdb::DemoRolePassword::generate();
    qputenv(library::RolePasswordSetting::EnvironmentVariable, password.toUtf8());

    QList<Figures> figures;
    try {
        for (int heads : {500, 1000, 2000, 4000})
            figures << measure(dir.path(), heads, password);
    } catch (const std::exception &e) {
        out << "bench_r10: " << e.what() << Qt::endl;
        return 0;
    }
    out << "head  readings  chambers  queries s  generation s  pdf s  pages  total | per-chamber staging s  "
           "total\n";
    for (const Figures &f : figures) {
        out << QString::asprintf("%4d  %8d  %8d  %9.3f  %12.3f  %5.3f  %5d  %5s | %22.3f  %5s\n", f.heads,
                                 f.readings, f.chambers, f.queries, f.generation, f.pdf, f.pages,
                                 qPrintable(f.total), f.generationPerChamber, qPrintable(f.totalPerChamber));
    }
    const auto total = [](const Figures &f) { return f.queries + f.generation + f.pdf; };
    const auto before = [](const Figures &f) { return f.queries + f.generationPerChamber + f.pdf; };
    out << QString::asprintf("4,000 / 1,000 head (queries + generation + pdf): %.2f (target at most 4.5)\n",
                             total(figures[3]) / total(figures[1]));
    out << QString::asprintf("same with the anomalies restaged after every chamber: %.2f\n",
                             before(figures[3]) / before(figures[1]));
    return 0;
}
