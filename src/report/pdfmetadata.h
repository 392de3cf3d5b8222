#pragma once

#include <QDate>
#include <QString>

namespace report {

// What a PDF/A file for the archive says about itself (title, company, line, slaughter date and the
// program that wrote it), in the document information and the XMP metadata. Empty fields are left out.
struct PdfMetadata
{
    QString title;   // report and version, e.g. "R08 - Mapeamento de Câmaras de Resfriamento (r08v8)"
    QString company; // the plant's company
    QString line;    // the slaughter line, as the report heads its pages
    QDate slaughterDate;
    QString program = QStringLiteral("orven-reports");
};

} // namespace report
