#include "printprogress.h"

#include "formslogging.h"
#include "lastfolder.h"
#include "library/messages.h"
#include "report/viewer/printdocument.h"

#include <QDir>
#include <QPrinter>
#include <QProgressDialog>

namespace {

// Runs `print` with the progress dialog on screen; false when the user stopped it.
bool withProgress(QWidget *parent, const QString &fileName,
                  const std::function<bool(const report::PrintProgress &)> &print)
{
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ProgressoImpressao"));
    dialog.setWindowTitle(QStringLiteral("Impressão"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    // the whole application waits: nothing may close the report or start a run meanwhile
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    int stoppedAt = 0;
    int total = 0;
    const bool printed = print([&](int sheet, int sheets) {
        if (dialog.maximum() != sheets)
            dialog.setMaximum(sheets);
        dialog.setLabelText(PrintProgress::progressText(sheet, sheets));
        dialog.setValue(sheet - 1); // a modal progress dialog takes its events here
        if (!dialog.wasCanceled())
            return true;
        stoppedAt = sheet;
        total = sheets;
        return false;
    });
    dialog.close();
    if (!printed && stoppedAt > 0) {
        qCDebug(lcForms) << "printing stopped at sheet" << stoppedAt << "of" << total;
        QString text = QStringLiteral("Impressão cancelada na página %1 de %2.").arg(stoppedAt).arg(total);
        if (!fileName.isEmpty())
            text += QStringLiteral(" O arquivo não foi gravado.");
        library::Messages::information(text, parent);
    }
    return printed;
}

} // namespace

QString PrintProgress::progressText(int sheet, int sheets)
{
    return QStringLiteral("Imprimindo página %1 de %2").arg(sheet).arg(sheets);
}

bool PrintProgress::printWithDialog(const report::Document &document, QWidget *parent, int currentPage)
{
    QPrinter printer(QPrinter::HighResolution);
    // After a print to a file, the dialog proposes the next file in the same folder; otherwise the
    // printer and the file name are the dialog's own choice.
    static bool printedToFile = false;
    if (printedToFile && !LastFolder::path().isEmpty() && !document.name.isEmpty())
        printer.setOutputFileName(QDir(LastFolder::path()).filePath(document.name + QStringLiteral(".pdf")));
    if (!report::choosePrinter(document, printer, parent, currentPage))
        return false;
    printedToFile = !printer.outputFileName().isEmpty();
    LastFolder::remember(printer.outputFileName());
    return print(document, printer, parent, currentPage);
}

bool PrintProgress::print(const report::Document &document, QPrinter &printer, QWidget *parent,
                          int currentPage)
{
    return withProgress(parent, printer.outputFileName(), [&](const report::PrintProgress &progress) {
        return report::printDocument(document, printer, currentPage, progress);
    });
}
