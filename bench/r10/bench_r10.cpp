// bench_r10: the pH register of one demo day (1,000, 4,000 and 16,000 head unless told) through the real
// version 11 and version 6 windows: the run's staging and queries, the generation (band handlers with
// their lot, totals, legend and anomaly staging queries, and the layout), the PDF, the first page as
// the preview shows it, the peak memory, and what reached the database. Prints figures and the growth
// from size to size; never fails a build.
//
//   bench_r10 [--heads 1000,4000,16000] [--report r10v11,r10v6] [--repeat N] [--help]
#include "../common/reportbench.h"
#include "reports/r10/U_RMapaRegistroPHV11.h"
#include "reports/r10/U_RMapaRegistroPHV6.h"

namespace {

template <typename Window> void measure(const QString &pdf)
{
    Window w;
    w.show();
    bench::measureWindow(w, w.ppRelatorio(), pdf);
}

} // namespace

int main(int argc, char **argv)
{
    bench::ReportBench bench;
    bench.program = QStringLiteral("bench_r10");
    bench.title = QStringLiteral("pH register (versions 11 and 6) of one demo day.");
    bench.reports = {QStringLiteral("r10v11"), QStringLiteral("r10v6")};
    bench.defaultHeads = QStringLiteral("1000,4000,16000");
    bench.child = [](const QString &report, const QString &, const QString &pdf) {
        if (report == QLatin1String("r10v6"))
            measure<TF_RMapaRegistroPHV6>(pdf);
        else
            measure<TF_RMapaRegistroPHV11>(pdf);
    };
    return bench::reportBenchMain(argc, argv, bench);
}
