/*
 * Runs the whole R10 pH report against a small generated plant and checks what is printed. init()
 * builds a new Plant for each test and data row; a test may add lots, readings or reasons before
 * it opens the window. run() then sets the date and output file and clicks the view button, and
 * items() and texts() read the resulting JSON back by element name, in print order. The expected
 * lists therefore depend on the order and number of the readings in Plant. Other tests call the
 * report's generate() directly, count its queries, or provoke errors to see that the window
 * recovers.
 */
#include "db/error.h"
#include "forms/U_Preview7.h"
#include "library/U_Global_Library.h"
#include "library/eventhandler.h"
#include "library/library.h"
#include "library/messages.h"
#include "library/modalwindow.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/fixturebuilder.h"
#include "plantdb/plantauthorizer.h"
#include "report/documentwriter.h"
#include "reports/r10/R10DataModule.h"
#include "reports/r10/U_RMapaRegistroPHV11.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

const QDate Dia(2026, 3, 2);

// A half-carcass company with two cooling chambers: chamber 3 opened twice on the day (with and
// without maturation), chamber 4 once; readings approved and not, with and without anomalies.
struct Plant
{
    // The handles are built in the order the members are declared, not the order written here: fb
    // must come first since the rest are made from it, and lot1 needs both line and ue.
    explicit Plant(const QString &path)
        : fb(path), co(fb.company(12).halfCarcass(true)), line(fb.line(co, QStringLiteral("Abate Bovino"))),
          c3(fb.chamber(co, 3, QStringLiteral("Câmara 3"))),
          c4(fb.chamber(co, 4, QStringLiteral("Câmara 4")).number(4)),
          ue(fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"))
                 .ph(5.4, 5.8)
                 .phMatured(5.5, 6.0)),
          normal(fb.typification(QStringLiteral("N"), QStringLiteral("Normal"))),
          lot1(fb.lot(fb.order(line), 1, Dia).destination(ue))
    {
        fb.reason(12, QStringLiteral("HEM"), QStringLiteral("Hematoma"));
        // Carcass 1 is approved and conforms on both sides. It is read twice under the first
        // opening, 5.6 and 5.7, both within the matured limits 5.5 to 6.0.
        auto a = carcass(1).conforms(QStringLiteral("PH"), QStringLiteral("A"), {ue});
        a.conforms(QStringLiteral("PH"), QStringLiteral("B"), {ue});
        // not approved, yet conforming to the same destination: its status rows read "UE" as well
        auto b = carcass(2, QStringLiteral("NR")).anomaly(QStringLiteral("A"), QStringLiteral("PH"), 12);
        b.conforms(QStringLiteral("PH"), QStringLiteral("A"), {ue})
            .conforms(QStringLiteral("PH"), QStringLiteral("B"), {ue});
        auto c = carcass(3).conforms(QStringLiteral("PH"), QStringLiteral("A"), {ue});
        c.conforms(QStringLiteral("PH"), QStringLiteral("B"), {ue});
        // Chamber 3 gets four rows in all, three here and one under its second opening; chamber 4
        // gets two. Many expected counts below rest on this split of 4 and 2.
        fb.opening(c3, line, Dia)
            .maturation(1)
            .closed(QDateTime(Dia, QTime(18, 0)))
            .opened(QDateTime(Dia.addDays(1), QTime(8, 30)))
            .reading(a, 1, 5.6, "EX", &ue)
            .reading(a, 2, 5.7, "EX", &ue)
            .reading(b, 1, 6.3, "NR", &ue);
        // Emplaced here and not in the initialiser list, so that it is recorded after the matured
        // opening of the same chamber. It is kept so that tests can add readings to it later.
        c3b.emplace(fb.opening(c3, line, Dia).maturation(0));
        c3b->reading(c, 1, 5.5, "EX", &ue);
        fb.opening(c4, line, Dia).maturation(0).reading(c, 2, 5.5, "EX", &ue).reading(b, 2, 5.9, "NR", &ue);
        Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                    .arg(fb.serverName(), FixtureBuilder::User));
    }

    // Adds a carcass to lot 1 with the normal typification, approved unless told otherwise. Tests
    // use it too, so their extra carcasses stay in the lot the chambers already list.
    FixtureBuilder::Carcass carcass(int sequence, const QVariant &result = QStringLiteral("EX"))
    {
        return fb.carcass(lot1, sequence).typification(normal).result(result);
    }

    // Declared first so that it is built before, and destroyed after, the handles made from it.
    FixtureBuilder fb;
    FixtureBuilder::Company co;
    FixtureBuilder::Line line;
    FixtureBuilder::Chamber c3;
    FixtureBuilder::Chamber c4;
    FixtureBuilder::Destination ue;
    FixtureBuilder::Typification normal;
    FixtureBuilder::Lot lot1;
    std::optional<FixtureBuilder::Opening> c3b; // chamber 3's second opening, without maturation
};

