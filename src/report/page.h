#pragma once

#include "drawitem.h"

#include <QList>
#include <QSizeF>

namespace report {

// One laid-out page: plain drawing items, nothing else (long reports keep thousands of pages).
struct Page
{
    int number = 1; // 1-based
    QList<DrawItem> items;
};

} // namespace report
