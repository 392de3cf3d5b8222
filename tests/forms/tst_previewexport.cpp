/*
 * Presses the preview's print, PDF/A and spreadsheet buttons and checks how many pages each one
 * delivers. A SheetWindow owns the preview, a LongReport supplies the content, and a factory hands
 * the preview a new Generation of it. A message recorder answers the questions that would
 * otherwise wait for a user. The results are read back from three places: the print dialog, the
 * exported PDF as pdfinfo sees it, and the list the SheetWindow keeps of its spreadsheet requests.
 */
#include "forms/C_Print_Form7.h"
#include "forms/U_Preview7.h"
#include "library/messages.h"
#include "report/generation.h"
#include "report/memorypipeline.h"
#include "report/report.h"
#include "report/viewer/viewer.h"

#include "longreport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// A report window whose rows go to a spreadsheet: records what it was asked to write.
class SheetWindow : public TCF_Print_Form7
{
public:
    // Opens the spreadsheet route for this window; the tests find B_Planilha visible on its
    // preview and click it.
    bool CanWriteSpreadsheet() const override { return true; }
    void WriteSpreadsheet(const report::Document &document, const QString &fileName) const override
    {
        // No file is created: a spreadsheet export is judged by this entry alone, the file name
        // and the page count of the document handed over.
        written.append({fileName, document.pageCount()});
    }
    report::PdfMetadata ArchiveMetadata(const report::Document &document) const override
    {
        // Starts from the base class's metadata and replaces three fields, so whatever else the
        // base fills in still reaches the PDF.
        report::PdfMetadata metadata = TCF_Print_Form7::ArchiveMetadata(document);
        metadata.company = QStringLiteral("Frigorífico Teste");
        metadata.line = QStringLiteral("1 - Abate");
        metadata.slaughterDate = QDate(2026, 3, 2);
        return metadata;
    }
    // Mutable because WriteSpreadsheet is const and still has to record its call.
    mutable QList<QPair<QString, int>> written;
};

// Asks the external pdfinfo tool and reads the number behind "Pages:", so "Pages:   12" gives 12.
// Without a match the capture is empty and toInt() yields 0, which callers cannot tell from a PDF
// without pages.
int pdfPages(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(text).captured(1).toInt();
}

} // namespace

// The preview's archive buttons: PDF/A and spreadsheet.
class tst_PreviewExport : public QObject
{
    Q_OBJECT
private slots:
    void everyOutputOfAnInterruptedPreviewAsks_data();
    void everyOutputOfAnInterruptedPreviewAsks();
    void spreadsheetOfAPreviewStillLaidOutIsFinishedFirst();
    void pdfaOfThePreviewIsArchivable();
    void fileDialogStartsInTheFolderLastUsed();
};

void tst_PreviewExport::everyOutputOfAnInterruptedPreviewAsks_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("answer"); // 0 only the pages generated, 1 finish first, 2 nothing
    const QStringList outputs{QStringLiteral("Imprime"), QStringLiteral("PDF/A"), QStringLiteral("Planilha")};
    // Three outputs times three answers make nine rows.
    for (const QString &output : outputs) {
        QTest::addRow("%s: only the pages generated", qPrintable(output)) << output << 0;
        QTest::addRow("%s: finish the report first", qPrintable(output)) << output << 1;
        QTest::addRow("%s: nothing", qPrintable(output)) << output << 2;
    }
}

