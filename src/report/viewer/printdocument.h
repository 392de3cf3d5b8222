#pragma once

#include "report/document.h"

class QPrinter;
class QWidget;

namespace report {

// Prints `document` on `printer` on paper of the document's size, origin at the paper's corner. Honours
// the printer's page range (and the current page, 1-based, when the range says so), copy count,
// collation and page order. Throws when the printer cannot start or the range holds no page.
void printDocument(const Document &document, QPrinter &printer, int currentPage = 0);

// Asks for printer, page range, copies (or a file, PDF by default) and prints. Returns false when the
// user cancels.
bool printDocumentWithDialog(const Document &document, QWidget *parent = nullptr, int currentPage = 0);

} // namespace report
