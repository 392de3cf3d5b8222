/*
 * Renders a small chamber report and checks what DocumentWriter makes of it as PDF, PDF/A, a
 * folder of PNG pages and a JSON dump. Most slots build their pages with chambers() and
 * chamberPages(), write into a temporary directory of their own and read the result back through
 * poppler's tools, Qt's readers or directory listings. Where a write has to fail, the ReportError
 * text is caught in a string that starts empty, so a write that wrongly succeeds is noticed as
 * well. The byte comparison starts a separate program for each file, because the hash seed is
 * fixed for the life of a process.
 */
#include "report/documentwriter.h"
#include "report/memorypipeline.h"
#include "report/pdfmetadata.h"
#include "report/report.h"
#include "report/reporterror.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace report;

namespace {

// Three chambers, one per page, in A4 landscape.
Document chamberPages(MemoryPipeline &rows)
{
    Report r(QStringLiteral("r08v8"));
    r.setPageSetup(PageSetup::a4Landscape());
    // The report gets a pointer to the caller's rows, which therefore must live until generate()
    // has returned.
    r.setPipeline(&rows);
    Band *header = r.addBand(Band::Type::PageHeader, 20);
    // Positions are millimetres within the band; the page margin of 6.35 mm is added later, as the
    // JSON check shows.
    Element *title = header->addLabel(QStringLiteral("ppLabel11"), QRectF(179.92, 8.73, 104.51, 5.82),
                                      QStringLiteral("Mapeamento de Câmaras de Resfriamento"));
    title->font().sizePt = 14;
    title->font().bold = true;
    title->setAlignment(Qt::AlignRight | Qt::AlignTop);
    header->addShape(QStringLiteral("ppShape10"), QRectF(275.43, 10, 8.73, 6.62))
        ->setFill(QColor(192, 192, 192));
    Group *chamber = r.addGroup(QStringLiteral("CAMARA"));
    // Each new CAMARA value starts a page, so the number of rows in the pipeline sets the number
    // of pages.
    chamber->setNewPage(true);
    chamber->header()->setHeightMm(6);
    chamber->header()->addDBText(QStringLiteral("ppDBText20"), QRectF(15.61, 1.06, 88.11, 4), "CAMARA");
    // Prints "Página 1 de 3", so the total has to be known on the first page already.
    r.addBand(Band::Type::PageFooter, 7.94)
        ->addSystemVariable(QStringLiteral("ppSystemVariable4"), QRectF(272, 0.79, 11.18, 4),
                            Element::SystemVariable::PageNofM);
    return r.generate();
}

MemoryPipeline chambers()
{
    return MemoryPipeline({"CAMARA"}, {{"Câmara 01"}, {"Câmara 02"}, {"Câmara 03"}});
}

// The date and time of writing, digit for digit turned into zeros: the info dictionary's creation date
// and the XMP packet's dates. The length stays, and with it every offset of the file.
QByteArray withoutWritingTime(QByteArray pdf)
{
    // The first alternative finds the PDF form, D: followed by digits and zone, the second the ISO
    // form with T between date and time.
    static const QRegularExpression stamps(QStringLiteral(
        "/CreationDate \\(D:[0-9Z+'-]+\\)|\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[0-9.Z+:-]*"));
    // Latin-1 makes one character of each byte, so positions in the text are also positions in the
    // array. Decoding as UTF-8 would shift them after the first binary byte.
    const QString latin = QString::fromLatin1(pdf);
    QRegularExpressionMatchIterator it = stamps.globalMatch(latin);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i) {
            // Only digits are replaced: 2026-03-02T14:05:09 becomes 0000-00-00T00:00:00. Signs and
            // separators stay, so a difference in the form of the date still shows.
            if (pdf.at(i) >= '0' && pdf.at(i) <= '9')
                pdf[i] = '0';
        }
    }
    return pdf;
}

} // namespace

