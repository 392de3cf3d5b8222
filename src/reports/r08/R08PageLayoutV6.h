#pragma once

namespace report {
class Report;
}

// Version 6's chamber detail: the carcass sides in two newspaper columns of 145.325 mm, the column
// captions at the top of each column on every page, narrower rows, and a "TOTAL:" line one column
// wide closing each lot.
class R08PageLayoutV6
{
public:
    static constexpr double ColumnWidthMm = 145.325;
    static constexpr double RowMm = 2.91;
    static constexpr double ColumnHeaderMm = 8.20;

    // Lays out the chamber detail in `body` (returned by R08PageLayout::build()).
    static void buildChamberDetail(report::Report &body);
};