// One printed element with the number of its page. The JSON is kept whole so that tests can read
// position, fill and colour as well as text.
struct Item
{
    int page;
    QJsonObject json;
    QString text() const { return json["text"].toString(); }
};

// Returns matches in document order, which lets tests pair the nth item of one element with the
// nth of another. The page comes from the document's own "number" field, not from the loop. An
// unreadable file gives an empty list.
QList<Item> items(const QString &jsonFile, const QString &element)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<Item> found;
    for (const QJsonValue &page : QJsonDocument::fromJson(f.readAll())["pages"].toArray()) {
        for (const QJsonValue &item : page["items"].toArray()) {
            if (item["element"].toString() == element)
                found.append({page["number"].toInt(), item.toObject()});
        }
    }
    return found;
}

QStringList texts(const QString &jsonFile, const QString &element)
{
    QStringList out;
    for (const Item &i : items(jsonFile, element))
        out.append(i.text());
    return out;
}

// Gives 0 when the file cannot be opened, the same as for a document without pages.
int pageCount(const QString &jsonFile)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(QJsonDocument::fromJson(f.readAll())["pages"].toArray().size());
}

// Runs one statement on the library's own connection, which matters for a TEMP trigger: SQLite
// keeps temporary objects per connection, so one made elsewhere would not fire for the report.
void raw(const QString &sql)
{
    // A trigger on the session's staging table is the plant's DBA's doing, not the library user's.
    QSqlQuery q(Global_Library->DBXConnection.sqlDatabase());
    bool done = false;
    // The result is carried out in a flag and checked afterwards, so the owner's rights cover the
    // statement alone.
    plantdb::PlantAuthorizer::asOwner(Global_Library->DBXConnection.sqlDatabase(),
                                      [&] { done = q.exec(sql); });
    QVERIFY2(done, qPrintable(q.lastError().text()));
}

// The runs of the lots query while `work` runs: the only statement of a generation that opens with
// "SELECT /*PRG#8431*/ DISTINCT" (the master and the readings are read before it).
int lotQueriesOf(const std::function<void()> &work)
{
    // Static because the handler below must be a plain function pointer and so cannot capture. It
    // is set back to 0 on each call, since it outlives them.
    static int count = 0;
    count = 0;
    // The count is taken from the debug log, so the category has to be on before work() runs.
    // While the handler is in place it drops messages that do not match.
    QLoggingCategory::setFilterRules(QStringLiteral("orven.db.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            if (qstrcmp(context.category, "orven.db") == 0 && message.startsWith(QLatin1String("running")) &&
                message.contains(QLatin1String("/*PRG#8431*/ DISTINCT")))
                ++count;
        });
    work();
    // Puts back the earlier handler and clears the rules, so later tests log as before.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    return count;
}

// Reads the numbers in the default locale, which initTestCase() sets to Brazilian Portuguese. Text
// that is not a number adds 0.
double sum(const QStringList &numbers)
{
    double total = 0;
    for (const QString &n : numbers)
        total += QLocale().toDouble(n);
    return total;
}

} // namespace

class tst_R10Window : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowShown();
    void rowColours();
    void chamberAndGrandTotals();
    void generalLegendWithAndWithoutMaturation();
    void chamberOpenedTwice();
    void reasonsCountedFromTheWholeList();
    void disqualificationLegend_data();
    void disqualificationLegend();
    void regeneratingGivesTheSameTotals();
    void twoRunsWithDifferentDates();
    void badLineStopsBeforeAnyQuery_data();
    void badLineStopsBeforeAnyQuery();
    void noOpeningShowsMessageOnly();
    void destinationStagingFailureReleasesPreview();
    void pageLayout();
    void issueDateInFooter_data();
    void issueDateInFooter();
    void longTableRepeatsHeadings();
    void pdfReadsBack();
    void numbersInThePlantsFormatWhateverTheLocale();