class tst_DocumentWriter : public QObject
{
    Q_OBJECT

private slots:
    void pdfHoldsOnePagePerPageWithExtractableText();
    void pngOnePerPage();
    void jsonDumpHasThePageShape();
    void unwritableFileIsAClearError();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void newSetReplacesTheOldWhole();
    void pagesNeverReplaceWhatIsNotTheirs_data();
    void pagesNeverReplaceWhatIsNotTheirs();
    void leftoversOfAKilledRenderAreRemoved();
    void fileOutputRefusesLinksAndSpecialFiles_data();
    void fileOutputRefusesLinksAndSpecialFiles();
    void sameBytesWhateverTheHashSeed_data();
    void sameBytesWhateverTheHashSeed();
    void pdfaInfoAndXmpSayTheSameInstant();
};

void tst_DocumentWriter::pdfHoldsOnePagePerPageWithExtractableText()
{
    // Without pdftotext the whole slot is skipped; pdfinfo and pdffonts further down only drop
    // their own part.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    MemoryPipeline rows = chambers();
    const Document doc = chamberPages(rows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r08.pdf"));
    DocumentWriter::writePdf(doc, pdf);

    QProcess extract;
    // The lone dash sends the text to standard output.
    extract.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished(30000));
    QCOMPARE(extract.exitCode(), 0);
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    // pdftotext ends every page with a form feed, so three pages split into four pieces, the last
    // one empty.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    QCOMPARE(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(pages[i].contains(QStringLiteral("Mapeamento de Câmaras de Resfriamento")),
                 qPrintable(pages[i]));
        QVERIFY(pages[i].contains(QStringLiteral("Câmara 0%1").arg(i + 1)));
        QVERIFY(pages[i].contains(QStringLiteral("Página %1 de 3").arg(i + 1)));
    }

    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        QProcess info;
        info.start(pdfinfo, {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // 297 mm are 841.9 points and 210 mm are 595.3, which pdfinfo rounds to these.
        QVERIFY2(out.contains(QStringLiteral("842 x 595")), qPrintable(out)); // A4 landscape in points
    }
    const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    if (!pdffonts.isEmpty()) {
        QProcess fonts;
        fonts.start(pdffonts, {pdf});
        QVERIFY(fonts.waitForFinished(30000));
        const QString out = QString::fromUtf8(fonts.readAllStandardOutput());
        // The report asks for Arial; the check expects the file to carry Liberation Sans in its
        // place, so that font must be installed where the test runs.
        QVERIFY2(out.contains(QStringLiteral("LiberationSans")), qPrintable(out));
        // The first two lines of pdffonts are the column titles and the rule beneath them.
        for (const QString &line : out.split(QLatin1Char('\n')).mid(2)) {
            if (!line.trimmed().isEmpty())
                QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line)); // embedded
        }
    }
}

void tst_DocumentWriter::pngOnePerPage()
{
    MemoryPipeline rows = chambers();
    const Document doc = chamberPages(rows);
    QTemporaryDir dir;
    // The name given is not itself written: r08.png stands for a folder r08 holding r08-1.png and
    // so on. The last argument is the resolution, 50 dots per inch.
    const QStringList files = DocumentWriter::writePng(doc, dir.filePath(QStringLiteral("r08.png")), 50);
    QCOMPARE(files, QStringList({dir.filePath("r08/r08-1.png"), dir.filePath("r08/r08-2.png"),
                                 dir.filePath("r08/r08-3.png")}));
    QImage first(files.first());
    // 297 / 25.4 * 50 is 584.6 and 210 / 25.4 * 50 is 413.4, so the page measures 585 by 413
    // pixels.
    QCOMPARE(first.size(), QSize(qRound(297 / 25.4 * 50), qRound(210 / 25.4 * 50)));
    // the silver box is painted where the layout put it
    const QPoint box(qRound((6.35 + 275.43 + 4) / 25.4 * 50), qRound((6.35 + 13) / 25.4 * 50));
    // The pixel is (563, 38), 4 mm right of the box's left edge and 3 mm below its top, far enough
    // inside that smoothed edges cannot change the colour.
    QCOMPARE(first.pixelColor(box), QColor(192, 192, 192));
}

