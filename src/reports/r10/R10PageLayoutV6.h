#pragma once

#include "R10PageLayout.h"

// Version 6's readings table (two columns side by side, the heading at the top of each column on every
// page the table occupies, a narrower centred "Conforme Para" cell) and its three signatures in the
// page footer.
class R10PageLayoutV6
{
public:
    static constexpr double RightColumnMm = 142.748;
    static constexpr double HeadingMm = 7.144;
    static constexpr double RowBandMm = 3.704;

    static void build(const R10PageLayout::VersionParts &parts);
};
