/*
 * Tests the R10 pH report end to end: a test builds a small plant database with FixtureBuilder,
 * drives a real report window over it, and checks where the output puts its texts. The JSON output
 * is read back as positioned items, which lets the tests compare columns, rows and pages in
 * millimetres; one test inspects the generated document in memory and another reads a PDF as text.
 * A connection through Library must exist before a window is run. After each test the connection
 * is closed before the database and its directory go away.
 */
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/fixturebuilder.h"
#include "report/document.h"
#include "report/textmeasurer.h"
#include "reports/r10/R10PageLayoutV6.h"
#include "reports/r10/U_RMapaRegistroPHV11.h"
#include "reports/r10/U_RMapaRegistroPHV6.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

// The fixtures' lots and openings and the panel's slaughter date all use this one day, so the
// report's filter finds the readings.
const QDate Dia(2026, 3, 2);

// One half-carcass opening of chamber 3 with `carcasses` carcasses read on `sides` sides (A, then B);
// each side still conforms to every destination of the plant.
struct Plant
{
    // whole: every carcass has a whole 15-digit SISBOV number, and the first one a dozen reasons
    Plant(const QString &path, int carcasses, int sides, bool whole = false)
        : fb(path), co(fb.company(12).halfCarcass(true)), line(fb.line(co, QStringLiteral("Abate Bovino")))
    {
        // The chamber's number and name both show up in print: pdfReadsBack looks for "3 - Câmara
        // 3".
        auto c3 = fb.chamber(co, 3, QStringLiteral("Câmara 3"));
        // Twenty destinations make the conforms-to text long enough to wrap. The 5.5 read below
        // lies inside their 5.4 to 5.8 range.
        QList<FixtureBuilder::Destination> all;
        for (const char *sigla : {"UE",  "HIL", "CHI", "RUS", "CHN", "LIS", "EUA", "ARA", "HKG", "SIN",
                                  "EGI", "IRA", "ISR", "JOR", "LIB", "MAL", "PER", "VEN", "CHL", "MI"})
            all.append(fb.destination(QString::fromLatin1(sigla), QStringLiteral("Destino %1").arg(sigla))
                           .ph(5.4, 5.8));
        auto normal = fb.typification(QStringLiteral("N"), QStringLiteral("Normal"));
        auto lot = fb.lot(fb.order(line), 1, Dia).destination(all.first());
        auto opening = fb.opening(c3, line, Dia).maturation(0);
        for (int seq = 1; seq <= carcasses; ++seq) {
            auto c = fb.carcass(lot, seq).typification(normal).result(QStringLiteral("EX"));
            c.conforms(QStringLiteral("PH"), QStringLiteral("A"), all)
                .conforms(QStringLiteral("PH"), QStringLiteral("B"), all);
            // The prefix has 4 digits and the sequence is zero-padded to 11, giving 15: carcass 1
            // becomes 105800000000001. everyTextFitsItsCell checks that length.
            if (whole)
                c.dia(QStringLiteral("1058%1").arg(seq, 11, 10, QLatin1Char('0')));
            // Codes 101 to 112 give twelve reasons, all on side A of carcass 1. The other readings
            // have none, so filled and empty reason cells occur in one report.
            for (int code = 101; whole && seq == 1 && code <= 112; ++code) {
                fb.reason(code, QStringLiteral("M%1").arg(code), QStringLiteral("Motivo %1").arg(code));
                c.anomaly(QStringLiteral("A"), QStringLiteral("PH"), code);
            }
            // Each pass adds one reading, so a plant yields carcasses × sides report rows: 70
            // carcasses on 2 sides give 140.
            for (int side = 1; side <= sides; ++side)
                opening.reading(c, side, 5.5, "EX", &all.first());
        }
        // The company number must match the one created in the initializer list, and the
        // connection is opened only once the data is in place.
        Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                    .arg(fb.serverName(), FixtureBuilder::User));
    }

    // Members are initialized in declaration order, and co is built from fb, then line from both,
    // so this order must stay.
    FixtureBuilder fb;
    FixtureBuilder::Company co;
    FixtureBuilder::Line line;
};

