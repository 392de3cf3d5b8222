#pragma once

namespace report {
class Report;
}

// Version 8's chamber detail: one lot group after the other across the whole printable width, the
// column captions in each lot header, a "TOTAL:" line closing each lot.
class R08PageLayoutV8
{
public:
    // Lays out the chamber detail in `body` (returned by R08PageLayout::build()).
    static void buildChamberDetail(report::Report &body);
};
