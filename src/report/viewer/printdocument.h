#pragma once

#include "report/document.h"

#include <functional>

class QPrinter;
class QWidget;

namespace report {

// Told before each sheet goes to the printer: its place in the run (1-based) and the run's sheets
// (pages in range times copies the printer does not make itself). Returning false stops the run there.
using PrintProgress = std::function<bool(int sheet, int sheets)>;

// Prints `document` on `printer` on paper of the document's size, origin at the paper's corner. Honours
// the printer's page range (and the current page, 1-based, when the range says so), copy count,
// collation and page order. Throws when the printer cannot start or the range holds no page. Returns
// false when `progress` stopped the run: the job is aborted where the printer allows it (a file is
// removed), otherwise it ends with the sheets sent so far.
bool printDocument(const Document &document, QPrinter &printer, int currentPage = 0,
                   const PrintProgress &progress = {});

// Asks for printer, page range, copies (or a file, PDF by default) on `printer`, set up for the
// document's paper. Returns false when the user cancels.
bool choosePrinter(const Document &document, QPrinter &printer, QWidget *parent = nullptr,
                   int currentPage = 0);

// choosePrinter() on a new printer, then printDocument(). Returns false when the user cancels.
bool printDocumentWithDialog(const Document &document, QWidget *parent = nullptr, int currentPage = 0);

} // namespace report
