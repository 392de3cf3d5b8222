#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace report {
class MemoryPipeline;
class Report;
} // namespace report

namespace bench {

// A day's carcass list of `rows` rows: a lot changes every 50 rows, one in four rows carries a long
// remark that wraps over two or three lines.
struct CarcassRows
{
    QStringList fields;
    QList<QVariantList> rows;
};
CarcassRows carcassRows(int rows);

// Column geometry shared by the engine's report and the hand-drawn floor, in mm on A4 landscape.
struct Column
{
    const char *caption;
    const char *field;
    double leftMm;
    double widthMm;
};
const QList<Column> &columns();
constexpr double MarginMm = 6.35;
constexpr double PageHeaderMm = 14;
constexpr double GroupHeaderMm = 6;
constexpr double GroupFooterMm = 6;
constexpr double PageFooterMm = 6;
constexpr double RowMm = 4.5;
constexpr double CellPaddingMm = 0.8;
constexpr double FontPt = 8;

// The banded report over `rows`: page header with the column captions, a header and a count footer
// per lot, eight bordered cells per carcass, "page n of m" in the page footer.
std::unique_ptr<report::Report> carcassReport(report::MemoryPipeline *rows);

} // namespace bench