private:
    void run(TF_RMapaRegistroPHV11 &w, const QString &out);
    QString json() const { return m_dir->filePath(QStringLiteral("r10.json")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Plant> m_plant;
};

// Both settings are process-wide. The password must be there before the first Plant connects the
// library, and the locale decides how sum() reads printed numbers.
void tst_R10Window::initTestCase()
{
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_R10Window::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_plant = std::make_unique<Plant>(m_dir->filePath(QStringLiteral("plant.db")));
}

// Taken down in the reverse of init(): the library first, then the builder, then the directory
// with the database and the reports written there.
void tst_R10Window::cleanup()
{
    Library::exit();
    m_plant.reset();
    m_dir.reset();
}

// Runs the report for the plant's day into the given file, a .json or .pdf name in these tests.
// The date must be set each time, because the window opens on today's date.
void tst_R10Window::run(TF_RMapaRegistroPHV11 &w, const QString &out)
{
    w.show();
    w.panel->setSlaughterDate(Dia);
    w.setOutputFile(out);
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
}

void tst_R10Window::windowShown()
{
    TF_RMapaRegistroPHV11 w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("R10 - Registro de pH em Meias Carcaças"));
    QCOMPARE(w.rgSituacaoItemIndex(), 2);
    // The plant has a single line, and the window is expected to have it selected without any
    // input.
    QCOMPARE(w.panel->lineKey().toInt(), m_plant->line.id());
    QCOMPARE(w.panel->slaughterDate(), QDate::currentDate());
    QCOMPARE(w.rgSituacao->geometry(), QRect(133, 370, 204, 81));
    // The box's position is relative to the panel, so the panel's own offset is added to get
    // window coordinates.
    QCOMPARE(w.panel->edtCamara->geometry().topLeft() + w.panel->geometry().topLeft(), QPoint(133, 292));
}

// A row with an anomaly code prints white on red, others black on white. The lists run in
// parallel: the third entry of each belongs to carcass 2, the one row with reason 12.
void tst_R10Window::rowColours()
{
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    QStringList fills, colours;
    for (const Item &i : items(json(), QStringLiteral("ppShape18")))
        fills.append(i.json["fill"].toString());
    for (const Item &i : items(json(), QStringLiteral("ppDBText24")))
        colours.append(i.json["color"].toString());
    // chamber 3: 1A, 1B, 2A (anomaly 12), 3A; chamber 4: 2B, 3B
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextLinhaSeq")), (QStringList{"1", "1", "2", "3", "2", "3"}));
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextLinhaMotivo")), (QStringList{"", "", "12", "", "", ""}));
    QCOMPARE(fills, (QStringList{"#ffffff", "#ffffff", "#ff0000", "#ffffff", "#ffffff", "#ffffff"}));
    QCOMPARE(colours, (QStringList{"#000000", "#000000", "#ffffff", "#000000", "#000000", "#000000"}));
    // The reading was stored as 5.6 and prints with two decimals and a comma.
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextLinhaPh")).first(), QStringLiteral("5,60"));
}

void tst_R10Window::chamberAndGrandTotals()
{
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    // chamber 3 was opened twice: its totals cover the readings listed under both openings
    const QStringList sums = texts(json(), QStringLiteral("ppDBCalc1"));
    // Chamber 3 lists 1A, 1B, 2A and 3A, chamber 4 lists 2B and 3B.
    QCOMPARE(sums, (QStringList{"4", "2"}));
    // Approved then rejected, chamber by chamber: 3 and 1 make the 4 of chamber 3, 1 and 1 the 2
    // of chamber 4.
    QCOMPARE(texts(json(), QStringLiteral("ppDBText11")), (QStringList{"3", "1", "1", "1"}));
    // approved and not approved rows of the same text are two rows per chamber, one in the grand totals
    QCOMPARE(texts(json(), QStringLiteral("ppDBText1")), QStringList(4, QStringLiteral("UE")));
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextTotalGeralStatus")), QStringList{"UE"});
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextTotalGeralQuantidade")), QStringList{"6"});
    const int listed = int(items(json(), QStringLiteral("ppDBTextLinhaLote")).size());
    QCOMPARE(listed, 6);
    QCOMPARE(texts(json(), QStringLiteral("ppLblTotalGeral")), QStringList{QString::number(listed)});
    // Ties the window's running total to the printed chamber sums, 4 + 2 = 6, so the two cannot
    // drift apart.
    QCOMPARE(w.FTotalGeral, sum(sums));
    // the chamber header: its first opening, the heads of every opening of the chamber
    QCOMPARE(texts(json(), QStringLiteral("ppDBText5")), (QStringList{"MATURAÇÃO", "SEM MATURAÇÃO"}));
    // Chamber 3 lists four half carcasses and shows 2 heads; chamber 4 lists two and shows 1.
    QCOMPARE(texts(json(), QStringLiteral("ppDBText17")), (QStringList{"2", "1"}));
    QCOMPARE(texts(json(), QStringLiteral("ppDBText9")), (QStringList{"1", "1"}));
}