void tst_DocumentWriter::jsonDumpHasThePageShape()
{
    MemoryPipeline rows = chambers();
    const Document doc = chamberPages(rows);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(DocumentWriter::toJson(doc), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json[QStringLiteral("report")].toString(), QStringLiteral("r08v8"));
    const QJsonArray pages = json[QStringLiteral("pages")].toArray();
    QCOMPARE(pages.size(), 3);
    // Page numbers in the dump start at 1, array positions at 0.
    QCOMPARE(pages[1][QStringLiteral("number")].toInt(), 2);
    QJsonObject title;
    QJsonObject box;
    // Items are found by element name, so the order within the page is free. An element that is
    // absent leaves its object empty and fails at the check of its kind.
    for (const QJsonValue item : pages[0][QStringLiteral("items")].toArray()) {
        if (item[QStringLiteral("element")] == QStringLiteral("ppLabel11"))
            title = item.toObject();
        if (item[QStringLiteral("element")] == QStringLiteral("ppShape10"))
            box = item.toObject();
    }
    QCOMPARE(title[QStringLiteral("kind")].toString(), QStringLiteral("text"));
    QCOMPARE(title[QStringLiteral("x")].toDouble(), 186.27); // 6.35 + 179.92
    // 6.35 margin plus 8.73 within the band, which is the first on the page.
    QCOMPARE(title[QStringLiteral("y")].toDouble(), 15.08);
    QCOMPARE(title[QStringLiteral("w")].toDouble(), 104.51);
    QCOMPARE(title[QStringLiteral("text")].toString(),
             QStringLiteral("Mapeamento de Câmaras de Resfriamento"));
    const QJsonObject font = title[QStringLiteral("font")].toObject();
    QCOMPARE(font[QStringLiteral("family")].toString(), QStringLiteral("Arial"));
    QCOMPARE(font[QStringLiteral("size")].toDouble(), 14.0);
    QCOMPARE(font[QStringLiteral("bold")].toBool(), true);
    QCOMPARE(font[QStringLiteral("italic")].toBool(), false);
    QCOMPARE(title[QStringLiteral("color")].toString(), QStringLiteral("#000000"));
    QVERIFY(title[QStringLiteral("fill")].isNull());
    QCOMPARE(box[QStringLiteral("kind")].toString(), QStringLiteral("rect"));
    // 192 is c0 in hexadecimal.
    QCOMPARE(box[QStringLiteral("fill")].toString(), QStringLiteral("#c0c0c0"));

    // texts with quotes, backslashes and several lines survive the dump
    Document odd;
    // Built by hand, without a Report, to hold characters that JSON has to escape.
    odd.name = QStringLiteral("r10v11");
    Page page;
    DrawItem item;
    item.element = QStringLiteral("ppDBText24");
    item.lines =
        QStringList{QStringLiteral("Conforme \"UE\" \\ EUA"), QStringLiteral("Motivo Desclassificaçâo")};
    page.items.append(item);
    odd.pages.append(page);
    const QJsonDocument back = QJsonDocument::fromJson(DocumentWriter::toJson(odd), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The dump has one text per item, so the two lines must come back joined just as text() joins
    // them.
    QCOMPARE(back[QStringLiteral("pages")][0][QStringLiteral("items")][0][QStringLiteral("text")].toString(),
             item.text());
}

void tst_DocumentWriter::unwritableFileIsAClearError()
{
    MemoryPipeline rows = chambers();
    const Document doc = chamberPages(rows);
    // The parent folder does not exist, so the failure comes before a byte is written.
    const QString path = QStringLiteral("/nonexistent-folder/r08.pdf");
    // Both writers are wrapped as functions without arguments, so the same check runs on each.
    for (const auto &write : {std::function<void()>([&] { DocumentWriter::writePdf(doc, path); }),
                              std::function<void()>([&] { DocumentWriter::writeJson(doc, path); })}) {
        try {
            write();
            QFAIL("writing into a missing folder succeeded");
        } catch (const ReportError &e) {
            // The path in the message tells the user which file could not be written.
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
    }
}

void tst_DocumentWriter::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("PDF") << "pdf";
    QTest::newRow("PNG pages") << "png";
    QTest::newRow("page dump") << "json";
}

// The write fails part way (the process may not grow a file beyond 1 KB, as on a full disk): every
// file that was there keeps its bytes, and no temporary file is left behind.
void tst_DocumentWriter::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, kind);
    MemoryPipeline rows = chambers();
    const Document doc = chamberPages(rows);
    QTemporaryDir dir;
    // For PNG this name only leads to the folder r08, so the old files are two pages inside it;
    // otherwise the target itself is the old file.
    const QString target = dir.filePath(QStringLiteral("r08.") + kind);
    const QStringList existing = kind == QLatin1String("png")
                                     ? QStringList{dir.filePath(QStringLiteral("r08/r08-1.png")),
                                                   dir.filePath(QStringLiteral("r08/r08-2.png"))}
                                     : QStringList{target};
    if (kind == QLatin1String("png"))
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("r08")));
    for (const QString &name : existing) {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Each file holds its own name, so contents that changed places would be noticed as well.
        old.write("yesterday's " + name.toUtf8());
    }

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write call fail with an error that the writer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit goes down. The hard limit stays, so an ordinary process may raise the
    // soft one again afterwards.
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process. No check that could return early stands between here
    // and the restoring calls, or the later slots would run under the limit.
    QString message;
    try {
        if (kind == QLatin1String("pdf"))
            DocumentWriter::writePdf(doc, target);
        else if (kind == QLatin1String("png"))
            DocumentWriter::writePng(doc, target, 50);
        else
            DocumentWriter::writeJson(doc, target);
    } catch (const ReportError &e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // An empty message means that nothing was thrown, and the comparisons below would then prove
    // nothing about a failed write.
    QVERIFY2(!message.isEmpty(), "the write did not fail");
    for (const QString &name : existing) {
        QFile old(name);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), "yesterday's " + name.toUtf8());
    }
    const bool png = kind == QLatin1String("png");
    // Hidden entries are listed too, because a temporary file may well have a name starting with a
    // dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{png ? QStringLiteral("r08") : QFileInfo(target).fileName()});
    if (png)
        QCOMPARE(QDir(dir.filePath(QStringLiteral("r08")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"r08-1.png", "r08-2.png"}));
}

