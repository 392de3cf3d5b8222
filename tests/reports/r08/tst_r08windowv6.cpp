/*
 * Runs version 6 of the chamber map on a small plant and checks its summary, its printed elements
 * and its PDF, with version 8 for comparison. init() makes a new plant database and session for
 * every test, and run() drives a window into an output file; the tests then read the data module
 * through summaryRows() or the JSON through items() and texts(). Version 6 puts typed chambers
 * into the summary query's text in place of a marker, and keeps that summary when the report is
 * generated again. A window is made only after the session is connected.
 */
#include "db/error.h"
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/fixturebuilder.h"
#include "reports/r08/R08DataModule.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV6.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV8.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

const QDate Dia(2026, 3, 2);

// A whole-carcass day in chambers 3 and 4, and one carcass in the inactive chamber 5.
struct Plant
{
    explicit Plant(const QString &path)
        : fb(path), co(fb.company(12)), line(fb.line(co, QStringLiteral("Abate Bovino"))),
          ue(fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"))),
          normal(fb.typification(QStringLiteral("N"), QStringLiteral("Normal")))
    {
        auto c3 = fb.chamber(co, 3, QStringLiteral("Câmara 3"));
        auto c4 = fb.chamber(co, 4, QStringLiteral("Câmara 4"));
        auto c5 = fb.chamber(co, 5, QStringLiteral("Câmara 5")).inactive();
        auto lot = fb.lot(fb.order(line), 1, Dia).destination(ue);
        int seq = 0;
        // Sequences 1 to 4: two carcasses in chamber 3, one in 4 and one in the inactive 5. All
        // conform to UE, so the expected summary counts 2 and 1 and has no row for chamber 5.
        for (const auto &chamber : {c3, c3, c4, c5})
            fb.carcass(lot, ++seq)
                .typification(normal)
                .chamber(chamber)
                .conforms(QStringLiteral("CAM"), QStringLiteral("AB"), {ue});
        Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                    .arg(fb.serverName(), FixtureBuilder::User));
    }

    FixtureBuilder fb;
    FixtureBuilder::Company co;
    FixtureBuilder::Line line;
    FixtureBuilder::Destination ue;
    FixtureBuilder::Typification normal;
};

QList<QJsonObject> items(const QString &jsonFile, const QString &element)
{
    // An unreadable file gives the same empty list as an element that was not printed, so a check
    // for absence needs a check for presence beside it.
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QJsonObject> found;
    for (const QJsonValue &page : QJsonDocument::fromJson(f.readAll())["pages"].toArray()) {
        for (const QJsonValue &item : page["items"].toArray()) {
            if (item["element"].toString() == element)
                found.append(item.toObject());
        }
    }
    return found;
}

QStringList texts(const QList<QJsonObject> &found)
{
    QStringList out;
    for (const QJsonObject &item : found)
        out.append(item["text"].toString());
    return out;
}

// Every row of the summary as text, to compare two windows' summaries.
QStringList summaryRows(R08DataModule &dm)
{
    QStringList rows;
    db::DataSet &resumo = dm.cds_Resumo;
    // Moves the data set's cursor and leaves it past the last row. An empty field stays visible
    // between its bars: "3 - Câmara 3|UE|UE||2|0|2" has no anomalies.
    for (resumo.first(); !resumo.eof(); resumo.next()) {
        QStringList fields;
        for (const char *name : {"CAMARA", "CLASSIFICACAO_RASTREABILIDADE", "STATUS", "ANOMALIAS",
                                 "CLASSIFICADOS", "DESCLASSIFICADOS", "TOTAL_CAMARA"})
            fields.append(resumo.fieldByName(QString::fromLatin1(name)).asString());
        rows.append(fields.join(QLatin1Char('|')));
    }
    return rows;
}

} // namespace

class tst_R08WindowV6 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyChamberBoxGivesTheSummaryOfVersion8();
    void typedChambersRestrictTheSummaryOfTheirRunOnly();
    void chamberCodeNotAWholeNumberStopsBeforeAnyStatement();
    void regeneratingPrintsTheRunsSummary();
    void conformeParaSwitch_data();
    void conformeParaSwitch();
    void pdfReadsBack();

