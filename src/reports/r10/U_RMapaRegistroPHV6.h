#pragma once

#include "R10ReportWindow.h"

// R10 version 6: the pH register in its older layout, which hosts open through their own entry point.
// Same window, data and handlers as version 11; the readings print in two columns side by side and
// the page footer carries three signatures.
class TF_RMapaRegistroPHV6 : public R10ReportWindow
{
    Q_OBJECT
public:
    explicit TF_RMapaRegistroPHV6(QWidget *parent = nullptr);
};
