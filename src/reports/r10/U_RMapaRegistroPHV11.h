#pragma once

#include "R10ReportWindow.h"

// R10 version 11: the pH register with its readings in one column across the page and two
// signatures in the page footer.
class TF_RMapaRegistroPHV11 : public R10ReportWindow
{
    Q_OBJECT
public:
    explicit TF_RMapaRegistroPHV11(QWidget *parent = nullptr);
};