// The destination was used in both matured and unmatured openings, so it needs two legend rows,
// each with its own limits: 5.5 to 6.0 matured, 5.4 to 5.8 not.
void tst_R10Window::generalLegendWithAndWithoutMaturation()
{
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextLegendaGeralDescricao")),
             (QStringList{"UE - União Européia com Maturação", "UE - União Européia sem Maturação"}));
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextLegendaGeralPh")),
             (QStringList{">= 5,50 E <= 6,00", ">= 5,40 E <= 5,80"}));
}

void tst_R10Window::chamberOpenedTwice()
{
    // a lot read only under chamber 3's second opening
    auto lot2 = m_plant->fb.lot(m_plant->fb.order(m_plant->line), 2, Dia).destination(m_plant->ue);
    auto d = m_plant->fb.carcass(lot2, 9).typification(m_plant->normal).result(QStringLiteral("EX"));
    d.conforms(QStringLiteral("PH"), QStringLiteral("A"), {m_plant->ue})
        .conforms(QStringLiteral("PH"), QStringLiteral("B"), {m_plant->ue});
    // Added before the window runs, so it raises chamber 3's approved count from 3 to 4 while the
    // rejected one stays 1.
    m_plant->c3b->reading(d, 1, 5.5, "EX", &m_plant->ue);
    TF_RMapaRegistroPHV11 w;
    run(w, json());

    // the lot list of chamber 3 holds the lots of both its openings; chamber 4 its own
    QCOMPARE(texts(json(), QStringLiteral("ppDBText9")), (QStringList{"1", "2", "1"}));

    // one row per conforms-to text and verdict, summed over the openings; the rejected twin of an
    // approved row prints white on red
    QCOMPARE(texts(json(), QStringLiteral("ppDBText1")), QStringList(4, QStringLiteral("UE")));
    QCOMPARE(texts(json(), QStringLiteral("ppDBText11")), (QStringList{"4", "1", "1", "1"}));
    QStringList colours;
    for (const Item &i : items(json(), QStringLiteral("ppDBText1")))
        colours.append(i.json["color"].toString());
    QCOMPARE(colours, (QStringList{"#000000", "#ffffff", "#000000", "#ffffff"}));
    const QList<Item> marks = items(json(), QStringLiteral("ppShapeTotalStatusDestaque"));
    const QList<Item> rows = items(json(), QStringLiteral("ppDBText1"));
    QCOMPARE(marks.size(), 2);
    // Highlights exist only for the rejected rows, which are the second of each chamber's pair: k
    // = 0 gives row 1 and k = 1 gives row 3.
    for (int k = 0; k < 2; ++k) {
        const Item &row = rows.at(2 * k + 1);
        QCOMPARE(marks[k].json["fill"].toString(), QStringLiteral("#ff0000"));
        QCOMPARE(marks[k].page, row.page);
        // The mark starts 0.265 above its text, so the offset is added before comparing; 0.02
        // absorbs rounding.
        QVERIFY(qAbs(marks[k].json["y"].toDouble() + 0.265 - row.json["y"].toDouble()) < 0.02);
    }

    // the legend of chamber 3 names each kind of its openings; chamber 4 has one kind, said above
    QCOMPARE(texts(json(), QStringLiteral("ppDBText13")),
             (QStringList{"UE - União Européia sem Maturação", "UE - União Européia com Maturação",
                          "UE - União Européia"}));
    // The limits run parallel to the names above: chamber 3's unmatured and matured ranges, then
    // chamber 4's unmatured one.
    QCOMPARE(texts(json(), QStringLiteral("ppDBText16")),
             (QStringList{">= 5,40 E <= 5,80", ">= 5,50 E <= 6,00", ">= 5,40 E <= 5,80"}));
    QCOMPARE(texts(json(), QStringLiteral("ppDBText14")), (QStringList{"pH Aceito", "pH Aceito"}));
    // the general legend is built from the plain descriptions, as before
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextLegendaGeralDescricao")),
             (QStringList{"UE - União Européia com Maturação", "UE - União Européia sem Maturação"}));
}

