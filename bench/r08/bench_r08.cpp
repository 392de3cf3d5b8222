// bench_r08: the chamber map of one demo day of 1,000, 4,000 and 16,000 head through the real version 8
// window: the run's queries, the generation (band handlers with their lot, summary and legend queries,
// and the layout), writing the PDF, the first page as the preview shows it (queries and the layout of
// page 1), and the peak memory. Prints figures and the growth from size to size; never fails a build.
//
//   bench_r08 [--heads 1000,4000,16000]
//
// Each size runs in a child process of its own (its peak resident size is its own); times are CPU time
// of the process, wall-clock time in brackets (the machine running it is often shared).
#include "../common/processmeter.h"
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/demo/demorolepassword.h"
#include "report/documentwriter.h"
#include "report/generation.h"
#include "reports/r08/R08DataModule.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV8.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using bench::statusKb;
using bench::Stopwatch;

const QDate Day(2026, 6, 1);

int runChild(const QString &path, const QString &pdf)
{
    QTextStream out(stdout);
    library::Library::syncConnection(
        QStringLiteral("SERVER NAME=sqlite:%1\r\nUSER NAME=ORVEN_APP").arg(path));
    {
        TF_RMapeamentoCamaraResfriamentoV8 w;
        w.show();
        w.panel->setSlaughterDate(Day);
        R08DataModule &dm = w.dataModule();
        const double line = w.panel->lineKey().toDouble();

        Stopwatch watch;
        watch.start();
        dm.AbrirRelatorio(line, Day, 0, 0);
        dm.AbrirClassificados(line, Day, 0, 0);
        const auto [queries, queriesWall] = watch.lapSeconds();

        report::Generation generation(w.ppRel());
        generation.step();
        const auto [firstPage, firstPageWall] = watch.lapSeconds();
        while (!generation.step()) {
        }
        const auto [rest, restWall] = watch.lapSeconds();
        const report::Document doc = generation.takeDocument();

        report::DocumentWriter::writePdf(doc, pdf);
        const auto [pdfCpu, pdfWall] = watch.lapSeconds();
        out << "pages=" << doc.pageCount() << " queries=" << queries << " queries_wall=" << queriesWall
            << " generation=" << firstPage + rest << " generation_wall=" << firstPageWall + restWall
            << " pdf=" << pdfCpu << " pdf_wall=" << pdfWall << " first_page=" << queries + firstPage
            << " first_page_wall=" << queriesWall + firstPageWall << " hwm_kb=" << statusKb("VmHWM")
            << Qt::endl;
    }
    library::Library::exit();
    return 0;
}

QMap<QString, double> runMeasured(const QString &path, const QString &pdf)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--child", path, "--out", pdf});
    QMap<QString, double> figures;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return figures;
    for (const QString &pair : QString::fromUtf8(child.readAllStandardOutput()).simplified().split(' ')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0)
            figures.insert(pair.left(eq), pair.mid(eq + 1).toDouble());
    }
    return figures;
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
    const QStringList args = app.arguments();
    auto option = [&args](const char *name, const QString &fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    QTextStream out(stdout);
    try {
        if (args.contains(QLatin1String("--child")))
            return runChild(option("--child", {}), option("--out", {}));

        if (qEnvironmentVariableIsEmpty(library::RolePasswordSetting::EnvironmentVariable))
            qputenv(library::RolePasswordSetting::EnvironmentVariable,
                    plantdb::DemoRolePassword::generate().toUtf8());
        const QString password = qEnvironmentVariable(library::RolePasswordSetting::EnvironmentVariable);
        QList<int> sizes;
        for (const QString &size : option("--heads", "1000,4000,16000").split(','))
            sizes.append(size.toInt());
        QTemporaryDir dir;

        struct Row
        {
            int heads;
            QMap<QString, double> f;
        };
        QList<Row> rows;
        out << "Chamber map (version 8) of one demo day. Seconds of CPU time (wall clock in brackets);\n"
               "first page: the run's queries and the layout of page 1, as the preview shows it.\n\n";
        out << QString::asprintf("%6s %5s %17s %17s %17s %17s %17s %8s\n", "head", "pages", "queries",
                                 "generation", "pdf", "total", "first page", "peak MB")
            << Qt::flush;
        for (int heads : sizes) {
            plantdb::DemoGenerator::Options options;
            options.days = 1;
            options.headsPerDay = heads;
            options.seed = 42;
            options.lastDay = Day;
            options.rolePassword = password;
            const QString path = QStringLiteral("%1/day-%2.db").arg(dir.path()).arg(heads);
            plantdb::DemoGenerator(options).generate(path);
            Row row{heads, runMeasured(path, QStringLiteral("%1/r08-%2.pdf").arg(dir.path()).arg(heads))};
            if (row.f.isEmpty()) {
                out << "bench_r08: the run of " << heads << " head failed" << Qt::endl;
                return 0;
            }
            const auto &f = row.f;
            const auto cell = [](double cpu, double wall) {
                return QString::asprintf("%7.3f (%7.3f)", cpu, wall);
            };
            out << QString::asprintf(
                       "%6d %5.0f %s %s %s %s %s %8.1f\n", heads, f["pages"],
                       qPrintable(cell(f["queries"], f["queries_wall"])),
                       qPrintable(cell(f["generation"], f["generation_wall"])),
                       qPrintable(cell(f["pdf"], f["pdf_wall"])),
                       qPrintable(cell(f["queries"] + f["generation"] + f["pdf"],
                                       f["queries_wall"] + f["generation_wall"] + f["pdf_wall"])),
                       qPrintable(cell(f["first_page"], f["first_page_wall"])), f["hwm_kb"] / 1024)
                << Qt::flush;
            rows.append(row);
        }
        out << "\nGrowth (CPU time; target: 4x the head at most 4.5x the time)\n";
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const auto &a = rows.at(i - 1).f;
            const auto &b = rows.at(i).f;
            const auto ratio = [&](const char *key) { return a[key] > 0 ? b[key] / a[key] : 0.0; };
            const double total = (b["queries"] + b["generation"] + b["pdf"]) /
                                 qMax(1e-9, a["queries"] + a["generation"] + a["pdf"]);
            out << QString::asprintf("%6d -> %6d head (x%.0f): queries x%.2f, generation x%.2f, pdf x%.2f, "
                                     "total x%.2f, peak memory x%.2f\n",
                                     rows.at(i - 1).heads, rows.at(i).heads,
                                     double(rows.at(i).heads) / rows.at(i - 1).heads, ratio("queries"),
                                     ratio("generation"), ratio("pdf"), total, ratio("hwm_kb"));
        }
        out << QString::asprintf("first preview page at %d head: %.3f s CPU (%.3f s wall; target 1 s)\n",
                                 rows.last().heads, rows.last().f["first_page"],
                                 rows.last().f["first_page_wall"]);
    } catch (const std::exception &e) {
        out << "bench_r08: " << e.what() << Qt::endl;
    }
    return 0;
}