// Each render replaces the whole set of the one before, whatever its length; files beside the
// folder, loose pages of older versions among them, stay.
void tst_DocumentWriter::newSetReplacesTheOldWhole()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("r08.png"));
    // Names close to those of the pages, and even the target name itself, all beside the folder
    // and not in it.
    const QStringList others = {"outro-4.png", "r08-1.png", "r08-1.png.bak", "r08.png"};
    for (const QString &other : others) {
        QFile f(dir.filePath(other));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString folder = dir.filePath(QStringLiteral("r08"));
    MemoryPipeline three = chambers();
    // The sets shrink from three pages to two to one. Pages merely written over the old ones would
    // leave r08-3.png and then r08-2.png behind.
    QCOMPARE(DocumentWriter::writePng(chamberPages(three), target, 20).size(), 3);
    MemoryPipeline two({"CAMARA"}, {{"Câmara 01"}, {"Câmara 02"}});
    QCOMPARE(DocumentWriter::writePng(chamberPages(two), target, 20).size(), 2);
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"r08-1.png", "r08-2.png"}));
    MemoryPipeline one({"CAMARA"}, {{"Câmara 01"}});
    QCOMPARE(DocumentWriter::writePng(chamberPages(one), target, 20), QStringList{folder + "/r08-1.png"});
    // This last listing takes in hidden entries and folders, so working files left inside the set
    // would show.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"r08-1.png"});
    QStringList expected = others + QStringList{"r08"};
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // QDir's order by name need not be that of QStringList::sort(), so both lists are sorted the
    // same way before they are compared.
    expected.sort();
    left.sort();
    QCOMPARE(left, expected);
}