void tst_R10Window::reasonsCountedFromTheWholeList()
{
    // one reading with twelve reasons: their codes run past the 40 characters its row prints
    auto c = m_plant->carcass(20);
    c.conforms(QStringLiteral("PH"), QStringLiteral("A"), {m_plant->ue})
        .conforms(QStringLiteral("PH"), QStringLiteral("B"), {m_plant->ue});
    // Each code takes four characters with its comma, so 101 to 110 fill exactly 40 and the last
    // two, 111 and 112, do not appear in the row.
    for (int code = 101; code <= 112; ++code) {
        m_plant->fb.reason(code, QStringLiteral("M%1").arg(code), QStringLiteral("Motivo %1").arg(code));
        c.anomaly(QStringLiteral("A"), QStringLiteral("PH"), code);
    }
    m_plant->c3b->reading(c, 1, 6.5, "NR", &m_plant->ue);
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    QVERIFY(texts(json(), QStringLiteral("ppDBTextLinhaMotivo"))
                .contains(QStringLiteral("101,102,103,104,105,106,107,108,109,110,")));
    // Hematoma once, and each of the twelve once
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextMotivosDescricao")).size(), 13);
    // Code 112 is cut from the printed row, so finding it here shows the legend is built from the
    // full list and not from the printed text.
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextMotivosDescricao")).last(), QStringLiteral("Motivo 112"));
    QCOMPARE(texts(json(), QStringLiteral("ppDBCalcMotivos")), QStringList{"13"});
}

void tst_R10Window::disqualificationLegend_data()
{
    QTest::addColumn<bool>("knownReason");
    QTest::newRow("a known reason is listed with its count") << true;
    QTest::newRow("no known reason: the legend is hidden, totals still print") << false;
}

// The anomaly on carcass 2 stays in both cases; what changes is whether its code has a description
// to list.
void tst_R10Window::disqualificationLegend()
{
    QFETCH(bool, knownReason);
    // Removes the descriptions before the window opens. The totals and the general legend must
    // print all the same, as the last two checks require.
    if (!knownReason)
        m_plant->fb.exec(QStringLiteral("DELETE FROM ORVEN_PEC__MOTIVO_DESCLASSIFICACAO"));
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    QCOMPARE(texts(json(), QStringLiteral("ppLabelMotivos")).size(), knownReason ? 1 : 0);
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextMotivosDescricao")),
             knownReason ? QStringList{"Hematoma"} : QStringList{});
    QCOMPARE(texts(json(), QStringLiteral("ppDBCalcMotivos")),
             knownReason ? QStringList{"1"} : QStringList{});
    QCOMPARE(texts(json(), QStringLiteral("ppLabelTotalGeral")).size(), 1);
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextLegendaGeralDescricao")).size(), 2);
}

void tst_R10Window::regeneratingGivesTheSameTotals()
{
    // what printing from the preview does: the report is generated again from the start
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    // Two further generations on the same window after run() has made one. Totals that were not
    // started afresh would climb from 6 to 12 and 18.
    const report::Document first = w.ppRelatorio().generate();
    const report::Document second = w.ppRelatorio().generate();
    const QString a = m_dir->filePath(QStringLiteral("a.json"));
    const QString b = m_dir->filePath(QStringLiteral("b.json"));
    report::DocumentWriter::writeJson(first, a);
    report::DocumentWriter::writeJson(second, b);
    for (const char *element : {"ppLblTotalGeral", "ppDBTextTotalGeralQuantidade",
                                "ppDBTextLegendaGeralDescricao", "ppDBCalcMotivos", "ppDBCalc1"}) {
        // The second generation is compared as well as the first, since a leftover could show only
        // on a later pass.
        QCOMPARE(texts(b, QLatin1String(element)), texts(json(), QLatin1String(element)));
        QCOMPARE(texts(a, QLatin1String(element)), texts(json(), QLatin1String(element)));
    }
    QCOMPARE(w.FTotalGeral, 6.0);

    // a status row printed a second time in one generation (a band laid out again) counts once
    R10DataModule &dm = w.dataModule();
    // The print events are called by hand in the order of a generation: report start, first
    // record, summary band, then the status row twice.
    w.ppRelatorioBeforePrint();
    dm.cds_Relatorio.first();
    w.ppSummaryBand5BeforePrint();
    w.ppDBText1Print();
    w.ppDBText1Print();
    // The total stood at 6 before these calls. Ending at 3, the approved count of chamber 3, shows
    // both that it was restarted and that the second print added nothing; without the guard it
    // would be 6.
    QCOMPARE(w.FTotalGeral, 3.0);
    QCOMPARE(dm.CDS_TotalGeral.recordCount(), 1);
    QCOMPARE(dm.CDS_TotalGeral.fieldByName(QStringLiteral("quantidade")).asFloat(), 3.0);
}