void tst_PreviewExport::everyOutputOfAnInterruptedPreviewAsks()
{
    QFETCH(QString, output);
    QFETCH(int, answer);
    library::Messages::Recorder messages;
    // Has to be set before a button is clicked, because the question comes up inside the click.
    messages.answerChoices(answer);
    QTemporaryDir dir;
    SheetWindow owner;
    owner.setWindowTitle(QStringLiteral("R99 - Teste"));
    LongReport book(400, report::Element::SystemVariable::PrintDateTime);
    // A separate, complete generation gives the page count that the interrupted preview is
    // compared with.
    const int whole = book.report.generate().pageCount();
    auto *preview = new TCF_Preview7(&owner);
    // The preview's factory refers to book. Since book is destroyed before owner, a preview left
    // to its owner would outlive the report; this guard, declared last of the three, deletes it
    // first.
    const auto free = qScopeGuard([preview] { delete preview; });
    const QString file = dir.filePath(output == QLatin1String("Planilha") ? QStringLiteral("x.xlsx")
                                                                          : QStringLiteral("x.pdf"));
    // Replaces the file dialog, so the export goes straight to the temporary folder.
    preview->chooseExportFile = [&file](const QString &, const QString &) { return file; };
    preview->setReport(TCF_Preview7::GenerationFactory(
        [&book] { return std::make_unique<report::Generation>(book.report); }));
    preview->show();
    // Waits for two pages so that the interruption leaves something to print or save.
    QTRY_VERIFY(preview->ppViewer1->pageCount() >= 2);
    preview->B_Cancelar->click();
    const int shown = preview->interruptedPages();
    // Precondition for the rest: if the layout had already finished, shown would equal whole and
    // answers 0 and 1 could not be told apart.
    QVERIFY(shown >= 2 && shown < whole);

    int printed = 0;
    QTimer printDialog;
    // The print dialog is modal and holds up the click below, so a timer has to read and dismiss
    // it from inside.
    connect(&printDialog, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            // The highest page the dialog offers stands for the pages that would be printed;
            // rejecting it keeps anything from reaching a printer.
            printed = dialog->maxPage();
            dialog->reject();
        }
    });
    printDialog.start(10);
    int written = 0;
    if (output == QLatin1String("Imprime")) {
        preview->B_Imprime->click();
        // The click returns after the dialog has closed, so printed is already set; it is still 0
        // if no dialog appeared.
        written = printed;
    } else if (output == QLatin1String("PDF/A")) {
        preview->B_PdfA->click();
        // With answer 2 no file is expected, and a missing file counts as 0 pages.
        written = QFile::exists(file) ? pdfPages(file) : 0;
    } else {
        preview->B_Planilha->click();
        written = owner.written.isEmpty() ? 0 : owner.written.first().second;
    }

    const QString verb =
        output == QLatin1String("Imprime") ? QStringLiteral("imprimir") : QStringLiteral("salvar");
    // Compares the whole list, so a second message would fail as well. For a PDF/A of 5 pages the
    // text ends in "salvar só as 5 páginas geradas?".
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("O relatório foi interrompido; %1 só as %2 páginas geradas?")
                             .arg(verb)
                             .arg(shown)});
    QCOMPARE(messages.messages().first().kind, library::Messages::Kind::Question);
    QCOMPARE(messages.messages().first().caption, QStringLiteral("R99 - Teste"));
    // The answer is the index into the expected counts: with 5 of 20 pages shown, answers 0, 1 and
    // 2 expect 5, 20 and 0.
    QCOMPARE(written, QList<int>({shown, whole, 0}).at(answer));
    // finished first, the preview shows the whole report and no longer as interrupted
    QCOMPARE(preview->isInterrupted(), answer != 1);
    QCOMPARE(preview->ppViewer1->pageCount(), answer == 1 ? whole : shown);
}

