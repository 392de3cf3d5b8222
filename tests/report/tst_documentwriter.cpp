#include "report/documentwriter.h"
#include "report/memorypipeline.h"
#include "report/report.h"
#include "report/reporterror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace report;

namespace {

// Three chambers, one per page, in A4 landscape.
Document chamberPages(MemoryPipeline &rows)
{
    Report r(QStringLiteral("r08v8"));
    r.setPageSetup(PageSetup::a4Landscape());
    r.setPipeline(&rows);
    Band *header = r.addBand(Band::Type::PageHeader, 20);
    Element *title = header->addLabel(QStringLiteral("ppLabel11"), QRectF(179.92, 8.73, 104.51, 5.82),
                                      QStringLiteral("Mapeamento de Câmaras de Resfriamento"));
    title->font().sizePt = 14;
    title->font().bold = true;
    title->setAlignment(Qt::AlignRight | Qt::AlignTop);
    header->addShape(QStringLiteral("ppShape10"), QRectF(275.43, 10, 8.73, 6.62))
        ->setFill(QColor(192, 192, 192));
    Group *chamber = r.addGroup(QStringLiteral("CAMARA"));
    chamber->setNewPage(true);
    chamber->header()->setHeightMm(6);
    chamber->header()->addDBText(QStringLiteral("ppDBText20"), QRectF(15.61, 1.06, 88.11, 4), "CAMARA");
    r.addBand(Band::Type::PageFooter, 7.94)
        ->addSystemVariable(QStringLiteral("ppSystemVariable4"), QRectF(272, 0.79, 11.18, 4),
                            Element::SystemVariable::PageNofM);
    return r.generate();
}

MemoryPipeline chambers()
{
    return MemoryPipeline({"CAMARA"}, {{"Câmara 01"}, {"Câmara 02"}, {"Câmara 03"}});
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
    void shorterRenderLeavesNoStalePages();
};

void tst_DocumentWriter::pdfHoldsOnePagePerPageWithExtractableText()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    MemoryPipeline rows = chambers();
    const Document doc = chamberPages(rows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r08.pdf"));
    DocumentWriter::writePdf(doc, pdf);

    QProcess extract;
    extract.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished(30000));
    QCOMPARE(extract.exitCode(), 0);
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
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
        QVERIFY2(out.contains(QStringLiteral("842 x 595")), qPrintable(out)); // A4 landscape in points
    }
    const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    if (!pdffonts.isEmpty()) {
        QProcess fonts;
        fonts.start(pdffonts, {pdf});
        QVERIFY(fonts.waitForFinished(30000));
        const QString out = QString::fromUtf8(fonts.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("LiberationSans")), qPrintable(out));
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
    const QStringList files = DocumentWriter::writePng(doc, dir.filePath(QStringLiteral("r08.png")), 50);
    QCOMPARE(files.size(), 3);
    QImage first(files.first());
    QCOMPARE(first.size(), QSize(qRound(297 / 25.4 * 50), qRound(210 / 25.4 * 50)));
    // the silver box is painted where the layout put it
    const QPoint box(qRound((6.35 + 275.43 + 4) / 25.4 * 50), qRound((6.35 + 13) / 25.4 * 50));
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
    QCOMPARE(pages[1][QStringLiteral("number")].toInt(), 2);
    QJsonObject title;
    QJsonObject box;
    for (const QJsonValue item : pages[0][QStringLiteral("items")].toArray()) {
        if (item[QStringLiteral("element")] == QStringLiteral("ppLabel11"))
            title = item.toObject();
        if (item[QStringLiteral("element")] == QStringLiteral("ppShape10"))
            box = item.toObject();
    }
    QCOMPARE(title[QStringLiteral("kind")].toString(), QStringLiteral("text"));
    QCOMPARE(title[QStringLiteral("x")].toDouble(), 186.27); // 6.35 + 179.92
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
    QCOMPARE(box[QStringLiteral("fill")].toString(), QStringLiteral("#c0c0c0"));

    // texts with quotes, backslashes and several lines survive the dump
    Document odd;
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
    QCOMPARE(back[QStringLiteral("pages")][0][QStringLiteral("items")][0][QStringLiteral("text")].toString(),
             item.text());
}

void tst_DocumentWriter::unwritableFileIsAClearError()
{
    MemoryPipeline rows = chambers();
    const Document doc = chamberPages(rows);
    const QString path = QStringLiteral("/nonexistent-folder/r08.pdf");
    for (const auto &write : {std::function<void()>([&] { DocumentWriter::writePdf(doc, path); }),
                              std::function<void()>([&] { DocumentWriter::writeJson(doc, path); })}) {
        try {
            write();
            QFAIL("writing into a missing folder succeeded");
        } catch (const ReportError &e) {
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
    const QString target = dir.filePath(QStringLiteral("r08.") + kind);
    const QStringList existing = kind == QLatin1String("png")
                                     ? QStringList{dir.filePath(QStringLiteral("r08-1.png")),
                                                   dir.filePath(QStringLiteral("r08-2.png")),
                                                   dir.filePath(QStringLiteral("r08-3.png"))}
                                     : QStringList{target};
    for (const QString &name : existing) {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("yesterday's " + name.toUtf8());
    }

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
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

    QVERIFY2(!message.isEmpty(), "the write did not fail");
    for (const QString &name : existing) {
        QFile old(name);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), "yesterday's " + name.toUtf8());
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), existing.size());
}

// A render of fewer pages than the last one into the same name: the old extra pages go, other files
// of the folder stay.
void tst_DocumentWriter::shorterRenderLeavesNoStalePages()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("r08.png"));
    for (const char *other : {"r08-1.png.bak", "r08-x.png", "r08-07.png", "r081-1.png", "outro-4.png"}) {
        QFile f(dir.filePath(QString::fromLatin1(other)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    MemoryPipeline three = chambers();
    QCOMPARE(DocumentWriter::writePng(chamberPages(three), target, 20).size(), 3);
    MemoryPipeline two({"CAMARA"}, {{"Câmara 01"}, {"Câmara 02"}});
    QCOMPARE(DocumentWriter::writePng(chamberPages(two), target, 20).size(), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(left, QStringList({"outro-4.png", "r08-07.png", "r08-1.png", "r08-1.png.bak", "r08-2.png",
                                "r08-x.png", "r081-1.png"}));
    MemoryPipeline one({"CAMARA"}, {{"Câmara 01"}});
    QCOMPARE(DocumentWriter::writePng(chamberPages(one), target, 20), QStringList{target});
    left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(left, QStringList(
                       {"outro-4.png", "r08-07.png", "r08-1.png.bak", "r08-x.png", "r08.png", "r081-1.png"}));
}

QTEST_MAIN(tst_DocumentWriter)
#include "tst_documentwriter.moc"
