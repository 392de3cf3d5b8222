#pragma once

#include "R10PageLayout.h"

// Version 11's readings table (one column across the whole width, its heading row repeated on every
// page the table runs onto) and its two signatures in the page footer.
class R10PageLayoutV11
{
public:
    static void build(const R10PageLayout::VersionParts &parts);
};