// What stands where the pages go and is not a set of pages: the render refuses it and leaves it,
// and whatever a link points to, as it was.
void tst_DocumentWriter::pagesNeverReplaceWhatIsNotTheirs_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("a page that is a link to another file") << "page-link";
    QTest::newRow("a folder that is a link to another folder") << "folder-link";
    QTest::newRow("a folder holding other files") << "foreign-file";
    QTest::newRow("a file where the folder goes") << "file";
}

void tst_DocumentWriter::pagesNeverReplaceWhatIsNotTheirs()
{
    QFETCH(QString, setup);
    QTemporaryDir dir;
    // Stands for a valuable file: it is linked to, or copied to where the pages go, and must hold
    // the same bytes at the end.
    const QString victim = dir.filePath(QStringLiteral("plant.db"));
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("the plant database");
    v.close();
    const QString folder = dir.filePath(QStringLiteral("r08"));
    // Made in every case, although only the folder link uses it, so that the final check on it
    // applies to all rows.
    QDir(dir.path()).mkdir(QStringLiteral("elsewhere"));
    if (setup == QLatin1String("folder-link")) {
        // QFile::link() takes the existing target first and the name of the new link second.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), folder));
    } else if (setup == QLatin1String("file")) {
        QFile::copy(victim, folder);
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("r08")));
        // The link bears the name of a page, so a look at names alone would take this folder for
        // an old set.
        if (setup == QLatin1String("page-link"))
            QVERIFY(QFile::link(victim, folder + QStringLiteral("/r08-1.png")));
        else
            QFile::copy(victim, folder + QStringLiteral("/notas.txt"));
    }
    // Taken after the setup, so the render may neither add an entry to the directory nor remove
    // one.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    MemoryPipeline rows = chambers();
    QString message;
    try {
        DocumentWriter::writePng(chamberPages(rows), dir.filePath(QStringLiteral("r08.png")), 20);
    } catch (const ReportError &e) {
        message = e.message();
    }
    // Fails as well when nothing was thrown, since an empty message cannot contain the folder's
    // path.
    QVERIFY2(message.contains(folder), qPrintable(message));
    QFile after(victim);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("the plant database"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // Pages written through the folder link would have landed here.
    QVERIFY(QDir(dir.filePath(QStringLiteral("elsewhere"))).isEmpty());
}

// A render killed half way leaves its new folder, or the old set on its way out; the next render
// removes them. A folder of that name holding something else stays.
void tst_DocumentWriter::leftoversOfAKilledRenderAreRemoved()
{
    QTemporaryDir dir;
    QDir top(dir.path());
    // The names follow one pattern, r08, eight hexadecimal digits and tmp, so only the contents
    // tell the three folders apart.
    for (const char *name : {"r08.0a1b2c3d.tmp", "r08.99887766.tmp", "r08.12345678.tmp"})
        QVERIFY(top.mkdir(QString::fromLatin1(name)));
    // The first folder gets pages, the second stays empty and the third gets a file that is no
    // page.
    for (const char *page :
         {"r08.0a1b2c3d.tmp/r08-1.png", "r08.0a1b2c3d.tmp/r08-2.png", "r08.12345678.tmp/notas.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(page)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    MemoryPipeline rows = chambers();
    DocumentWriter::writePng(chamberPages(rows), dir.filePath(QStringLiteral("r08.png")), 20);
    // The folder with pages and the empty one are gone, the one with notas.txt is left, and the
    // new set stands under its final name.
    QCOMPARE(top.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"r08", "r08.12345678.tmp"}));
}

