#pragma once

#include "report/document.h"

#include <QString>

class QPrinter;
class QWidget;

// Printing from the report windows and the preview: while the sheets go to the printer a dialog says
// "Imprimindo página N de M" and offers "Cancelar"; a run stopped there tells the user where it
// stopped. Only the painting of finished pages gives way to events, never their layout.
class PrintProgress
{
public:
    // The print dialog (printer or file, range, copies), then the printing. False when the dialog was
    // cancelled or the user stopped the printing. Throws report::ReportError when the printer fails.
    static bool printWithDialog(const report::Document &document, QWidget *parent, int currentPage = 0);
    // The printing alone, on a printer already set up.
    static bool print(const report::Document &document, QPrinter &printer, QWidget *parent,
                      int currentPage = 0);

    // "Imprimindo página 3 de 699"
    static QString progressText(int sheet, int sheets);
};