// One item of the JSON output, reduced to what the tests compare. Positions are in millimetres,
// the unit of the layout constants they are checked against.
struct Item
{
    int page;
    double x, y;
    QString text;
};

// Collects the items with a given element name, page by page and in the order the file lists them;
// tests that index the result rely on that order. A file that can't be opened gives an empty list,
// as does a name that never occurs.
QList<Item> items(const QString &jsonFile, const QString &element)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<Item> found;
    for (const QJsonValue &page : QJsonDocument::fromJson(f.readAll())["pages"].toArray()) {
        for (const QJsonValue &item : page["items"].toArray()) {
            if (item["element"].toString() == element)
                found.append({page["number"].toInt(), item["x"].toDouble(), item["y"].toDouble(),
                              item["text"].toString()});
        }
    }
    return found;
}

// Gives 0 when the file can't be opened, the same as for a document without pages.
int pageCount(const QString &jsonFile)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(QJsonDocument::fromJson(f.readAll())["pages"].toArray().size());
}

// Positions are sums of doubles read back from JSON, so they are compared within a hundredth of a
// millimetre instead of exactly.
bool near(double a, double b)
{
    return qAbs(a - b) < 0.01;
}

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, cleanup and the _data slot,
// which it calls around them. The helpers below sit outside the slots section so that they aren't
// run as tests.
class tst_R10WindowV6 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void readingsFillTheLeftColumnThenTheRightThenTheNextPage();
    void singleReadingInTheLeftColumnOnly();
    void narrowConformeParaWrapsSooner();
    void everyTextFitsItsCell_data();
    void everyTextFitsItsCell();
    void statusTotalsStayWithTheirHeading();
    void pdfReadsBack();

private:
    // Runs `w` on a plant of `carcasses` into `out`.
    void run(R10ReportWindow &w, const QString &out);
    void plant(int carcasses, int sides = 2, bool whole = false);

    // Holds the database file, so it must outlive m_plant. Declared first, it is also destroyed
    // last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Plant> m_plant;
};

void tst_R10WindowV6::initTestCase()
{
    // Runs once before the first test, so the role password and the locale are set before any
    // connection is opened or any number is formatted.
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_R10WindowV6::plant(int carcasses, int sides, bool whole)
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_plant = std::make_unique<Plant>(m_dir->filePath(QStringLiteral("plant.db")), carcasses, sides, whole);
}

void tst_R10WindowV6::cleanup()
{
    // Qt Test calls this after each test, a failed one included. The order matters: first the
    // connection closes, then the fixture lets go of its database, and last the directory holding
    // the file is deleted. In a test that builds its own fixture m_plant is null and its reset
    // does nothing.
    Library::exit();
    m_plant.reset();
    m_dir.reset();
}

void tst_R10WindowV6::run(R10ReportWindow &w, const QString &out)
{
    // Takes the user's path: the date is set on the filter panel and the preview handler is run
    // through GuardClick for its button. The output file has to be set before that click; callers
    // pass a .json or a .pdf name.
    w.show();
    w.panel->setSlaughterDate(Dia);
    w.setOutputFile(out);
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
}