// The same window is used for both runs, so rows, lots or totals left over from the first day
// would show in the second report.
void tst_R10Window::twoRunsWithDifferentDates()
{
    const QDate outro = Dia.addDays(1);
    auto lot = m_plant->fb.lot(m_plant->fb.order(m_plant->line), 7, outro).destination(m_plant->ue);
    auto c = m_plant->fb.carcass(lot, 40).typification(m_plant->normal).result("EX");
    // The other day has one reading only: carcass 40 of lot 7 in chamber 4.
    m_plant->fb.opening(m_plant->c4, m_plant->line, outro).reading(c, 1, 5.5, "EX", &m_plant->ue);
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    QCOMPARE(items(json(), QStringLiteral("ppDBTextLinhaLote")).size(), 6);
    w.panel->setSlaughterDate(outro);
    const QString second = m_dir->filePath(QStringLiteral("second.json"));
    w.setOutputFile(second);
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
    // A single row expected; the six of the first run must be gone.
    QCOMPARE(texts(second, QStringLiteral("ppDBTextLinhaSeq")), QStringList{"40"});
    QCOMPARE(texts(second, QStringLiteral("ppDBText9")), QStringList{"7"});
    QCOMPARE(texts(second, QStringLiteral("ppLblTotalGeral")), QStringList{"1"});
}

// The boxes take one number per line. The chamber case has a valid first line, so the error must
// name the offending line "12a" and not the whole text; the lot case shows that a decimal comma is
// refused.
void tst_R10Window::badLineStopsBeforeAnyQuery_data()
{
    QTest::addColumn<QString>("chambers");
    QTest::addColumn<QString>("lots");
    QTest::addColumn<QString>("named");
    QTest::newRow("chamber line with a letter") << "3\n12a"
                                                << "1"
                                                << "\"12a\" não é um número inteiro válido (Câmara).";
    QTest::newRow("lot line with a decimal") << "3"
                                             << "1,5"
                                             << "\"1,5\" não é um número inteiro válido (Lote).";
}

// The error is expected to pass out of GuardClick() to the caller, with nothing written, no
// dataset open and the button free again.
void tst_R10Window::badLineStopsBeforeAnyQuery()
{
    QFETCH(QString, chambers);
    QFETCH(QString, lots);
    QFETCH(QString, named);
    TF_RMapaRegistroPHV11 w;
    w.show();
    w.panel->setSlaughterDate(Dia);
    w.panel->edtCamara->setPlainText(chambers);
    w.panel->edtLote->setPlainText(lots);
    w.setOutputFile(json());
    try {
        w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
        QFAIL("a line that is no whole number must stop the run");
    } catch (const db::Error &e) {
        QCOMPARE(e.message(), named);
    }
    QVERIFY(!QFile::exists(json()));
    QVERIFY(!w.dataModule().cds_Relatorio.isActive());
    // If the clicked flag stayed set, the second click below could not be relied on to run.
    QVERIFY(!w.BotaoClicado());
    // the window stays usable
    w.panel->edtCamara->clear();
    // Empty boxes put no limit on chambers or lots, so the same window now completes a run.
    w.panel->edtLote->clear();
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
    QVERIFY(QFile::exists(json()));
}

// The recorder has to exist before the click, as it collects the message the run would show.
void tst_R10Window::noOpeningShowsMessageOnly()
{
    library::Messages::Recorder recorder;
    TF_RMapaRegistroPHV11 w;
    w.show();
    // Five days on, a date for which the plant has no opening.
    w.panel->setSlaughterDate(Dia.addDays(5));
    w.setOutputFile(json());
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
    QCOMPARE(recorder.texts(), QStringList{TF_RMapaRegistroPHV11::SemDados});
    QVERIFY(!QFile::exists(json()));
}

