/*
 * Prints sample reports to PDF files and reads the files back to see what came out. The data rows
 * set a page range, copies and page order on a QPrinter, call report::printDocument and compare
 * the page numbers that pdftotext finds with an expected list. Further tests check the paper size
 * and text position, and the error message and missing output file when printing fails. The PDFs
 * share one temporary directory that lives as long as the test object.
 */
#include "report/reporterror.h"
#include "report/viewer/printdocument.h"
#include "sampledocument.h"

#include <QPageRanges>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_PrintDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsTheChosenPages_data();
    void printsTheChosenPages();
    void pagesKeepTheReportsPaper();
    void failuresSayWhatWentWrong_data();
    void failuresSayWhatWentWrong();

private:
    QString pdfPath(const QString &name) const { return m_dir.filePath(name); }
    // The sample page number printed on each page of the PDF, in order.
    QList<int> printedPages(const QString &pdf) const;

    QTemporaryDir m_dir;
};

void tst_PrintDocument::initTestCase()
{
    // Qt Test runs this function before the others, and a failure or skip here keeps all of them
    // from running.
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the printed pages back");
}

QList<int> tst_PrintDocument::printedPages(const QString &pdf) const
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    // A tool that does not start, does not finish in time or reports an error gives an empty list.
    // No data row expects an empty list, so the calling test fails.
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        return {};
    // Two pages arrive as "p1\fp2\f" and split into p1, p2 and an empty rest. If that rest stayed
    // in the list it would count as one more page.
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
    pages.removeLast(); // pdftotext ends every page with a form feed
    static const QRegularExpression pageLabel(QStringLiteral("Carcaças, página (\\d+)"));
    QList<int> numbers;
    // A page without the label captures an empty text, which toInt turns into 0, so it still takes
    // its place in the list and shows up in the comparison.
    for (const QString &text : pages)
        numbers.append(pageLabel.match(text).captured(1).toInt());
    return numbers;
}

void tst_PrintDocument::printsTheChosenPages_data()
{
    QTest::addColumn<QString>("range"); // "all", "current N" or a page range such as "1,4-5"
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastPageFirst");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all pages") << "all" << 1 << true << false << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("a range of pages") << "2-3" << 1 << true << false << QList<int>{2, 3};
    QTest::newRow("separate pages") << "1,4-5" << 1 << true << false << QList<int>{1, 4, 5};
    // The range is cut to the pages that exist: of 4 to 9, a report of five pages has 4 and 5.
    QTest::newRow("a range reaching past the end") << "4-9" << 1 << true << false << QList<int>{4, 5};
    QTest::newRow("the page on screen") << "current 4" << 1 << true << false << QList<int>{4};
    // Collated copies repeat the whole set and uncollated ones repeat each page before the next.
    // The copies must be real pages in the PDF, because the lists are read back from the file.
    QTest::newRow("two collated copies") << "2-3" << 2 << true << false << QList<int>{2, 3, 2, 3};
    QTest::newRow("two uncollated copies") << "2-3" << 2 << false << false << QList<int>{2, 2, 3, 3};
    QTest::newRow("last page first") << "all" << 1 << true << true << QList<int>{5, 4, 3, 2, 1};
}

void tst_PrintDocument::printsTheChosenPages()
{
    QFETCH(QString, range);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastPageFirst);
    QFETCH(QList<int>, printed);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Naming the file after the data row gives each row an output of its own.
    printer.setOutputFileName(pdfPath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag())));
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    printer.setPageOrder(lastPageFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    // Stays 0, meaning no page on screen, unless the row asks for the current page. section(' ',
    // 1) takes the text after the first blank, so "current 4" gives 4.
    int currentPage = 0;
    if (range.startsWith("current")) {
        printer.setPrintRange(QPrinter::CurrentPage);
        currentPage = range.section(' ', 1).toInt();
    } else if (range != "all") {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(QPageRanges::fromString(range));
    }

    report::printDocument(testing::sampleDocument(5), printer, currentPage);

    QCOMPARE(printedPages(printer.outputFileName()), printed);
}