void tst_R10WindowV6::readingsFillTheLeftColumnThenTheRightThenTheNextPage()
{
    plant(70);
    TF_RMapaRegistroPHV6 w;
    const QString out = m_dir->filePath(QStringLiteral("r10v6.json"));
    run(w, out);

    const QList<Item> rows = items(out, QStringLiteral("ppDBTextLinhaSeq"));
    QCOMPARE(rows.size(), 140);
    const double left = rows.first().x;
    const double right = left + R10PageLayoutV6::RightColumnMm;
    const double top = rows.first().y;
    int i = 0;
    // Counts the leading rows that share the first row's x on page 1, which is the height of the
    // left column in rows. The loop stops at the first row that changes column or page.
    while (i < rows.size() && rows[i].page == 1 && near(rows[i].x, left))
        ++i;
    const int perColumn = i;
    QVERIFY(perColumn > 10);
    // the right column of page 1 starts at the same height as the left, then page 2 starts on the left
    QVERIFY(near(rows[i].x, right) && near(rows[i].y, top) && rows[i].page == 1);
    // Skips the rest of page 1, the right column, to reach the first row of page 2.
    while (i < rows.size() && rows[i].page == 1)
        ++i;
    QVERIFY(i < rows.size());
    QCOMPARE(rows[i].page, 2);
    QVERIFY(near(rows[i].x, left));

    // the heading tops each column the readings reach, on each page, right above the rows
    for (const char *name : {"ppLabelCabSeq", "ppLabelCabMotivo", "ppLabelCabMotivo2"}) {
        const QList<Item> headings = items(out, QString::fromLatin1(name));
        // At least three headings are needed: left and right on page 1, then left on page 2. The
        // checks below take them in that order.
        QVERIFY2(headings.size() >= 3, name);
        QCOMPARE(headings[0].page, 1);
        QCOMPARE(headings[1].page, 1);
        QCOMPARE(headings[2].page, 2);
        QVERIFY(near(headings[1].x - headings[0].x, R10PageLayoutV6::RightColumnMm));
        QVERIFY(near(headings[1].y, headings[0].y));
        QVERIFY(headings[0].y < top && headings[0].y > top - R10PageLayoutV6::HeadingMm);
    }
    // The column title is split by hand over two labels, so each half is checked by itself.
    QCOMPARE(items(out, QStringLiteral("ppLabelCabMotivo")).first().text, QStringLiteral("Motivo Descla-"));
    QCOMPARE(items(out, QStringLiteral("ppLabelCabMotivo2")).first().text, QStringLiteral("ssificação"));
}