private:
    // Shows the window for the fixture day with `chambers` in the chamber box and runs it into `out`.
    void run(R08Window &w, const QString &chambers, const QString &out);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Plant> m_plant;
};

void tst_R08WindowV6::initTestCase()
{
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_R08WindowV6::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_plant = std::make_unique<Plant>(m_dir->filePath(QStringLiteral("plant.db")));
}

void tst_R08WindowV6::cleanup()
{
    // The session is closed before the builder and the directory that holds its database file go.
    Library::exit();
    m_plant.reset();
    m_dir.reset();
}

void tst_R08WindowV6::run(R08Window &w, const QString &chambers, const QString &out)
{
    if (!w.isVisible())
        w.show();
    w.panel->setSlaughterDate(Dia);
    w.panel->edtCamara->setPlainText(chambers);
    w.setOutputFile(out);
    // Called directly and not through the button's click, so that an exception thrown by the run
    // comes back to the test; chamberCodeNotAWholeNumberStopsBeforeAnyStatement() catches its
    // db::Error from here.
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
}

void tst_R08WindowV6::emptyChamberBoxGivesTheSummaryOfVersion8()
{
    TF_RMapeamentoCamaraResfriamentoV8 v8;
    run(v8, QString(), m_dir->filePath(QStringLiteral("v8.json")));
    const QStringList expected = summaryRows(v8.dataModule());

    TF_RMapeamentoCamaraResfriamentoV6 v6;
    const QString out = m_dir->filePath(QStringLiteral("v6.json"));
    run(v6, QString(), out);
    QCOMPARE(summaryRows(v6.dataModule()), expected);
    // Compared with literal rows too, so that two windows wrong in the same way would not pass.
    QCOMPARE(expected, (QStringList{"3 - Câmara 3|UE|UE||2|0|2", "4 - Câmara 4|UE|UE||1|0|1"}));
    // no condition took the marker's place
    QCOMPARE(v6.dataModule().Q_Resumo.text(), v6.sqlResumoOriginal);
    QVERIFY(v6.sqlResumoOriginal.contains(R08DataModule::FiltroIdCamaras));
    QCOMPARE(texts(items(out, QStringLiteral("ppDBCalcTotalCamara"))), QStringList{"3"});
}

void tst_R08WindowV6::typedChambersRestrictTheSummaryOfTheirRunOnly()
{
    TF_RMapeamentoCamaraResfriamentoV6 w;
    const QString out = m_dir->filePath(QStringLiteral("v6.json"));
    // Blanks and the empty line are dropped and two codes remain, 4 and 5. Chamber 5 is inactive,
    // so one row comes back although both are in the condition.
    run(w, QStringLiteral("  4\n\n5"), out);
    QCOMPARE(summaryRows(w.dataModule()), QStringList{"4 - Câmara 4|UE|UE||1|0|1"});
    const QString first = w.dataModule().Q_Resumo.text();
    QCOMPARE(first.count(QStringLiteral("AND C.CODIGO_CAMARA IN (4, 5)")), 4);
    QVERIFY(!first.contains(R08DataModule::FiltroIdCamaras));

    // The same window again: the text has to be built from the template with its marker, not from
    // the previous run's text, or chambers 4 and 5 would stay in it.
    run(w, QStringLiteral("3"), out);
    QCOMPARE(summaryRows(w.dataModule()), QStringList{"3 - Câmara 3|UE|UE||2|0|2"});
    const QString second = w.dataModule().Q_Resumo.text();
    QCOMPARE(second.count(QStringLiteral("AND C.CODIGO_CAMARA IN (3)")), 4);
    QVERIFY(!second.contains(QStringLiteral("IN (4")));
    QCOMPARE(texts(items(out, QStringLiteral("ppDBText20"))), QStringList{"3 - Câmara 3"});
    QCOMPARE(texts(items(out, QStringLiteral("ppDBCalcTotalCamara"))), QStringList{"2"});
}