// No output file is set here, so the run opens the preview window. An error raised inside it must
// be reported, the preview destroyed and the button released.
void tst_R10Window::destinationStagingFailureReleasesPreview()
{
    library::Messages::Recorder recorder;
    TF_RMapaRegistroPHV11 w;
    w.show();
    w.panel->setSlaughterDate(Dia);
    // Makes the insert of one key into the staging table fail with a database error. Being
    // temporary, the trigger goes when the connection closes.
    raw(QStringLiteral(
        "CREATE TEMP TRIGGER recusa_ue BEFORE INSERT ON ORVEN__CLAUSULA_IN "
        "WHEN NEW.CHAVE = 5 BEGIN SELECT RAISE(ABORT, 'ORA-12899: valor grande demais'); END"));
    bool previewShown = false;
    // The click below does not return while the preview is open, so the hook acts from inside it.
    // Other windows are passed over.
    library::ModalWindow::setShownHook([&](QWidget *window) {
        auto *preview = qobject_cast<TCF_Preview7 *>(window);
        if (!preview)
            return;
        previewShown = true;
        // Goes through the library's event handler, so the error ends up as a recorded message
        // instead of leaving the hook.
        library::EventHandler::run(preview, [preview] { preview->NumEdit1Enter(); });
        preview->close();
    });
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
    // The hook holds references to locals of this test and must be cleared before they go out of
    // scope.
    library::ModalWindow::setShownHook({});
    // Without this check a preview that never opened would let the two checks at the end pass for
    // nothing.
    QVERIFY(previewShown);
    QVERIFY2(recorder.texts().join('|').contains(QStringLiteral("ORA-12899")),
             qPrintable(recorder.texts().join('|')));
    QVERIFY(w.findChildren<TCF_Preview7 *>().isEmpty());
    QVERIFY(!w.BotaoClicado());
}

void tst_R10Window::pageLayout()
{
    TF_RMapaRegistroPHV11 w;
    // Lot 1 holds the whole fixture, so the filter removes no rows but gives the header a value to
    // print, next to "<Todas>" for the empty chamber box.
    w.panel->edtLote->setPlainText(QStringLiteral("1"));
    run(w, json());
    // one page per chamber, then the summary page
    QCOMPARE(pageCount(json()), 3);
    QList<int> chamberPages;
    for (const Item &i : items(json(), QStringLiteral("ppDBText8")))
        chamberPages.append(i.page);
    QCOMPARE(chamberPages, (QList<int>{1, 2}));
    QCOMPARE(items(json(), QStringLiteral("ppLabelTotalGeral")).first().page, 3);
    QCOMPARE(texts(json(), QStringLiteral("ppLblLote")), QStringList(3, QStringLiteral("1")));
    QCOMPARE(texts(json(), QStringLiteral("ppLblCamara")), QStringList(3, QStringLiteral("<Todas>")));
    QCOMPARE(texts(json(), QStringLiteral("ppDBText15")), QStringList(3, QStringLiteral("Todas")));
    QCOMPARE(texts(json(), QStringLiteral("ppLabel29")), QStringList(3, QStringLiteral("R10")));
    // the page footer sits at the bottom of every page, signatures included
    for (const Item &i : items(json(), QStringLiteral("ppLabel20")))
        QVERIFY(qAbs(i.json["y"].toDouble() - (210 - 6.35 - 22.49 + 13.494)) < 0.02);
    QCOMPARE(texts(json(), QStringLiteral("ppLabel21")).first(),
             QStringLiteral("Responsável Verifcação Documental"));
    // header values start where their captions end
    const Item caption = items(json(), QStringLiteral("ppLabel13")).first();
    // The caption's right edge is expected at 33.338, and the value below starts at 34.396, just
    // clear of it.
    QVERIFY(qAbs(caption.json["x"].toDouble() + caption.json["w"].toDouble() - (6.35 + 2.117 + 24.871)) <
            0.02);
    QVERIFY(qAbs(items(json(), QStringLiteral("ppDBText6")).first().json["x"].toDouble() - (6.35 + 28.046)) <
            0.02);
    // "Conforme Para" region carries the destinations the half carcass conforms to
    QCOMPARE(texts(json(), QStringLiteral("ppDBText24")).first(), QStringLiteral("UE"));
    QCOMPARE(texts(json(), QStringLiteral("ppLabelCabMotivo")).first(),
             QStringLiteral("Motivo Desclassificaçâo"));
    // the preview's outline: one node per chamber, at the page where it starts
    const report::Document doc = w.ppRelatorio().generate();
    // The outline is not read from the JSON here but from a freshly generated document. Its pages,
    // 1 and 2, agree with the chamber headers found above.
    QCOMPARE(doc.outline.size(), 2);
    QCOMPARE(doc.outline.at(0).title, QStringLiteral("3 - Câmara 3"));
    QCOMPARE(doc.outline.at(0).page, 1);
    QCOMPARE(doc.outline.at(1).title, QStringLiteral("4 - Câmara 4"));
    QCOMPARE(doc.outline.at(1).page, 2);
}

void tst_R10Window::issueDateInFooter_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("company prints the issue date") << true;
    QTest::newRow("company leaves it out") << false;
}

