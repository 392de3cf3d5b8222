#pragma once

#include "reportsheet.h"

#include <QString>

// Writes a ReportSheet as an .xlsx workbook (libxlsxwriter): a sheet "Detalhe" with the detail rows
// (header row frozen, auto-filter, typed cells, columns as wide as their content) and a sheet
// "Totais" with the title, the generation date and the filters at its top, then the totals tables.
// The workbook is written to a temporary file beside `fileName`, flushed to disk and renamed over it:
// a failure (a full disk, a folder without permission) leaves nothing half-written and any earlier
// file as it was. Failures throw report::ReportError with a message for the user.
class SpreadsheetWriter
{
public:
    // False in a build without libxlsxwriter (the Windows build): write() then refuses.
    static bool available();
    static void write(const ReportSheet &sheet, const QString &fileName);
};