void tst_R10WindowV6::singleReadingInTheLeftColumnOnly()
{
    plant(1, 1);
    TF_RMapaRegistroPHV6 w;
    const QString out = m_dir->filePath(QStringLiteral("r10v6.json"));
    run(w, out);
    const QList<Item> rows = items(out, QStringLiteral("ppDBTextLinhaSeq"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(items(out, QStringLiteral("ppLabelCabSeq")).size(), 1);
    QCOMPARE(items(out, QStringLiteral("ppShape18")).size(), 1);
    // With a single reading the right column must stay empty. Half the column offset is the
    // dividing line: a shape left of it belongs to the left column.
    QVERIFY(items(out, QStringLiteral("ppShape18")).first().x <
            rows.first().x + R10PageLayoutV6::RightColumnMm / 2);
}

void tst_R10WindowV6::narrowConformeParaWrapsSooner()
{
    // One carcass is enough, as its twenty destinations already overflow the cell. Both versions
    // are run on the same data, so only the layout can make their texts differ.
    plant(1);
    TF_RMapaRegistroPHV11 v11;
    const QString out11 = m_dir->filePath(QStringLiteral("r10v11.json"));
    run(v11, out11);
    TF_RMapaRegistroPHV6 v6;
    const QString out6 = m_dir->filePath(QStringLiteral("r10v6.json"));
    run(v6, out6);

    const QString wide = items(out11, QStringLiteral("ppDBText24")).first().text;
    const QString narrow = items(out6, QStringLiteral("ppDBText24")).first().text;
    // With the line breaks taken out, both texts must be equal: the narrower cell may break more
    // often but may not lose or change any characters.
    QCOMPARE(QString(narrow).remove(QLatin1Char('\n')), QString(wide).remove(QLatin1Char('\n')));
    QVERIFY2(narrow.count(QLatin1Char('\n')) > wide.count(QLatin1Char('\n')), qPrintable(narrow));
    // the cell grows with its text and the next row follows it
    const QList<Item> rows = items(out6, QStringLiteral("ppDBTextLinhaSeq"));
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[1].y - rows[0].y > R10PageLayoutV6::RowBandMm);

    // three signatures on every page of version 6, two on version 11's
    for (const char *caption : {"ppLabel20", "ppLabel21", "ppLabel22"})
        QCOMPARE(items(out6, QString::fromLatin1(caption)).size(), pageCount(out6));
    QCOMPARE(items(out6, QStringLiteral("ppLabel22")).first().text, QStringLiteral("Garantia de Qualidade"));
    QVERIFY(items(out11, QStringLiteral("ppLabel22")).isEmpty());
}

void tst_R10WindowV6::everyTextFitsItsCell_data()
{
    QTest::addColumn<bool>("v6");
    QTest::newRow("version 11") << false;
    QTest::newRow("version 6: whole SISBOV number, reasons wrapped in their cell") << true;
}

void tst_R10WindowV6::everyTextFitsItsCell()
{
    QFETCH(bool, v6);
    plant(3, 2, true);
    std::unique_ptr<R10ReportWindow> w;
    if (v6)
        w = std::make_unique<TF_RMapaRegistroPHV6>();
    else
        w = std::make_unique<TF_RMapaRegistroPHV11>();
    run(*w, m_dir->filePath(QStringLiteral("r10.json")));
    // The generated document carries each item's font, cell rectangle and wrapped lines, which the
    // JSON helper doesn't collect.
    const report::Document doc = w->ppRelatorio().generate();
    report::TextMeasurer &measurer = report::TextMeasurer::instance();
    int sisbov = 0;
    for (const report::Page &page : doc.pages) {
        for (const report::DrawItem &item : page.items) {
            if (item.kind != report::DrawItem::Kind::Text)
                continue;
            // Lines are measured one at a time because each must fit the cell's width by itself;
            // the 0.01 mm absorbs rounding.
            for (const QString &line : item.lines) {
                const double width = measurer.textWidthMm(item.font, line);
                QVERIFY2(width <= item.rectMm.width() + 0.01,
                         qPrintable(QStringLiteral("%1 \"%2\" on page %3: %4 mm in a %5 mm cell")
                                        .arg(item.element, line)
                                        .arg(page.number)
                                        .arg(width)
                                        .arg(item.rectMm.width())));
            }
            if (item.element == QLatin1String("ppDBTextLinhaSisbov")) {
                // The number must stay whole on one line, and it may not be made to fit with a
                // font below 6 pt.
                QCOMPARE(item.lines.size(), 1);
                QCOMPARE(item.lines.first().size(), 15);
                QVERIFY(item.font.sizePt >= 6);
                ++sisbov;
            }
            // Readings without reasons leave the cell empty and are passed over. A filled cell
            // must hold exactly 40 characters, not counting the breaks added by wrapping.
            if (item.element == QLatin1String("ppDBTextLinhaMotivo") && !item.text().isEmpty())
                QCOMPARE(item.text().remove(QLatin1Char('\n')).size(), 40);
        }
    }
    // Three carcasses on two sides give six numbers. The count also proves that the checks in the
    // loop really ran.
    QCOMPARE(sisbov, 6);
    if (v6) {
        // the wrapped reasons and their box grow together; the row below starts under both
        const QList<Item> reasons =
            items(m_dir->filePath(QStringLiteral("r10.json")), QStringLiteral("ppShapeLinhaMotivo"));
        QVERIFY(reasons.size() == 6);
        const QList<Item> rows =
            items(m_dir->filePath(QStringLiteral("r10.json")), QStringLiteral("ppDBTextLinhaSeq"));
        QVERIFY(rows[1].y - rows[0].y > R10PageLayoutV6::RowBandMm);
    }
}

// Each chamber ends with its status totals and legend; the chambers' reading counts move that footer
// down the page step by step, so that some of them start near a page's foot.
void tst_R10WindowV6::statusTotalsStayWithTheirHeading()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    FixtureBuilder fb(m_dir->filePath(QStringLiteral("plant.db")));
    auto co = fb.company(12).halfCarcass(true);
    auto line = fb.line(co, QStringLiteral("Abate Bovino"));
    QList<FixtureBuilder::Destination> all;
    for (int k = 0; k < 12; ++k)
        all.append(
            fb.destination(QStringLiteral("D%1").arg(k), QStringLiteral("Destino %1").arg(k)).ph(5.4, 5.8));
    auto normal = fb.typification(QStringLiteral("N"), QStringLiteral("Normal"));
    auto lot = fb.lot(fb.order(line), 1, Dia).destination(all.first());
    // Keeps counting across the chambers, because all carcasses belong to one lot and need
    // distinct numbers.
    int seq = 0;
    for (int chamber = 1; chamber <= 12; ++chamber) {
        auto opening =
            fb.opening(fb.chamber(co, chamber, QStringLiteral("Câmara %1").arg(chamber)), line, Dia)
                .maturation(0);
        // Chambers hold 14, 16 and so on up to 36 readings, 300 in all. Even the smallest has more
        // than 12, so n % 12 reaches every destination in every chamber.
        for (int n = 0; n < 12 + 2 * chamber; ++n) {
            // ten conforms-to texts, twelve destinations in the legend
            auto c = fb.carcass(lot, ++seq).typification(normal).result(QStringLiteral("EX"));
            c.phDestination(all.at(n % 12));
            // Takes the first 1 to 10 destinations: n = 0 gives one, n = 9 gives ten, n = 10
            // starts again at one. That makes ten different texts per chamber.
            c.conforms(QStringLiteral("PH"), QStringLiteral("A"), all.mid(0, 1 + n % 10))
                .conforms(QStringLiteral("PH"), QStringLiteral("B"), all.mid(0, 1 + n % 10));
            opening.reading(c, 1, 5.5, "EX", &all.at(n % 12));
        }
    }
    Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                .arg(fb.serverName(), FixtureBuilder::User));
    TF_RMapaRegistroPHV11 w;
    const QString out = m_dir->filePath(QStringLiteral("r10.json"));
    run(w, out);
    const QList<Item> headings = items(out, QStringLiteral("ppLabelTotalStatus"));
    QCOMPARE(headings.size(), 12);
    // Sets of pages are compared, not counts: a page with totals rows but no heading, or a heading
    // with no rows, makes the two sets differ.
    QSet<int> headed;
    for (const Item &h : headings)
        headed.insert(h.page);
    QSet<int> rowPages;
    for (const Item &row : items(out, QStringLiteral("ppDBText1")))
        rowPages.insert(row.page);
    // some footers were pushed to a page of their own; no table lost its heading on the way
    QCOMPARE(rowPages, headed);
    QVERIFY(pageCount(out) > 13);
    // Twelve chambers with ten distinct conforms-to texts each make 120 totals rows, so none was
    // dropped at a page break.
    QCOMPARE(items(out, QStringLiteral("ppDBText1")).size(), 120);
}

void tst_R10WindowV6::pdfReadsBack()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The tool is an optional external program, so its absence skips the test instead of failing
    // it.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    plant(3);
    TF_RMapaRegistroPHV6 w;
    const QString out = m_dir->filePath(QStringLiteral("r10v6.pdf"));
    run(w, out);
    QProcess p;
    // The final "-" sends the text to standard output, where it is read once the process has
    // ended.
    p.start(pdftotext, {QStringLiteral("-layout"), out, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *expected :
         {"Registro de pH em Meias Carcaças", "3 - Câmara 3", "Motivo Descla-", "ssificação",
          "Inspetor de Qualidade", "Supervisor de Qualidade", "Garantia de Qualidade"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

int main(int argc, char **argv)
{
    // The report windows are widgets and need a QApplication before the first one is created. The
    // result of qExec becomes the exit code, which is nonzero when a test fails.
    QApplication app(argc, argv);
    tst_R10WindowV6 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_r10windowv6.moc"