void tst_R08WindowV6::chamberCodeNotAWholeNumberStopsBeforeAnyStatement()
{
    TF_RMapeamentoCamaraResfriamentoV6 w;
    const QString out = m_dir->filePath(QStringLiteral("v6.json"));
    try {
        // The first code is good and the second is not: the run has to check the whole box before
        // it uses any of it, and the error has to quote the refused line.
        run(w, QStringLiteral("3\n4) OR (1=1"), out);
        QFAIL("a chamber code that is no whole number must stop the run");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("4) OR (1=1")), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(out));
    // nothing was opened and the summary's text is still its template
    QVERIFY(!w.dataModule().cds_Relatorio.isActive());
    QVERIFY(!w.dataModule().cds_Resumo.isActive());
    QCOMPARE(w.dataModule().Q_Resumo.text(), w.sqlResumoOriginal);
    // Without this, two empty texts would make the compare above pass.
    QVERIFY(!w.sqlResumoOriginal.isEmpty());
}

void tst_R08WindowV6::regeneratingPrintsTheRunsSummary()
{
    TF_RMapeamentoCamaraResfriamentoV6 v6;
    TF_RMapeamentoCamaraResfriamentoV8 v8;
    for (R08Window *w : {static_cast<R08Window *>(&v6), static_cast<R08Window *>(&v8)}) {
        run(*w, QString(), m_dir->filePath(QStringLiteral("r08.json")));
        // a generation from the preview after the date box changed to a day without slaughter
        w->panel->setSlaughterDate(Dia.addDays(1));
        // Starts the report directly, without run() and its click. Version 6 still has the two
        // chambers of the fixture day, while version 8 ends with the summary of the day now in the
        // box, which is empty.
        w->ppRel().generate();
    }
    QCOMPARE(summaryRows(v6.dataModule()).size(), 2);
    QCOMPARE(summaryRows(v8.dataModule()).size(), 0);
}

void tst_R08WindowV6::conformeParaSwitch_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("ticked") << true;
    QTest::newRow("not ticked") << false;
}

void tst_R08WindowV6::conformeParaSwitch()
{
    QFETCH(bool, shown);
    TF_RMapeamentoCamaraResfriamentoV6 w;
    w.chkExibirConformePara->setChecked(shown);
    const QString out = m_dir->filePath(QStringLiteral("v6.json"));
    run(w, QString(), out);
    // With the box ticked an element must be found (false != true), without the tick it must not
    // (true != false).
    for (const char *name : {"ppLabel17", "ppShape33", "ppShape45", "ppDBText4", "ppDBCalc1",
                             "ppShapeTotalLote", "ppLabelResumoConformePara", "ppLegendaConformeParaTitulo"})
        QVERIFY2(items(out, QString::fromLatin1(name)).isEmpty() != shown, name);
    // Not tied to the tick: three carcasses lie in the active chambers 3 and 4, and the counts are
    // the same in both data rows.
    QCOMPARE(items(out, QStringLiteral("ppDBTextLinhaMotivo")).size(), 3);
    QCOMPARE(items(out, QStringLiteral("ppLabelCabSisbov")).size(), 2); // one column on each chamber's page
}

void tst_R08WindowV6::pdfReadsBack()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    TF_RMapeamentoCamaraResfriamentoV6 w;
    const QString out = m_dir->filePath(QStringLiteral("r08v6.pdf"));
    run(w, QString(), out);
    QProcess p;
    // -layout keeps the columns as on the page, and the last "-" sends the text to standard
    // output.
    p.start(pdftotext, {QStringLiteral("-layout"), out, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The heading "Motivo Desclassificação" is broken by a hyphen over two lines, so its halves
    // are looked for apart.
    for (const char *expected : {"Mapeamento de Câmaras de Resfriamento", "4 - Câmara 4", "Motivo Des-",
                                 "classificação", "Total de Carcaças na Câmara:", "Legenda Habilitações"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_R08WindowV6 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_r08windowv6.moc"
