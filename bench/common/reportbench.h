/*
 * The same program plays two parts: the parent generates demo days, starts itself again with
 * --child for each report and repeat, and prints the tables; the child opens one day and measures
 * one report. Figures travel from child to parent as key=value words on stdout, which runChild()
 * turns into a map and minimums() folds over the repeats. The keys printed by measureWindow() must
 * therefore match those looked up in reportBenchMain(), where a missing key reads as 0. Settings
 * reach the children through environment variables, which the parent sets before it starts the
 * first one.
 */
#pragma once
// What bench_r08 and bench_r10 share: demo days of the sizes asked for, one child process per report
// and size (each peak memory figure is its own), the run of a real report window measured phase by
// phase, what reached the database (statements, staging rows and the INSERT statements that sent
// them) and the table with the growth from size to size.
//
// A window type for measureWindow() has prepareRun() (staging and the run's queries; false when the
// day has nothing to report) and is shown with the demo day preselected.

#include "processmeter.h"

#include "db/connection.h"
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/demo/demorolepassword.h"
#include "report/documentwriter.h"
#include "report/generation.h"
#include "report/report.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <stdexcept>

namespace bench {

// Used both as the last day the generator fills and as the date set on the window; with a single
// day generated, the two must stay the same or the report finds no data.
inline const QDate BenchDay(2026, 6, 1);

// The child callback has to put at least one key=value word on stdout, because the parent takes an
// empty set of figures as a failed run.
struct ReportBench
{
    QString program;      // "bench_r08"
    QString title;        // first line of the output
    QStringList reports;  // what --report accepts, in the order they run ("r08v8", "r08v6")
    // Goes through the same parsing as --heads. Ascending order matters, since the growth lines
    // compare each size with the one before it.
    QString defaultHeads; // "1000,4000,16000"
    // Child side: opens the window of `report` on the database in `path`, measures it with
    // measureWindow() and prints its figures.
    std::function<void(const QString &report, const QString &path, const QString &pdf)> child;
};

// One run of a shown window as the preview makes it: the run (staging and queries), the first page,
// the other pages, the PDF; the statements and staging rows sent from the run's start to the last
// page. Prints "key=value" figures for the parent.
template <typename Window> void measureWindow(Window &w, report::Report &report, const QString &pdf)
{
    QTextStream out(stdout);
    // Set before the counters are read and the watch starts, so whatever the date change triggers
    // stays out of the figures.
    w.panel->setSlaughterDate(BenchDay);
    const db::Connection &connection = Global_Library->DBXConnection;
    // The counters belong to the connection and keep running, so the run's share is the difference
    // between two snapshots.
    const db::Connection::Traffic before = connection.traffic();

    Stopwatch watch;
    watch.start();
    if (!w.prepareRun())
        throw std::runtime_error("the demo day has nothing to report");
    // Each lap restarts the watch, so the phases adjoin and the next lap holds nothing of this
    // one.
    const auto [queries, queriesWall] = watch.lapSeconds();

    // Constructing the generation counts towards the first page.
    report::Generation generation(report);
    generation.step();
    const auto [firstPage, firstPageWall] = watch.lapSeconds();
    // The work is in the condition: step() is called until it returns true.
    while (!generation.step()) {
    }
    const auto [rest, restWall] = watch.lapSeconds();
    // Taken before the PDF is written, so the counts end with the last page.
    const db::Connection::Traffic after = connection.traffic();
    // The watch is already running for the PDF lap, which therefore includes taking the document
    // over.
    const report::Document doc = generation.takeDocument();

    report::DocumentWriter::writePdf(doc, pdf);
    const auto [pdfCpu, pdfWall] = watch.lapSeconds();
    // generation and first_page overlap: with queries 0.2, first page 0.1 and the rest 0.7,
    // generation is 0.8 and first_page 0.3, so first_page must not be added to a total. Values may
    // hold no spaces, as the parent splits on them. The peak memory is read last and so covers the
    // PDF too.
    out << "pages=" << doc.pageCount() << " statements=" << after.statements - before.statements
        << " staging_rows=" << after.rowsSent - before.rowsSent
        << " batches=" << after.insertStatements - before.insertStatements << " queries=" << queries
        << " queries_wall=" << queriesWall << " generation=" << firstPage + rest
        << " generation_wall=" << firstPageWall + restWall << " pdf=" << pdfCpu << " pdf_wall=" << pdfWall
        << " first_page=" << queries + firstPage << " first_page_wall=" << queriesWall + firstPageWall
        << " hwm_kb=" << statusKb("VmHWM") << Qt::endl;
}

// The report and the path must directly follow --child in this order, because the child picks them
// by position.
inline QMap<QString, double> runMeasured(const QString &report, const QString &path, const QString &pdf)
{
    return runChild({"--child", report, path, "--out", pdf});
}

// Returns 2 for arguments it cannot use and 0 otherwise, even when a run fails.
inline int reportBenchMain(int argc, char **argv, const ReportBench &bench)
{
    // Must precede QApplication, whose constructor loads the platform plugin. A value already set
    // is kept, and the children inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // With TZ unset, glibc checks /etc/localtime again on each localtime() call; with the file
    // named, it keeps the zone it has loaded.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments();
    // Takes the argument after the first occurrence of the name, or the fallback when the name is
    // absent or comes last. The form --heads=1000 is not recognised.
    auto option = [&args](const char *name, const QString &fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    QTextStream out(stdout);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << "usage: " << bench.program << " [--heads " << bench.defaultHeads << "] [--report "
            << bench.reports.join(',') << "] [--repeat N] [--keep DIR]\n\n"
            << bench.title
            << "\nEach report and size runs in a child process of its own on a demo day (seed 42) of that "
               "many\n"
               "head. Times are CPU seconds of the process, wall clock in brackets (the machine is often\n"
               "shared); first page: the run's staging and queries and the layout of page 1, as the preview\n"
               "shows it. Statements: every statement the report sent from its run to its last page (one\n"
               "round trip each on the plant's Oracle); staging rows: rows written into ORVEN.CLAUSULA_IN;\n"
               "batches: the INSERT statements that wrote them. --repeat runs each report and size N times\n"
               "(one child process each) and prints the least of each figure: a shared machine only ever\n"
               "slows a run down, so the least is the closest to an undisturbed run. --keep leaves the demo\n"
               "days and the PDFs in DIR (day-N.db, REPORT-N.pdf); one run is then\n  "
            << bench.program << " --child REPORT DIR/day-N.db --out X.pdf\n(for a profiler), with the same "
            << library::RolePasswordSetting::EnvironmentVariable
            << " as the run that made the day.\nPrints figures; never fails a build.\n";
        return 0;
    }
    try {
        if (args.contains(QLatin1String("--child"))) {
            const qsizetype at = args.indexOf(QLatin1String("--child"));
            if (at + 2 >= args.size())
                return 2;
            // Connects before the callback runs, since measureWindow() reads its counters from the
            // global library's connection.
            library::Library::syncConnection(
                QStringLiteral("SERVER NAME=sqlite:%1\r\nUSER NAME=ORVEN_APP").arg(args.at(at + 2)));
            bench.child(args.at(at + 1), args.at(at + 2), option("--out", {}));
            library::Library::exit();
            return 0;
        }

        // Done once, before any day is generated or child started: the days are made with this
        // password and the children inherit it.
        if (qEnvironmentVariableIsEmpty(library::RolePasswordSetting::EnvironmentVariable))
            qputenv(library::RolePasswordSetting::EnvironmentVariable,
                    plantdb::DemoRolePassword::generate().toUtf8());
        const QString password = qEnvironmentVariable(library::RolePasswordSetting::EnvironmentVariable);
        QList<int> sizes;
        for (const QString &size : option("--heads", bench.defaultHeads).split(',')) {
            bool ok = false;
            // Appended first and checked afterwards; an empty piece, as in "1000,,4000", fails the
            // conversion and ends the program.
            sizes.append(size.toInt(&ok));
            if (!ok || sizes.last() <= 0) {
                out << bench.program << ": --heads takes whole numbers of head separated by commas\n";
                return 2;
            }
        }
        const QStringList reports = option("--report", bench.reports.join(',')).split(',');
        for (const QString &report : reports) {
            if (!bench.reports.contains(report)) {
                out << bench.program << ": unknown report " << report << " (" << bench.reports.join(", ")
                    << ")\n";
                return 2;
            }
        }
        bool repeatOk = false;
        const int repeat = option("--repeat", QStringLiteral("1")).toInt(&repeatOk);
        if (!repeatOk || repeat <= 0) {
            out << bench.program << ": --repeat takes a whole number of runs\n";
            return 2;
        }
        // Created even with --keep, but then stays empty. Its destructor removes the directory
        // with the days and PDFs on every way out of this block.
        QTemporaryDir temporary;
        const QDir dir(option("--keep", temporary.path()));
        if (!dir.exists() && !QDir().mkpath(dir.path())) {
            out << bench.program << ": cannot create " << dir.path() << "\n";
            return 2;
        }

        struct Row
        {
            QString report;
            int heads;
            QMap<QString, double> f;
        };
        QList<Row> rows;
        out << bench.title << " CPU seconds (wall clock in brackets).\n";
        if (repeat > 1)
            out << "Each figure is the least of " << repeat << " runs.\n";
        out << "\n";
        out << QString::asprintf("%-6s %6s %5s %10s %8s %7s %17s %17s %17s %17s %17s %8s\n", "report", "head",
                                 "pages", "statements", "staging", "batches", "queries", "generation", "pdf",
                                 "total", "first page", "peak MB")
            << Qt::flush;
        // Each day is generated once, in the parent, and shared by all its reports and repeats, so
        // generating it adds nothing to the children's time or memory.
        for (int heads : sizes) {
            plantdb::DemoGenerator::Options options;
            options.days = 1;
            options.headsPerDay = heads;
            options.seed = 42;
            options.lastDay = BenchDay;
            options.rolePassword = password;
            const QString path = QStringLiteral("%1/day-%2.db").arg(dir.path()).arg(heads);
            plantdb::DemoGenerator(options).generate(path);
            for (const QString &report : reports) {
                QList<QMap<QString, double>> runs;
                for (int run = 0; run < repeat; ++run) {
                    // Repeats share one PDF name, so there is one file per report and size.
                    runs.append(runMeasured(
                        report, path, QStringLiteral("%1/%2-%3.pdf").arg(dir.path(), report).arg(heads)));
                    if (runs.last().isEmpty()) {
                        out << bench.program << ": the run of " << report << " at " << heads << " head failed"
                            << Qt::endl;
                        return 0;
                    }
                }
                // Each figure is minimised on its own, so a row can mix runs. Queries and PDF of
                // 0.20 and 0.50 in one run and 0.30 and 0.40 in another give 0.20 and 0.40, a sum
                // of 0.60 although each run took 0.70.
                Row row{report, heads, minimums(runs)};
                const auto &f = row.f;
                // 7 + 2 + 7 + 1 = 17 characters, the width of the %17s headings; from 1000 seconds
                // on a value needs more and shifts the columns.
                const auto cell = [](double cpu, double wall) {
                    return QString::asprintf("%7.3f (%7.3f)", cpu, wall);
                };
                // The map is const, so looking up a missing key yields 0 and inserts nothing.
                // Memory goes from kB to MB: 204800 becomes 200.0.
                out << QString::asprintf(
                           "%-6s %6d %5.0f %10.0f %8.0f %7.0f %s %s %s %s %s %8.1f\n", qPrintable(report),
                           heads, f["pages"], f["statements"], f["staging_rows"], f["batches"],
                           qPrintable(cell(f["queries"], f["queries_wall"])),
                           qPrintable(cell(f["generation"], f["generation_wall"])),
                           qPrintable(cell(f["pdf"], f["pdf_wall"])),
                           qPrintable(cell(f["queries"] + f["generation"] + f["pdf"],
                                           f["queries_wall"] + f["generation_wall"] + f["pdf_wall"])),
                           qPrintable(cell(f["first_page"], f["first_page_wall"])), f["hwm_kb"] / 1024)
                    << Qt::flush;
                rows.append(row);
            }
        }
        out << "\nGrowth (CPU time; target: 4x the head at most 4.5x the time)\n";
        for (const QString &report : reports) {
            // Points into rows, which must not grow from here on, as an append could move its
            // elements.
            const Row *previous = nullptr;
            for (const Row &row : rows) {
                // Rows are stored size by size with the reports interleaved, so each pass picks
                // out one report.
                if (row.report != report)
                    continue;
                if (previous) {
                    const auto &a = previous->f;
                    const auto &b = row.f;
                    // A zero base gives 0 rather than a division by zero; the total below bounds
                    // its divisor instead.
                    const auto ratio = [&](const char *key) { return a[key] > 0 ? b[key] / a[key] : 0.0; };
                    const double total = (b["queries"] + b["generation"] + b["pdf"]) /
                                         qMax(1e-9, a["queries"] + a["generation"] + a["pdf"]);
                    // For example, 1000 to 4000 head is x4.00, and a total going from 0.8 to 3.4
                    // seconds is x4.25, within the target.
                    out << QString::asprintf(
                        "%-6s %6d -> %6d head (x%.2f): queries x%.2f, generation x%.2f, pdf x%.2f, "
                        "total x%.2f, statements x%.2f, peak memory x%.2f\n",
                        qPrintable(report), previous->heads, row.heads, double(row.heads) / previous->heads,
                        ratio("queries"), ratio("generation"), ratio("pdf"), total, ratio("statements"),
                        ratio("hwm_kb"));
                }
                previous = &row;
            }
            // By now this is the row of the last size given, which is the largest when the sizes
            // ascend.
            if (previous)
                out << QString::asprintf(
                    "%-6s first preview page at %d head: %.3f s CPU (%.3f s wall; target 1 s)\n",
                    qPrintable(report), previous->heads, previous->f["first_page"],
                    previous->f["first_page_wall"]);
        }
    } catch (const std::exception &e) {
        // A child that throws also ends here, with exit code 0. Its message goes to stdout, and
        // without a key=value word in it runChild() finds no figures, which the parent reports as
        // a failed run.
        out << bench.program << ": " << e.what() << Qt::endl;
    }
    return 0;
}

} // namespace bench