void tst_PrintDocument::pagesKeepTheReportsPaper()
{
    // A printer left on portrait paper with margins still gets the landscape page from the corner.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath("paper.pdf"));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    printer.setFullPage(false);

    report::printDocument(testing::sampleDocument(1), printer);

    QFile file(printer.outputFileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The box is given in points of 1/72 inch. A4 landscape is about 842 by 595 points, and 842 /
    // 72 * 25.4 = 297.04 rounds to 297 mm.
    const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"));
    const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(file.readAll()));
    QVERIFY(box.hasMatch());
    QCOMPARE(qRound(box.captured(1).toDouble() / 72 * 25.4), 297);
    QCOMPARE(qRound(box.captured(2).toDouble() / 72 * 25.4), 210);

    // The page's text sits where it was laid out (20 mm from the paper's left edge), not 20 mm further in.
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-bbox", printer.outputFileName(), "-"});
    QVERIFY(pdftotext.waitForFinished());
    const QRegularExpression firstWord(QStringLiteral("<word xMin=\"([\\d.]+)\""));
    const QRegularExpressionMatch word =
        firstWord.match(QString::fromUtf8(pdftotext.readAllStandardOutput()));
    QVERIFY(word.hasMatch());
    // xMin is in points too, so 20 mm is about 56.7. A page pushed in by the printer's own 20 mm
    // margin would start near 40 mm, far outside the tolerance of 1.5 mm.
    QVERIFY2(qAbs(word.captured(1).toDouble() / 72 * 25.4 - 20) < 1.5, qPrintable(word.captured(1)));
}

void tst_PrintDocument::failuresSayWhatWentWrong_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("a report without pages") << 0 << "all"
                                            << "empty.pdf"
                                            << "O relatório não tem páginas para imprimir.";
    // Here cutting the range to the existing pages leaves nothing, which must be reported as an
    // error and not end in an empty print.
    QTest::newRow("a range wholly past the report's end")
        << 5 << "7-9"
        << "range.pdf"
        << "Nenhuma página do relatório está no intervalo escolhido.";
    QTest::newRow("the page on screen when none is shown")
        << 5 << "current 0"
        << "current.pdf"
        << "Nenhuma página do relatório está no intervalo escolhido.";
    // The %1 stands for the full output path, which is known only at run time because it lies in
    // the temporary directory.
    QTest::newRow("a file in a folder that does not exist") << 5 << "all"
                                                            << "no such folder/out.pdf"
                                                            << "Não foi possível imprimir em \"%1\".";
}

void tst_PrintDocument::failuresSayWhatWentWrong()
{
    QFETCH(int, pages);
    QFETCH(QString, range);
    QFETCH(QString, file);
    QFETCH(QString, message);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath(file));
    int currentPage = 0;
    if (range.startsWith("current")) {
        printer.setPrintRange(QPrinter::CurrentPage);
        currentPage = range.section(' ', 1).toInt();
    } else if (range != "all") {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(QPageRanges::fromString(range));
    }

    try {
        report::printDocument(testing::sampleDocument(pages), printer, currentPage);
        // Reached only when nothing was thrown; QFAIL records the failure and leaves the function.
        QFAIL("printing should have failed");
    } catch (const report::ReportError &error) {
        // arg is applied only where there is a placeholder, since Qt prints a warning when arg
        // finds none to replace.
        const QString expected = message.contains("%1") ? message.arg(printer.outputFileName()) : message;
        QCOMPARE(error.message(), expected);
    }
    // Nothing half-written is left behind.
    QVERIFY(!QFile::exists(printer.outputFileName()));
}

QTEST_MAIN(tst_PrintDocument)
#include "tst_printdocument.moc"
