// bench_engine: the banded engine against hand-written QPainter drawing of the same carcass list.
//
//   bench_engine [--rows 1000,4000,16000] [--repeat N] [--keep DIR]
//
// --keep writes the PDFs into DIR (engine-N.pdf, floor-N.pdf) to compare them by eye. --repeat runs
// each size N times, the engine and the floor taking turns, and prints the median of each figure (a
// shared machine gives one run's times a wide spread).
// Every size runs in two child processes (the engine, then the floor) so that each peak memory figure
// (VmHWM) is its own. Prints a table and the ratios against the targets; the exit code is 0 unless a
// child could not run at all.

#include "../common/processmeter.h"
#include "floorreport.h"
#include "syntheticreport.h"

#include "report/document.h"
#include "report/documentwriter.h"
#include "report/memorypipeline.h"
#include "report/report.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

using bench::medians;
using bench::statusKb;
using bench::Stopwatch;

// The child's side of a measurement: builds the rows, does the work once and prints one line of
// name=value figures. main() looks them up under the same names, so a renamed figure has to change
// in both places.
int runChild(const QString &mode, int rows, const QString &fileName)
{
    const bench::CarcassRows data = bench::carcassRows(rows);
    // Taken after the rows are built, so the growth printed later leaves out the memory of the
    // test data itself.
    const qint64 startKb = statusKb("VmRSS");
    QTextStream out(stdout);
    Stopwatch watch;
    qint64 hwmKb = 0;
    if (mode == QLatin1String("engine")) {
        report::MemoryPipeline pipeline(data.fields, data.rows);
        // The report is given a plain pointer to the pipeline. Declared after it, the report is
        // destroyed first. Building it falls before the watch starts and is not counted.
        const std::unique_ptr<report::Report> carcasses = bench::carcassReport(&pipeline);
        watch.start();
        const report::Document document = carcasses->generate();
        // The first lap is the layout, the second the writing of the PDF; nothing else may slip in
        // between them.
        const auto [layoutCpu, layoutWall] = watch.lapMs();
        report::DocumentWriter::writePdf(document, fileName);
        const auto [pdfCpu, pdfWall] = watch.lapMs();
        hwmKb = statusKb("VmHWM"); // before the screen figure, which is no part of making the PDF
        // What the viewer pays to show a page it has not shown yet: a 100 % page image on a 96 dpi screen.
        const int screenPages = qMin(20, document.pageCount());
        // Millimetres to pixels at 96 dpi: an A4 landscape page of 297 x 210 mm becomes 1123 x
        // 794. The one image is reused for all pages.
        QImage screen(qRound(document.pageSizeMm.width() / 25.4 * 96),
                      qRound(document.pageSizeMm.height() / 25.4 * 96), QImage::Format_ARGB32_Premultiplied);
        watch.start();
        for (int index = 0; index < screenPages; ++index) {
            screen.fill(Qt::white);
            // Lives for one page only, so no painter is active on the image when the next turn
            // fills it.
            QPainter painter(&screen);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            report::setupPainterForMm(painter, 96, 96);
            report::paintPage(document, index, painter);
        }
        // The mean CPU time of a page over at most 20 pages. qMax avoids a division by zero for a
        // document without pages.
        const double screenMs = watch.lapMs().cpu / qMax(1, screenPages);
        out << "pages=" << document.pageCount() << " layout_ms=" << layoutCpu << " pdf_ms=" << pdfCpu
            << " wall_ms=" << layoutWall + pdfWall << " screen_page_ms=" << screenMs;
    } else {
        // The floor has a single figure, because writeFloorPdf() places and draws in one call. Its
        // rows were built before the watch started, as for the engine.
        watch.start();
        const int pages = bench::writeFloorPdf(data, fileName);
        const auto [cpu, wall] = watch.lapMs();
        out << "pages=" << pages << " floor_ms=" << cpu << " wall_ms=" << wall;
        hwmKb = statusKb("VmHWM");
    }
    out << " start_kb=" << startKb << " hwm_kb=" << hwmKb << " pdf_kb=" << QFile(fileName).size() / 1024
        << Qt::endl;
    return 0;
}

// Starts this program again with arguments that main() reads back through option(). An empty map
// means the child failed.
QMap<QString, double> runMeasured(const QString &mode, int rows, const QString &fileName)
{
    return bench::runChild({"--child", mode, "--rows", QString::number(rows), "--out", fileName});
}

// A ratio equal to the target still passes. 1.2 against 1.0 prints "1.20 (target <= 1.00, OVER)".
// This is only text and does not reach the exit code.
QString verdict(double ratio, double target)
{
    return QString::asprintf("%6.2f (target <= %.2f%s)", ratio, target, ratio <= target ? "" : ", OVER");
}

} // namespace