// PDF and the page dump: a link is not written through, a FIFO or a device is not swapped for a file.
void tst_DocumentWriter::fileOutputRefusesLinksAndSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::newRow("PDF over a link") << "pdf"
                                     << "link";
    QTest::newRow("page dump over a link") << "json"
                                           << "link";
    QTest::newRow("PDF into a FIFO") << "pdf"
                                     << "fifo";
    QTest::newRow("page dump into a FIFO") << "json"
                                           << "fifo";
}

void tst_DocumentWriter::fileOutputRefusesLinksAndSpecialFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("plant.db"));
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("the plant database");
    v.close();
    const QString out = dir.filePath(QStringLiteral("r08.") + kind);
    // A plain open of a FIFO for writing waits until somebody reads from it. The writer has to
    // look at the kind of file first, or this slot would hang instead of failing.
    if (target == QLatin1String("link"))
        QVERIFY(QFile::link(victim, out));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);

    MemoryPipeline rows = chambers();
    const Document doc = chamberPages(rows);
    QString message;
    try {
        if (kind == QLatin1String("pdf"))
            DocumentWriter::writePdf(doc, out);
        else
            DocumentWriter::writeJson(doc, out);
    } catch (const ReportError &e) {
        message = e.message();
    }
    // Both the refusal itself and the naming of the refused path are checked here.
    QVERIFY2(message.contains(out), qPrintable(message));
    QFile after(victim);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("the plant database"));
    const QFileInfo info(out);
    // The entry must still be what it was. isSymLink() looks at the link and not its target, while
    // isFile() is false for a FIFO, so a regular file put in its place would be caught.
    QVERIFY(target == QLatin1String("link") ? info.isSymLink() : !info.isFile() && info.exists());
}

void tst_DocumentWriter::sameBytesWhateverTheHashSeed_data()
{
    // The word goes to the child program as its second argument: "pdfa" selects PDF/A there and
    // any other word the plain PDF.
    QTest::addColumn<QString>("kind");
    QTest::newRow("PDF") << "pdf";
    QTest::newRow("PDF/A") << "pdfa";
}

// The same pages give the same file, byte for byte but for the time of writing, in any process: each file
// here comes from a process of its own with its own hash seed (the seed decided the order of the fonts,
// and PDF/A's document identifier was drawn at random).
void tst_DocumentWriter::sameBytesWhateverTheHashSeed()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray first;
    // Qt takes QT_HASH_SEED=0 (a fixed seed) and draws a random seed otherwise: one file with the fixed
    // seed, then files with random ones
    for (int run = 0; run < 10; ++run) {
        const QString file = dir.filePath(QStringLiteral("r08-%1.pdf").arg(run));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child creates a QGuiApplication, which needs a platform plugin; this one works
        // without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (run == 0)
            env.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0"));
        else
            env.remove(QStringLiteral("QT_HASH_SEED"));
        child.setProcessEnvironment(env);
        // The path of the child program comes from the build as a string macro.
        child.start(QStringLiteral(ORVEN_PDF_WRITER_CHILD), {file, kind});
        QVERIFY(child.waitForFinished(60000));
        // The child returns 1 and prints the message when writing fails, so its error output
        // serves as the failure text.
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = withoutWritingTime(written.readAll());
        // Also makes sure that the bytes are not empty. The test for an empty first below relies
        // on this to recognise the first run.
        QVERIFY(bytes.startsWith("%PDF-"));
        if (first.isEmpty())
            first = bytes;
        else
            QVERIFY2(bytes == first, qPrintable(QStringLiteral("file %1 differs from the first").arg(run)));
    }
}

