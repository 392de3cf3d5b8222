// The chamber map of demo days of growing size through the real version 8 window: the run's queries,
// the generation (band handlers with their lot, summary and legend queries, and the layout), writing
// the PDF, and the pages. Prints figures; never fails a build.
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/demo/demorolepassword.h"
#include "report/documentwriter.h"
#include "reports/r08/R08DataModule.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV8.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Figures
{
    int heads = 0;
    double queries = 0;
    double generation = 0;
    double pdf = 0;
    int pages = 0;
};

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
        TF_RMapeamentoCamaraResfriamentoV8 w;
        w.show();
        w.panel->setSlaughterDate(day);
        R08DataModule &dm = w.dataModule();
        const double line = w.panel->lineKey().toDouble();

        QElapsedTimer timer;
        timer.start();
        dm.AbrirRelatorio(line, day, 0, 0);
        dm.AbrirClassificados(line, day, 0, 0);
        f.queries = timer.nsecsElapsed() / 1e9;

        timer.restart();
        const report::Document doc = w.ppRel().generate();
        f.generation = timer.nsecsElapsed() / 1e9;
        f.pages = doc.pageCount();

        timer.restart();
        report::DocumentWriter::writePdf(doc, QStringLiteral("%1/r08-%2.pdf").arg(dir).arg(heads));
        f.pdf = timer.nsecsElapsed() / 1e9;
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
        out << "bench_r08: " << e.what() << Qt::endl;
        return 0;
    }
    out << "head   queries s  generation s  pdf s  pages\n";
    for (const Figures &f : figures) {
        out << QString::asprintf("%5d  %9.3f  %12.3f  %5.3f  %5d\n", f.heads, f.queries, f.generation, f.pdf,
                                 f.pages);
    }
    const auto total = [](const Figures &f) { return f.queries + f.generation + f.pdf; };
    out << QString::asprintf("4,000 / 1,000 head (queries + generation + pdf): %.2f (target at most 4.5)\n",
                             total(figures[3]) / total(figures[1]));
    out << QString::asprintf("first preview page, 1,000 head (run queries + generation): %.3f s\n",
                             figures[1].queries + figures[1].generation);
    return 0;
}
