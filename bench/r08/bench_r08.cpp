// bench_r08: the chamber map of one demo day (1,000, 4,000 and 16,000 head unless told) through the real
// version 8 and version 6 windows: the run's staging and queries, the generation (band handlers with
// their lot, summary and legend queries, and the layout), the PDF, the first page as the preview shows
// it, the peak memory, and what reached the database. Prints figures and the growth from size to size;
// never fails a build.
//
//   bench_r08 [--heads 1000,4000,16000] [--report r08v8,r08v6] [--repeat N] [--help]
#include "../common/reportbench.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV6.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV8.h"

namespace {

template <typename Window> void measure(const QString &pdf)
{
    Window w;
    w.show();
    bench::measureWindow(w, w.ppRel(), pdf);
}

} // namespace

int main(int argc, char **argv)
{
    bench::ReportBench bench;
    bench.program = QStringLiteral("bench_r08");
    bench.title = QStringLiteral("Chamber map (versions 8 and 6) of one demo day.");
    bench.reports = {QStringLiteral("r08v8"), QStringLiteral("r08v6")};
    bench.defaultHeads = QStringLiteral("1000,4000,16000");
    bench.child = [](const QString &report, const QString &, const QString &pdf) {
        if (report == QLatin1String("r08v6"))
            measure<TF_RMapeamentoCamaraResfriamentoV6>(pdf);
        else
            measure<TF_RMapeamentoCamaraResfriamentoV8>(pdf);
    };
    return bench::reportBenchMain(argc, argv, bench);
}
