#include "printdocument.h"

#include "report/reporterror.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace report {

namespace {

// The pages were laid out in millimetres for one paper; printing on another would cut them.
void applyPageSetup(const Document &document, QPrinter &printer)
{
    const QSizeF mm = document.pageSizeMm;
    const QSizeF portrait(qMin(mm.width(), mm.height()), qMax(mm.width(), mm.height()));
    printer.setPageSize(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setFullPage(true);
    if (printer.docName().isEmpty())
        printer.setDocName(document.name);
}

// 0-based indexes of the pages to print, in printing order, without copies.
QList<int> selectedPages(const Document &document, const QPrinter &printer, int currentPage)
{
    QList<int> pages;
    const int count = document.pageCount();
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        for (int page = 1; page <= count; ++page) {
            if (printer.pageRanges().contains(page))
                pages.append(page - 1);
        }
        break;
    case QPrinter::CurrentPage:
        if (currentPage >= 1 && currentPage <= count)
            pages.append(currentPage - 1);
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        for (int index = 0; index < count; ++index)
            pages.append(index);
        break;
    }
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

// A run stopped by the user: the printer drops the job where it can; a file holding part of the
// report must not pass for the report.
void stop(QPainter &painter, QPrinter &printer)
{
    const bool aborted = printer.abort();
    painter.end();
    const QString file = printer.outputFileName();
    if (!aborted && !file.isEmpty())
        QFile::remove(file);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("report::printDocument", text);
}

} // namespace

bool printDocument(const Document &document, QPrinter &printer, int currentPage,
                   const PrintProgress &progress)
{
    if (document.pageCount() == 0)
        throw ReportError(tr("O relatório não tem páginas para imprimir."));
    const QList<int> pages = selectedPages(document, printer, currentPage);
    if (pages.isEmpty())
        throw ReportError(tr("Nenhuma página do relatório está no intervalo escolhido."));

    applyPageSetup(document, printer);
    // A printer that makes copies itself (most real ones) gets each page once; a file gets them all.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    QList<int> sequence;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            sequence += pages;
    } else {
        for (int page : pages)
            sequence.append(QList<int>(copies, page));
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw ReportError(tr("Não foi possível imprimir em \"%1\".").arg(where));
    }
    // In full-page mode the engines put the origin on the paper's corner and take the printer's
    // unprintable margin off themselves; an engine whose paper rectangle starts elsewhere is shifted back.
    const QPointF offsetPx = -printer.paperRect(QPrinter::DevicePixel).topLeft();
    const int sheets = int(sequence.size());
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        if (progress && !progress(int(i) + 1, sheets)) {
            stop(painter, printer);
            return false;
        }
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw ReportError(tr("A impressão foi interrompida na página %1.").arg(sequence.at(i) + 1));
        }
        painter.save();
        setupPainterForMm(painter, painter.device()->logicalDpiX(), painter.device()->logicalDpiY(),
                          offsetPx);
        paintPage(document, sequence.at(i), painter);
        painter.restore();
    }
    painter.end();
    return true;
}

bool choosePrinter(const Document &document, QPrinter &printer, QWidget *parent, int currentPage)
{
    if (document.pageCount() == 0)
        throw ReportError(tr("O relatório não tem páginas para imprimir."));
    applyPageSetup(document, printer);
    QPrintDialog dialog(&printer, parent);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
                                                       QAbstractPrintDialog::PrintPageRange |
                                                       QAbstractPrintDialog::PrintCollateCopies;
    if (currentPage >= 1 && currentPage <= document.pageCount())
        options |= QAbstractPrintDialog::PrintCurrentPage;
    dialog.setOptions(options);
    dialog.setMinMax(1, qMax(1, document.pageCount()));
    return dialog.exec() == QDialog::Accepted;
}

bool printDocumentWithDialog(const Document &document, QWidget *parent, int currentPage)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(document, printer, parent, currentPage))
        return false;
    printDocument(document, printer, currentPage);
    return true;
}

} // namespace report