void tst_PreviewExport::spreadsheetOfAPreviewStillLaidOutIsFinishedFirst()
{
    library::Messages::Recorder messages;
    SheetWindow owner;
    LongReport book(400, report::Element::SystemVariable::PrintDateTime);
    const int whole = book.report.generate().pageCount();
    auto *preview = new TCF_Preview7(&owner);
    const auto free = qScopeGuard([preview] { delete preview; });
    preview->chooseExportFile = [](const QString &, const QString &) {
        return QStringLiteral("/tmp/x.xlsx");
    };
    preview->setReport(TCF_Preview7::GenerationFactory(
        [&book] { return std::make_unique<report::Generation>(book.report); }));
    preview->show();
    // The spreadsheet has to be requested while the layout is still running, otherwise nothing
    // would be left to finish.
    QTRY_VERIFY(preview->isGenerating());
    QVERIFY(preview->B_Planilha->isVisible());

    // the sheet never gets only the pages laid out so far
    preview->B_PlanilhaClick();
    // Checked without waiting: the handler returns after the rest is laid out and the sheet handed
    // over.
    QCOMPARE(owner.written.size(), 1);
    QCOMPARE(owner.written.first().second, whole);
    // A preview still generating was not interrupted, so it finishes without asking.
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(preview->Executed);
    QVERIFY(!preview->isGenerating());
}

void tst_PreviewExport::pdfaOfThePreviewIsArchivable()
{
    library::Messages::Recorder messages;
    QTemporaryDir dir;
    SheetWindow owner;
    owner.setWindowTitle(QStringLiteral("R99 - Teste"));
    LongReport book(30, report::Element::SystemVariable::PrintDateTime);
    auto *preview = new TCF_Preview7(&owner);
    const QString file = dir.filePath(QStringLiteral("arquivo.pdf"));
    preview->chooseExportFile = [&file](const QString &, const QString &) { return file; };
    preview->setReport(TCF_Preview7::GenerationFactory(
        [&book] { return std::make_unique<report::Generation>(book.report); }));
    // The preview is not shown here. The handler is called directly and the file must be complete
    // when it returns, because pdfinfo reads it next.
    preview->B_PdfAClick();
    QProcess info;
    // With -meta, pdfinfo prints the XMP metadata packet instead of the usual summary.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), file});
    QVERIFY(info.waitForFinished());
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(meta.contains(QStringLiteral("R99 - Teste (longo)")), qPrintable(meta));
    // This value exists only in SheetWindow::ArchiveMetadata, so finding it proves that the
    // owner's override was used.
    QVERIFY(meta.contains(QStringLiteral("Frigorífico Teste")));
    // The part number 1 is how a file declares itself PDF/A-1.
    QVERIFY(meta.contains(QStringLiteral("<pdfaid:part>1</pdfaid:part>")));
    QVERIFY(messages.texts().isEmpty());
    delete preview;
}

void tst_PreviewExport::fileDialogStartsInTheFolderLastUsed()
{
    library::Messages::Recorder messages;
    QTemporaryDir dir;
    SheetWindow owner;
    LongReport book(3, report::Element::SystemVariable::PrintDateTime);
    QStringList startedIn;
    QTimer user;
    // chooseExportFile is left alone here, so the real file dialog opens and this timer plays the
    // user in it.
    connect(&user, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        startedIn.append(dialog->directory().absolutePath());
        // The list has already grown, so the first dialog saves r1.pdf and the second r2.pdf, and
        // no question about overwriting comes up.
        dialog->selectFile(dir.filePath(QStringLiteral("r%1.pdf").arg(startedIn.size())));
        // QFileDialog declares accept() protected; through QDialog it is public, and the virtual
        // call still reaches the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
    });
    user.start(10);
    // Each round uses a new preview, so the folder has to be remembered outside the preview
    // object.
    for (int i = 0; i < 2; ++i) {
        TCF_Preview7 preview(&owner);
        preview.setReport(TCF_Preview7::GenerationFactory(
            [&book] { return std::make_unique<report::Generation>(book.report); }));
        preview.B_PdfAClick();
    }
    QCOMPARE(startedIn.size(), 2);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("r1.pdf"))));
    // the second dialog opens where the first saved
    QCOMPARE(startedIn.at(1), QDir(dir.path()).absolutePath());
    QVERIFY(messages.texts().isEmpty());
}

QTEST_MAIN(tst_PreviewExport)
#include "tst_previewexport.moc"