void tst_DocumentWriter::pdfaInfoAndXmpSayTheSameInstant()
{
    MemoryPipeline rows = chambers();
    const Document doc = chamberPages(rows);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PdfMetadata metadata;
    metadata.title = QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento (r08v8)");
    // Groups 1 to 6 are year to second; group 7 is the zone, either Z or a form such as -03'00',
    // and may be missing.
    static const QRegularExpression infoDate(
        QStringLiteral(R"(/CreationDate \(D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)(Z|[+-]\d\d'\d\d'?)?\))"));
    // The search runs over the raw bytes of the file, so it counts on the XMP packet being stored
    // uncompressed.
    static const QRegularExpression xmpDates(
        QStringLiteral("<xmp:(CreateDate|ModifyDate|MetadataDate)>([^<]+)<"));
    // Fifty files; every fifth begun a little earlier before a change of second than the last (0 to
    // 4.5 ms): however short the moment between the two stamps, some file straddles the change.
    for (int i = 0; i < 50; ++i) {
        // The integer division comes first: files 0 to 4 get 0, files 5 to 9 get 500 and files 45
        // to 49 get 4500 microseconds.
        const qint64 offsetUs = i / 5 * 500;
        // i does not change in here, so for every fifth file this loops until the break, and for
        // the others it does not run at all.
        for (; i % 5 == 0;) {
            const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count() %
                              1000000;
            // Microseconds left until the chosen moment. At 990000 with an offset of 1500 it is
            // 8500. At 999000 the moment has passed; the added million keeps the value positive,
            // and 999500 leads to the next second.
            const qint64 wait = (1000000 - offsetUs - us + 1000000) % 1000000;
            // Half a millisecond is also the step between the offsets, so each group starts within
            // a window of its own.
            if (wait < 500)
                break;
            // Waking 2 ms early leaves room for a late wake-up; the rest is spent reading the
            // clock again and again.
            if (wait > 3000) // sleeps until close, then spins: a sleep may overrun the moment
                QThread::usleep(wait - 2000);
        }
        const QString file = dir.filePath(QStringLiteral("a%1.pdf").arg(i));
        DocumentWriter::writePdfA(doc, file, metadata);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString pdf = QString::fromLatin1(f.readAll());
        const QRegularExpressionMatch info = infoDate.match(pdf);
        QVERIFY2(info.hasMatch(), "no creation date in the information dictionary");
        // The zone is rewritten in the XMP form: from -03'00' the first three characters and the
        // two after the quote give -03:00. Z and a missing zone both become +00:00, and the XMP
        // dates have to use that spelling too.
        QString zone = info.captured(7);
        zone = zone.isEmpty() || zone == QLatin1String("Z")
                   ? QStringLiteral("+00:00")
                   : zone.left(3) + QLatin1Char(':') + zone.mid(4, 2);
        const QString expected = QStringLiteral("%1-%2-%3T%4:%5:%6")
                                     .arg(info.captured(1), info.captured(2), info.captured(3),
                                          info.captured(4), info.captured(5), info.captured(6)) +
                                 zone;
        int dates = 0;
        // The loop's own step counts the matches, so dates holds their number once all have been
        // compared.
        for (auto it = xmpDates.globalMatch(pdf); it.hasNext(); ++dates) {
            const QRegularExpressionMatch xmp = it.next();
            QVERIFY2(xmp.captured(2) == expected,
                     qPrintable(QStringLiteral("file %1: %2 %3, information dictionary %4")
                                    .arg(i)
                                    .arg(xmp.captured(1), xmp.captured(2), expected)));
        }
        // Without this count a file with no XMP dates would pass, as the loop would have compared
        // nothing.
        QCOMPARE(dates, 3);
    }
}

// Fonts and page images need a QGuiApplication, so the variant without a GUI would not do here.
QTEST_MAIN(tst_DocumentWriter)
#include "tst_documentwriter.moc"
