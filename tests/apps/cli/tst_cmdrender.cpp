/*
 * Checks that `render --line` selects the line's company along with the line. A test run builds a
 * plant with two companies that differ in half-carcass setting, issue date and logo, renders one
 * company's line to a JSON page dump in a separate process, and reads the printed texts back by
 * element name. The environment variable set in initTestCase() must be in place first, because the
 * child process inherits it.
 */
#include "library/rolepasswordsetting.h"
#include "plantdb/fixturebuilder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using plantdb::FixtureBuilder;

namespace {

// Used for the lots of both companies and for --date, so the date alone can't tell the two apart.
const QDate Dia(2026, 3, 2);

// Encodes a 40 by 15 image in one colour as BMP bytes in memory, so the logos need no image files
// beside the test.
QByteArray bitmap(Qt::GlobalColor colour)
{
    QImage image(40, 15, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Texts of every item of `element` in a page dump.
QStringList texts(const QString &jsonFile, const QString &element)
{
    // An unreadable file gives an empty list, as does a dump without the element.
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    for (const QJsonValue &page : QJsonDocument::fromJson(f.readAll())["pages"].toArray()) {
        for (const QJsonValue &item : page["items"].toArray()) {
            // An item without a text still adds an empty string, so the size of the result counts
            // items; the test uses this for the logo.
            if (item["element"].toString() == element)
                found.append(item["text"].toString());
        }
    }
    return found;
}

} // namespace

// orven-reports render as a user of the window would run it.
class tst_CmdRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lineOptionActsAsPickingTheLine_data();
    void lineOptionActsAsPickingTheLine();
};

void tst_CmdRender::initTestCase()
{
    // Set on the test process itself, since the QProcess below is started without an environment
    // of its own.
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
}

void tst_CmdRender::lineOptionActsAsPickingTheLine_data()
{
    QTest::addColumn<int>("company");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("issueDate");
    QTest::newRow("line of the half-carcass company that prints the issue date")
        << 12 << "Total de Meias Carcaças na Câmara:" << true;
    QTest::newRow("line of the whole-carcass company") << 13 << "Total de Carcaças na Câmara:" << false;
}

void tst_CmdRender::lineOptionActsAsPickingTheLine()
{
    QFETCH(int, company);
    QFETCH(QString, caption);
    QFETCH(bool, issueDate);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("plant.db"));
    QVariant lineId;
    {
        // The inner block destroys the builder before the render starts, so the child process
        // doesn't meet a database that the test still works on.
        FixtureBuilder fb(db);
        auto ue = fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"));
        auto normal = fb.typification(QStringLiteral("N"), QStringLiteral("Normal"));
        // Both companies are built in every row, so the report has a wrong company to pick if
        // --line were ignored.
        for (int code : {12, 13}) {
            auto co = fb.company(code)
                          .halfCarcass(code == 12)
                          .issueDate(code == 12)
                          .logo(bitmap(code == 12 ? Qt::darkGreen : Qt::darkBlue));
            auto line = fb.line(co, QStringLiteral("Abate %1").arg(code));
            auto lot = fb.lot(fb.order(line), 1, Dia).destination(ue);
            fb.carcass(lot, 1).typification(normal).typificationB(normal).chamber(
                fb.chamber(co, code, QStringLiteral("Câmara %1").arg(code)));
            // Keeps the id of the row's company: for 13 that is the line "Abate 13".
            if (code == company)
                lineId = line.id();
        }
    }

    const QString out = dir.filePath(QStringLiteral("r08.json"));
    QProcess render;
    render.start(QStringLiteral(ORVEN_REPORTS_EXE),
                 {QStringLiteral("render"), QStringLiteral("--db"), db, QStringLiteral("--report"),
                  QStringLiteral("r08v8"), QStringLiteral("--line"), lineId.toString(),
                  QStringLiteral("--date"), Dia.toString(QStringLiteral("dd/MM/yyyy")),
                  QStringLiteral("--out"), out});
    QVERIFY(render.waitForFinished(120000));
    QVERIFY2(render.exitCode() == 0, render.readAllStandardError().constData());

    // arg() replaces both %1 marks, giving "12 - Câmara 12" for company 12. The list has exactly
    // one entry, so a chamber of the other company would fail the test.
    QCOMPARE(texts(out, QStringLiteral("ppDBText20")),
             QStringList{QStringLiteral("%1 - Câmara %1").arg(company)});
    QCOMPARE(texts(out, QStringLiteral("ppLabel18")), QStringList{caption});
    // This element serves as the page count for the two checks below. An empty dump can't slip
    // through with 0 pages, because the two comparisons above already need a text each.
    const int pages = texts(out, QStringLiteral("ppSystemVariable4")).size();
    QCOMPARE(texts(out, QStringLiteral("ppLabel40")).size(), issueDate ? pages : 0);
    // the session works for the line's company: its logo heads every page
    QCOMPARE(texts(out, QStringLiteral("ppImage2")).size(), pages);
}

QTEST_GUILESS_MAIN(tst_CmdRender)

#include "tst_cmdrender.moc"