void tst_R10Window::issueDateInFooter()
{
    QFETCH(bool, printed);
    // Changed in the database before the window is created, so the run reads the new setting.
    m_plant->co.issueDate(printed);
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    const int pages = pageCount(json());
    // The label and the date come and go together, once per page or not at all.
    QCOMPARE(items(json(), QStringLiteral("ppLabel7")).size(), printed ? pages : 0);
    QCOMPARE(items(json(), QStringLiteral("ppSystemVariable1")).size(), printed ? pages : 0);
    // The other two footer elements do not depend on the setting, so a hidden date must not take
    // them along.
    QCOMPARE(items(json(), QStringLiteral("ppDBText12")).size(), pages);
    QCOMPARE(items(json(), QStringLiteral("ppSystemVariable2")).size(), pages);
}

// A third opening of chamber 3 with 90 carcasses read on both sides adds 180 rows, enough to
// spread the chamber over several pages.
void tst_R10Window::longTableRepeatsHeadings()
{
    auto o = m_plant->fb.opening(m_plant->c3, m_plant->line, Dia);
    for (int seq = 100; seq < 190; ++seq) {
        auto c = m_plant->carcass(seq);
        o.reading(c, 1, 5.5, "EX", &m_plant->ue).reading(c, 2, 5.6, "EX", &m_plant->ue);
    }
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    QList<int> headingPages, headerPages;
    for (const Item &i : items(json(), QStringLiteral("ppLabelCabLote")))
        headingPages.append(i.page);
    for (const Item &i : items(json(), QStringLiteral("ppDBText8")))
        headerPages.append(i.page);
    // Two headers would mean one page per chamber, and the loop below would prove nothing about
    // repeats.
    QVERIFY2(headerPages.size() > 2, "chamber 3 runs onto further pages");
    // every page of chamber 3 opens with its header and the readings' heading
    for (int page = 1; page < headerPages.last(); ++page) {
        QVERIFY(headerPages.contains(page));
        QVERIFY(headingPages.contains(page));
    }
    // The 180 new rows plus the 6 of the fixture.
    QCOMPARE(items(json(), QStringLiteral("ppDBTextLinhaLote")).size(), 186);
    QCOMPARE(texts(json(), QStringLiteral("ppLblTotalGeral")), QStringList{"186"});
    // every header shows its chamber's lots, read once per generation, not once per header
    QCOMPARE(texts(json(), QStringLiteral("ppDBText9")),
             QStringList(headerPages.size(), QStringLiteral("1")));
    // Generates once more while counting. Two chambers and several repeated headers must still
    // cost a single lots query.
    QCOMPARE(lotQueriesOf([&w] { w.ppRelatorio().generate(); }), 1);
}

// Checks the PDF through an outside program, and is skipped where that program is not installed.
void tst_R10Window::pdfReadsBack()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    TF_RMapaRegistroPHV11 w;
    const QString out = m_dir->filePath(QStringLiteral("r10.pdf"));
    run(w, out);
    QProcess p;
    // The final "-" sends the text to standard output, from where it is read once the process has
    // ended; the wait is limited to 30 seconds.
    p.start(pdftotext, {QStringLiteral("-layout"), out, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *expected :
         {"Registro de pH em Meias Carcaças", "3 - Câmara 3", "Total de Meias Carcaças", "Total Geral",
          "Motivo Desclassificações", "Responsável Monitoramento"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void tst_R10Window::numbersInThePlantsFormatWhateverTheLocale()
{
    // the process runs under LANG=C: the readings print with the decimal comma of the legend's limits
    QLocale::setDefault(QLocale::c());
    // The default locale is process-wide, and a failed check returns early. The guard restores it
    // on each way out, so later tests still read numbers with a decimal comma.
    const auto restore =
        qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); });
    TF_RMapaRegistroPHV11 w;
    run(w, json());
    QStringList readings = texts(json(), QStringLiteral("ppDBTextLinhaPh"));
    // Sorted because only the format matters here. The texts are equally long, so sorting them as
    // strings gives numeric order.
    readings.sort();
    QCOMPARE(readings, (QStringList{"5,50", "5,50", "5,60", "5,70", "5,90", "6,30"}));
    QCOMPARE(texts(json(), QStringLiteral("ppDBTextLegendaGeralPh")),
             (QStringList{">= 5,50 E <= 6,00", ">= 5,40 E <= 5,80"}));
}

// The widgets need the application object before the test runs. The result of qExec() becomes the
// exit code, which is 0 only if no test failed.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_R10Window test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_r10window.moc"
