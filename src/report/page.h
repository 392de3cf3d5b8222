#pragma once

#include "drawitemlist.h"

#include <QList>
#include <QSizeF>

namespace report {

// One laid-out page: plain drawing items, nothing else (long reports keep thousands of pages).
struct Page
{
    int number = 1; // 1-based
    DrawItemList items;
};

} // namespace report