// Plays two parts: with --child it measures one mode at one size, otherwise it starts such
// children and prints their figures.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after the name. A name that is absent or stands last on the command
    // line gives the fallback.
    auto option = [&args](const char *name, const QString &fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };

    // Has to come before the parent's work, or each child would start children of its own.
    if (args.contains(QLatin1String("--child")))
        return runChild(option("--child", {}), option("--rows", "1000").toInt(), option("--out", {}));

    QList<int> sizes;
    for (const QString &size : option("--rows", "1000,4000,16000").split(','))
        sizes.append(size.toInt());
    // Zero, a negative number or text that is no number becomes 1, so the medians have at least
    // one run to work on.
    const int repeat = qMax(1, option("--repeat", "1").toInt());
    // Deleted with its PDFs when main() ends; files survive only in a folder given with --keep.
    QTemporaryDir temporary;
    const QDir dir(option("--keep", temporary.path()));
    // A --keep folder must already exist, as it is not created here.
    if (!dir.exists()) {
        std::fprintf(stderr, "bench_engine: no folder for the PDFs\n");
        return 1;
    }

    QTextStream out(stdout);
    out << "Carcass list, A4 landscape, 8 bordered cells a row, lot header and count footer every 50 rows.\n"
           "Times are CPU ms of the process (wall-clock ms in brackets); memory is the peak resident size\n"
           "(VmHWM) and, in brackets, its growth over the size before the work began.\n";
    if (repeat > 1)
        out << "Each figure is the median of " << repeat << " runs.\n";
    out << "\n";
    // The widths match the value line below: "%5.0f/%-5.0f" takes 11 places, "%9.0f (%7.0f)" 19
    // and "%6.1f (%6.1f)" 15. Change them together.
    out << QString::asprintf("%6s %11s %9s %9s %19s %19s %15s %15s\n", "rows", "pages", "layout", "pdf",
                             "engine (wall)", "floor (wall)", "engine MB", "floor MB");
    // The medians of one size, kept because the ratios are printed after all sizes have run.
    struct Result
    {
        int rows;
        QMap<QString, double> engine, floor;
    };
    QList<Result> results;
    for (int rows : sizes) {
        QList<QMap<QString, double>> engineRuns, floorRuns;
        for (int run = 0; run < repeat; ++run) {
            // The file name holds the size but not the run, so repeated runs overwrite each other
            // and the last one remains.
            engineRuns.append(
                runMeasured("engine", rows, dir.absoluteFilePath(QStringLiteral("engine-%1.pdf").arg(rows))));
            floorRuns.append(
                runMeasured("floor", rows, dir.absoluteFilePath(QStringLiteral("floor-%1.pdf").arg(rows))));
            // One failed child ends the benchmark with code 1, before its missing figures could
            // enter a median.
            if (engineRuns.last().isEmpty() || floorRuns.last().isEmpty()) {
                std::fprintf(stderr, "bench_engine: the run of %d rows failed\n", rows);
                return 1;
            }
        }
        // Each figure gets its own median, so the values on one line may come from different runs.
        const Result result{rows, medians(engineRuns), medians(floorRuns)};
        // Through a const map, operator[] returns 0 for a missing name and inserts nothing.
        const auto &e = result.engine;
        const auto &f = result.floor;
        // Flushed per size, so a line appears as soon as its runs are done. Kilobytes over 1024
        // give MB: 51200 prints as 50.0.
        out << QString::asprintf(
                   "%6d %5.0f/%-5.0f %9.0f %9.0f %9.0f (%7.0f) %9.0f (%7.0f) %6.1f (%6.1f) %6.1f (%6.1f)\n",
                   rows, e["pages"], f["pages"], e["layout_ms"], e["pdf_ms"], e["layout_ms"] + e["pdf_ms"],
                   e["wall_ms"], f["floor_ms"], f["wall_ms"], e["hwm_kb"] / 1024,
                   (e["hwm_kb"] - e["start_kb"]) / 1024, f["hwm_kb"] / 1024,
                   (f["hwm_kb"] - f["start_kb"]) / 1024)
            << Qt::flush;
        results.append(result);
    }

    for (const Result &r : results)
        out << QString::asprintf("%6d rows: a page drawn for the screen (100 %%, 96 dpi) takes %.1f ms\n",
                                 r.rows, r.engine["screen_page_ms"]);
    out << "\nRatios against the floor, the same list drawn straight onto a QPdfWriter with QPainter\n";
    for (const Result &r : results) {
        // CPU time, not wall-clock. Layout 300 ms and PDF 500 ms against a floor of 1000 ms give
        // 0.80.
        const double total = r.engine["layout_ms"] + r.engine["pdf_ms"];
        out << QString::asprintf(
            "%7d rows: generation to PDF / floor %s, layout / floor %s, peak memory / floor %s\n", r.rows,
            qPrintable(verdict(total / r.floor["floor_ms"], 1.0)),
            qPrintable(verdict(r.engine["layout_ms"] / r.floor["floor_ms"], 1.0)),
            qPrintable(verdict(r.engine["hwm_kb"] / r.floor["hwm_kb"], 1.5)));
    }
    // Compares each size with the one before it in the order given; a single size prints nothing
    // here.
    for (qsizetype i = 1; i < results.size(); ++i) {
        const Result &a = results.at(i - 1);
        const Result &b = results.at(i);
        const double growth = double(b.rows) / a.rows;
        const double timeRatio =
            (b.engine["layout_ms"] + b.engine["pdf_ms"]) / (a.engine["layout_ms"] + a.engine["pdf_ms"]);
        // The allowed time grows with the rows, plus one eighth: four times the rows may take 4.5
        // times as long, twice the rows 2.25 times.
        out << QString::asprintf("%7d -> %d rows (x%.0f): engine time x%s\n", a.rows, b.rows, growth,
                                 qPrintable(verdict(timeRatio, growth * 4.5 / 4)));
    }
    out << Qt::flush;
    // Missed targets only show as OVER in the text; the code stays 0.
    return 0;
}
