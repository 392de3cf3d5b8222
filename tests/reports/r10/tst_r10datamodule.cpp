/*
 * Checks the rows R10DataModule gives for a half-carcass plant: chamber openings, their readings,
 * totals, lots, legends and the code lists staged for them. A test that needs data fills a Plant
 * in a new database file, calls connect() and only then makes the data module. AbrirRelatorio()
 * opens the master and AbrirRelatorioItem() the readings; totals and lots come after, and
 * PrepararAnomalias() has to stage the codes before a legend is opened. Readings and lots follow
 * the master's current row, so moving the master changes them. column() and staged() turn results
 * into text for the compares.
 */
#include "db/dataset.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/databasehelpers.h"
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "plantdb/fixturebuilder.h"
#include "plantdb/plantauthorizer.h"
#include "reports/r10/R10DataModule.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using library::Library;
using plantdb::FixtureBuilder;
using Filtros = R10DataModule::Filtros;

namespace {

const QDate Dia(2026, 3, 2);

// One column of every visible row of a data set, as text (null as "<null>").
QStringList column(db::DataSet &data, const QString &name)
{
    QStringList values;
    // The field is fetched once and read on each row, so it follows the cursor. The cursor goes
    // back to the first row afterwards, and a test that uses column() on the master finds the
    // detail sets on the first opening again.
    const db::Field field = data.fieldByName(name);
    for (data.first(); !data.eof(); data.next())
        values.append(field.isNull() ? QStringLiteral("<null>") : field.asString());
    data.first();
    return values;
}

QStringList staged(int key)
{
    // Reads the staging list through the session's own connection, in the order in which the rows
    // were inserted, so the compares also check the order of staging.
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(
        QStringLiteral("SELECT CARACTER, NUMERO FROM ORVEN.CLAUSULA_IN WHERE CHAVE = :k ORDER BY ROWID"));
    query.bindInteger(QStringLiteral("k"), key);
    return column(query.openDataSet(), QStringLiteral("CARACTER"));
}

// Runs a statement on the session's own connection, below the dialect (a trigger on the staging list).
void raw(const QString &sql)
{
    // A trigger on the session's staging table is the plant's DBA's doing, not the library user's.
    QSqlQuery q(Global_Library->DBXConnection.sqlDatabase());
    // Set inside the callback and checked after it. QVERIFY2 in a helper ends only the helper: the
    // test is marked as failed, but its next lines still run.
    bool done = false;
    plantdb::PlantAuthorizer::asOwner(Global_Library->DBXConnection.sqlDatabase(),
                                      [&] { done = q.exec(sql); });
    QVERIFY2(done, qPrintable(q.lastError().text()));
}

// A half-carcass company with one slaughter line, a cooling chamber, destinations with pH limits and
// a lot; each test adds the carcasses, openings and readings its behaviour needs, then connects.
struct Plant
{
    // UE has two pH ranges, 5.4 to 5.8 and, with maturation, 5.5 to 6.0, while CE is given none.
    // The lot is destined to UE, which is what a carcass without a destination of its own falls
    // back to.
    explicit Plant(const QString &path)
        : fb(path), co(fb.company(12).halfCarcass(true)), line(fb.line(co, QStringLiteral("Abate Bovino"))),
          c3(fb.chamber(co, 3, QStringLiteral("Câmara"))),
          ue(fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"))
                 .ph(5.4, 5.8)
                 .phMatured(5.5, 6.0)),
          ce(fb.destination(QStringLiteral("CE"), QStringLiteral("Chile"))),
          normal(fb.typification(QStringLiteral("N"), QStringLiteral("Normal"))),
          lot1(fb.lot(fb.order(line), 1, Dia).destination(ue))
    {
        fb.reason(12, QStringLiteral("HEM"), QStringLiteral("Hematoma"));
    }

    // The result defaults to an approved "EX"; a null QVariant makes a carcass without a result,
    // which is not the same as leaving the argument out.
    FixtureBuilder::Carcass carcass(int sequence, const QVariant &result = QStringLiteral("EX"))
    {
        return fb.carcass(lot1, sequence).typification(normal).result(result);
    }

    // To be called after the test's data are in and before the data module is made, which takes
    // the library's connection.
    void connect()
    {
        Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                    .arg(fb.serverName(), FixtureBuilder::User));
    }

    Filtros filtros(int situacao = 2) const
    {
        Filtros f;
        f.idLinhaProducao = line.id();
        f.dataAbate = Dia;
        f.situacao = situacao;
        return f;
    }

    // Initialised in this order, each from those above it: co needs fb, line needs co, and lot1
    // needs line and ue. Moving a member up or down can break the constructor.
    FixtureBuilder fb;
    FixtureBuilder::Company co;
    FixtureBuilder::Line line;
    FixtureBuilder::Chamber c3;
    FixtureBuilder::Destination ue;
    FixtureBuilder::Destination ce;
    FixtureBuilder::Typification normal;
    FixtureBuilder::Lot lot1;
};

// Master and readings of a run, the way the window opens them.
void abrir(R10DataModule &dm, const Filtros &f)
{
    // The master comes first: the readings shown are those of its current row.
    dm.AbrirRelatorio(f);
    dm.AbrirRelatorioItem(f);
}

} // namespace

class tst_R10DataModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void masterColumns();
    void situation_data();
    void situation();
    void sideDestination_data();
    void sideDestination();
    void headsCountEveryFilteredReading_data();
    void headsCountEveryFilteredReading();
    void twoOpeningsAndTwoChambersSharingADescription();
    void rejectedVerdictsShareOneTotalRow();
    void filters_data();
    void filters();
    void anomalyTextPrintedCutAt40StagedWhole();
    void anomalyItemsThatCannotBeStagedAreSkipped();
    void destinationThatCannotBeStagedFails();
    void legendRanges_data();
    void legendRanges();
    void disqualificationReasonsCounted();
    void idListsOfAtMostAThousand();
    void grandTotalsAndGeneralLegendInMemory();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("plant.db")); }
};

void tst_R10DataModule::initTestCase()
{
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
}

void tst_R10DataModule::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_R10DataModule::cleanup()
{
    Library::exit();
    m_dir.reset();
}

void tst_R10DataModule::masterColumns()
{
    Plant p(path());
    p.co.sif(QStringLiteral("SIF 9")).city(QStringLiteral("Goiânia"), QStringLiteral("GO"));
    // One approved reading in one opening, closed at 18:00 on the day and opened at 23:30 on the
    // next: 24 h plus 5 h 30 min.
    p.fb.opening(p.c3, p.line, Dia)
        .closed(QDateTime(Dia, QTime(18, 0)))
        .opened(QDateTime(Dia.addDays(1), QTime(23, 30)))
        .maturation(1)
        .reading(p.carcass(1), 1, 5.6);
    p.connect();

    R10DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.filtros(0));
    QCOMPARE(dm.cds_Relatorio.recordCount(), 1);
    auto value = [&](const char *name) { return dm.cds_Relatorio.fieldByName(QLatin1String(name)); };
    QCOMPARE(value("SIF").asString(), QStringLiteral("Serviço de Inspeção Federal - SIF 9 - Goiânia-GO"));
    QCOMPARE(value("DESCRICAO_LINHA").asString(), QStringLiteral("Abate Bovino"));
    QCOMPARE(value("DESCRICAO_CAMARA").asString(), QStringLiteral("3 - Câmara"));
    QCOMPARE(value("CODIGO_CAMARA").asInteger(), 3);
    QCOMPARE(value("USUARIO").asString(), FixtureBuilder::User);
    QCOMPARE(value("DESC_MATURACA").asString(), QStringLiteral("MATURAÇÃO"));
    QCOMPARE(value("SITUACAO_FILTRO").asString(), QStringLiteral("Conforme"));
    QCOMPARE(value("DATA_FECHAMENTO_CAMARA").asDateTime(), QDateTime(Dia, QTime(18, 0)));
    // 29 h 30 min in the cold, printed hh:mm whatever sign the plant's routine gives
    QCOMPARE(value("TOTAL_HORAS").asString().remove(QLatin1Char('-')), QStringLiteral("29:30"));
    // A reading covers one side, so one reading is half a head.
    QCOMPARE(value("TOTAL_CABECAS_CAMARA").asFloat(), 0.5);
}

void tst_R10DataModule::situation_data()
{
    QTest::addColumn<int>("situacao");
    QTest::addColumn<QStringList>("sequences");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Conforme: approved carcasses only, a null result is left out")
        << 0 << QStringList{"1"} << "Conforme";
    QTest::newRow("Não Conforme: not approved, a null result is left out")
        << 1 << QStringList{"2"} << "Não Conforme";
    QTest::newRow("Todas: every carcass") << 2 << QStringList{"1", "2", "3"} << "Todas";
    QTest::newRow("any other value selects nothing") << 3 << QStringList{} << QString();
}

void tst_R10DataModule::situation()
{
    QFETCH(int, situacao);
    QFETCH(QStringList, sequences);
    QFETCH(QString, caption);
    Plant p(path());
    auto o = p.fb.opening(p.c3, p.line, Dia);
    // One carcass for each case: 1 approved, 2 rejected, 3 without a result. Neither 0 nor 1 takes
    // the third, so only 2 returns all three.
    o.reading(p.carcass(1), 1, 5.5).reading(p.carcass(2, QStringLiteral("NR")), 1, 5.6);
    o.reading(p.carcass(3, QVariant()), 1, 5.7);
    p.connect();

    R10DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.filtros(situacao));
    QCOMPARE(dm.cds_Relatorio.isEmpty(), sequences.isEmpty());
    // With no master row there is nothing for the other data sets to follow, so the data row for 3
    // ends here and its empty caption is not compared.
    if (sequences.isEmpty())
        return;
    QCOMPARE(dm.cds_Relatorio.fieldByName(QStringLiteral("SITUACAO_FILTRO")).asString(), caption);
    dm.AbrirRelatorioItem(p.filtros(situacao));
    QCOMPARE(column(dm.cds_RelatorioItem, QStringLiteral("SEQUENCIAL")), sequences);
    dm.AbrirTotal(p.filtros(situacao));
    QCOMPARE(dm.CDS_Total.fieldByName(QStringLiteral("QTDE_TOTAL")).asInteger(), sequences.size());
    dm.AbrirLotes(p.filtros(situacao));
    QCOMPARE(column(dm.cds_lotes, QStringLiteral("LOTE")), QStringList{"1"});
}

void tst_R10DataModule::sideDestination_data()
{
    // A null string means that the side has no destination of its own. Side B falls back to side
    // A's, then to the lot's UE; side A goes straight to the lot's.
    QTest::addColumn<QString>("phA");
    QTest::addColumn<QString>("phB");
    QTest::addColumn<QStringList>("destinations"); // side A, side B
    QTest::newRow("each side its own pH destination") << "CE"
                                                      << "CH" << QStringList{"CE", "CH"};
    QTest::newRow("side B falls back to side A's") << "CE" << QString() << QStringList{"CE", "CE"};
    QTest::newRow("both fall back to the lot's") << QString() << QString() << QStringList{"UE", "UE"};
    QTest::newRow("side A never looks at side B's") << QString() << "CH" << QStringList{"UE", "CH"};
}

void tst_R10DataModule::sideDestination()
{
    QFETCH(QString, phA);
    QFETCH(QString, phB);
    QFETCH(QStringList, destinations);
    Plant p(path());
    auto ch = p.fb.destination(QStringLiteral("CH"), QStringLiteral("China"));
    QHash<QString, FixtureBuilder::Destination> bySigla{{"CE", p.ce}, {"CH", ch}};
    auto c = p.carcass(1);
    if (!phA.isNull())
        c.phDestination(*bySigla.constFind(phA));
    if (!phB.isNull())
        c.phDestinationB(*bySigla.constFind(phB));
    // Side 2 is added first and side 1 second, yet the compare expects A before B, so the order
    // comes from the side and not from the insertion.
    p.fb.opening(p.c3, p.line, Dia).reading(c, 2, 5.9).reading(c, 1, 5.5);
    p.connect();

    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, p.filtros());
    QCOMPARE(column(dm.cds_RelatorioItem, QStringLiteral("BANDA")), (QStringList{"A", "B"}));
    QCOMPARE(column(dm.cds_RelatorioItem, QStringLiteral("PROCEDENCIA")), destinations);
    QCOMPARE(column(dm.cds_RelatorioItem, QStringLiteral("SEQUENCIA_ABATE")), (QStringList{"1-A", "1-B"}));
    dm.PrepararAnomalias(p.filtros());
    // What is staged is the destination after the fallback, one entry per reading, with duplicates
    // kept.
    QCOMPARE(staged(R10DataModule::ChaveHabilitacoes), destinations);
}

void tst_R10DataModule::headsCountEveryFilteredReading_data()
{
    QTest::addColumn<bool>("oddBand");
    QTest::addColumn<double>("heads");
    QTest::newRow("three readings give one and a half heads") << false << 1.5;
    QTest::newRow("a side other than 1 and 2 counts in the heads only") << true << 2.0;
}

void tst_R10DataModule::headsCountEveryFilteredReading()
{
    QFETCH(bool, oddBand);
    QFETCH(double, heads);
    Plant p(path());
    auto o = p.fb.opening(p.c3, p.line, Dia);
    auto c1 = p.carcass(1);
    // Two sides of carcass 1 and one of carcass 2 make 3 readings, 1.5 heads. The reading with
    // side 3 makes it 4 and 2.0 heads, but it appears in neither the list, the total nor the
    // staged codes.
    o.reading(c1, 1, 5.5).reading(c1, 2, 5.6).reading(p.carcass(2), 1, 5.7);
    if (oddBand)
        o.reading(p.carcass(3), 3, 5.8);
    p.connect();

    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, p.filtros());
    QCOMPARE(dm.cds_Relatorio.fieldByName(QStringLiteral("TOTAL_CABECAS_CAMARA")).asFloat(), heads);
    QCOMPARE(column(dm.cds_RelatorioItem, QStringLiteral("SEQUENCIA_ABATE")),
             (QStringList{"1-A", "1-B", "2-A"}));
    dm.AbrirTotal(p.filtros());
    QCOMPARE(dm.CDS_Total.fieldByName(QStringLiteral("QTDE_TOTAL")).asInteger(), 3);
    dm.PrepararAnomalias(p.filtros());
    QCOMPARE(staged(R10DataModule::ChaveHabilitacoes).size(), 3);
    dm.AbrirLotes(p.filtros());
    QCOMPARE(column(dm.cds_lotes, QStringLiteral("LOTE")), QStringList{"1"});
}

void tst_R10DataModule::twoOpeningsAndTwoChambersSharingADescription()
{
    Plant p(path());
    auto c4 = p.fb.chamber(p.co, 4, QStringLiteral("Câmara")).number(4);
    auto lot2 = p.fb.lot(p.fb.order(p.line), 2, Dia).destination(p.ue);
    auto c1 = p.carcass(1);
    // Chamber 3 is opened twice: with maturation for both sides of carcass 1 in lot 1, and without
    // for one side of carcass 2 in lot 2. Between them chamber 4, which has the same description,
    // takes one side of carcass 3.
    p.fb.opening(p.c3, p.line, Dia)
        .maturation(1)
        .reading(c1, 1, 5.5, "EX", &p.ue)
        .reading(c1, 2, 5.6, "EX", &p.ue);
    p.fb.opening(c4, p.line, Dia).reading(p.carcass(3), 1, 5.5, "EX", &p.ue);
    p.fb.opening(p.c3, p.line, Dia)
        .maturation(0)
        .reading(p.fb.carcass(lot2, 2).typification(p.normal).result("NR"), 1, 6.1, "NR", &p.ue);
    p.connect();

    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, p.filtros());
    QCOMPARE(column(dm.cds_Relatorio, QStringLiteral("DESCRICAO_CAMARA")),
             (QStringList{"3 - Câmara", "3 - Câmara", "4 - Câmara"}));
    // both chambers are described "Câmara": each counts the readings of both
    QCOMPARE(column(dm.cds_Relatorio, QStringLiteral("TOTAL_CABECAS_CAMARA")), QStringList(3, "2"));
    // QStringList(3, "2") above is a list of three entries "2", from 4 readings at half a head
    // each. The readings follow one opening: two for the first, where column() has left the
    // master.
    QCOMPARE(dm.cds_RelatorioItem.recordCount(), 2);
    dm.cds_Relatorio.next();
    QCOMPARE(column(dm.cds_RelatorioItem, QStringLiteral("LOTE")), QStringList{"2"});
    // the lots follow the chamber: both openings of chamber 3, whichever of them is current
    dm.AbrirLotes(p.filtros());
    QCOMPARE(column(dm.cds_lotes, QStringLiteral("LOTE")), (QStringList{"1", "2"}));
    dm.cds_Relatorio.next();
    QCOMPARE(column(dm.cds_lotes, QStringLiteral("LOTE")), QStringList{"1"});
    // Back to the second opening of chamber 3, so that the totals below are asked for from an
    // opening other than the first.
    dm.cds_Relatorio.first();
    dm.cds_Relatorio.next();

    // the chamber's totals and legend cover both its openings
    dm.AbrirTotal(p.filtros());
    // Two rows, approved and rejected, each carrying the chamber's total: 2 readings of the first
    // opening plus 1 of the second.
    QCOMPARE(column(dm.CDS_Total, QStringLiteral("QTDE_TOTAL")), QStringList(2, "3"));
    dm.PrepararAnomalias(p.filtros());
    dm.AbrirLegenda();
    QStringList headings = column(dm.CDS_Legenda, QStringLiteral("DESCRICAO_PH"));
    headings.sort();
    QCOMPARE(headings, (QStringList{"pH Aceito", "pH Aceito Maturacao"}));
    dm.cds_Relatorio.next();
    dm.AbrirTotal(p.filtros());
    QCOMPARE(column(dm.CDS_Total, QStringLiteral("QUANTIDADE")), QStringList{"1"});
}

void tst_R10DataModule::rejectedVerdictsShareOneTotalRow()
{
    Plant p(path());
    auto o = p.fb.opening(p.c3, p.line, Dia);
    int seq = 0;
    // Two approved and two rejected, the latter under different codes. The approved and rejected
    // rows then show the same status and the same quantity, 2, and totalReprovadoDestacado(),
    // asked on each row in turn, is what tells them apart.
    for (const char *verdict : {"EX", "NR", "NE", "EX"}) {
        auto c = p.carcass(++seq, QString::fromLatin1(verdict));
        c.conforms(QStringLiteral("PH"), QStringLiteral("A"), {p.ue})
            .conforms(QStringLiteral("PH"), QStringLiteral("B"), {p.ue});
        o.reading(c, 1, 5.5, verdict, &p.ue);
    }
    p.connect();

    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, p.filtros());
    dm.AbrirTotal(p.filtros());
    // "NR" and "NE" are both rejected: one row for them, and it is the one told apart from its twin
    QCOMPARE(column(dm.CDS_Total, QStringLiteral("STATUS")), (QStringList{"UE", "UE"}));
    QCOMPARE(column(dm.CDS_Total, QStringLiteral("QUANTIDADE")), (QStringList{"2", "2"}));
    QList<bool> marked;
    for (dm.CDS_Total.first(); !dm.CDS_Total.eof(); dm.CDS_Total.next())
        marked.append(dm.totalReprovadoDestacado());
    QCOMPARE(marked, (QList<bool>{false, true}));
}

void tst_R10DataModule::filters_data()
{
    QTest::addColumn<QStringList>("chambers");
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<QStringList>("lots");
    QTest::addColumn<QStringList>("listed"); // chamber/sequence of the readings listed
    // "3/1" stands twice because both sides of carcass 1 are read.
    QTest::newRow("no filter") << QStringList{} << QStringList{} << QStringList{}
                               << QStringList{"3/1", "3/1", "4/2"};
    QTest::newRow("chamber by code") << QStringList{"4"} << QStringList{} << QStringList{}
                                     << QStringList{"4/2"};
    // Carcass 1 has CE on side B only; its side A takes the lot's UE. A filter on UE therefore
    // leaves one of its two readings, and carcass 2 in chamber 4.
    QTest::newRow("destination: each reading by its own side's rule")
        << QStringList{} << QStringList{"UE"} << QStringList{} << QStringList{"3/1", "4/2"};
    // Side B's reading of carcass 1 would match CE by itself, but its chamber is not opened on the
    // strength of side B, so nothing is listed.
    QTest::newRow("side B's own destination does not open its chamber")
        << QStringList{} << QStringList{"CE"} << QStringList{} << QStringList{};
    QTest::newRow("lot") << QStringList{} << QStringList{} << QStringList{"2"} << QStringList{"4/2"};
}

void tst_R10DataModule::filters()
{
    QFETCH(QStringList, chambers);
    QFETCH(QStringList, destinations);
    QFETCH(QStringList, lots);
    QFETCH(QStringList, listed);
    Plant p(path());
    auto c4 = p.fb.chamber(p.co, 4, QStringLiteral("Câmara 4")).number(4);
    p.fb.chamber(p.co, 5, QStringLiteral("Câmara 5")).inactive();
    auto lot2 = p.fb.lot(p.fb.order(p.line), 2, Dia).destination(p.ue);
    auto c1 = p.carcass(1).phDestinationB(p.ce);
    p.fb.opening(p.c3, p.line, Dia).reading(c1, 1, 5.5).reading(c1, 2, 5.6);
    p.fb.opening(c4, p.line, Dia).reading(p.fb.carcass(lot2, 2).typification(p.normal).result("EX"), 1, 5.5);
    p.connect();

    Filtros f = p.filtros();
    // The codes go into the session's staging list, each filter under its own key, before the data
    // module opens anything. They can be staged only once connect() has made the session.
    for (const QString &c : chambers)
        InsertClausulaIn(R10DataModule::ChaveCamaras, QVariant(c.toInt()));
    for (const QString &d : destinations)
        InsertClausulaIn(R10DataModule::ChaveProcedencias, QVariant(d));
    for (const QString &l : lots)
        InsertClausulaIn(R10DataModule::ChaveLotes, QVariant(l.toInt()));
    // The flags belong to the lists: 0 leaves a filter out, so an empty list does not mean that
    // nothing matches.
    f.filtrarCamara = chambers.isEmpty() ? 0 : 1;
    f.filtrarProcedencia = destinations.isEmpty() ? 0 : 1;
    f.filtrarLote = lots.isEmpty() ? 0 : 1;

    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, f);
    QStringList got;
    for (dm.cds_Relatorio.first(); !dm.cds_Relatorio.eof(); dm.cds_Relatorio.next()) {
        for (dm.cds_RelatorioItem.first(); !dm.cds_RelatorioItem.eof(); dm.cds_RelatorioItem.next())
            got.append(dm.cds_Relatorio.fieldByName(QStringLiteral("CODIGO_CAMARA")).asString() +
                       QLatin1Char('/') +
                       dm.cds_RelatorioItem.fieldByName(QStringLiteral("SEQUENCIAL")).asString());
    }
    QCOMPARE(got, listed);
}

void tst_R10DataModule::anomalyTextPrintedCutAt40StagedWhole()
{
    Plant p(path());
    auto c = p.carcass(1);
    // Twelve codes of four digits take five characters each with the comma, so 40 characters hold
    // eight codes and end in the comma after 1008. The ninth is cut off whole.
    for (int code = 1001; code <= 1012; ++code)
        c.anomaly(QStringLiteral("A"), QStringLiteral("PH"), code);
    c.anomaly(QStringLiteral("B"), QStringLiteral("PH"), 12);
    p.fb.opening(p.c3, p.line, Dia).reading(c, 1, 5.5).reading(c, 2, 5.6);
    p.connect();

    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, p.filtros());
    const QString cut = QStringLiteral("1001,1002,1003,1004,1005,1006,1007,1008,");
    QCOMPARE(column(dm.cds_RelatorioItem, QStringLiteral("ANOMALIAS")), (QStringList{cut, "12"}));
    // the reasons' legend counts every code of the reading, not only those printed
    dm.PrepararAnomalias(p.filtros());
    QCOMPARE(staged(R10DataModule::ChaveAnomalias),
             (QStringList{"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008", "1009", "1010",
                          "1011", "1012", "12"}));
    QCOMPARE(staged(R10DataModule::ChaveHabilitacoes), (QStringList{"UE", "UE"}));
}

void tst_R10DataModule::anomalyItemsThatCannotBeStagedAreSkipped()
{
    Plant p(path());
    auto c = p.carcass(1)
                 .anomaly(QStringLiteral("A"), QStringLiteral("PH"), 12)
                 .anomaly(QStringLiteral("A"), QStringLiteral("PH"), 15);
    // Comes after 15, so it shows that the staging goes on past a refused code and does not merely
    // stop without an error.
    c.anomaly(QStringLiteral("A"), QStringLiteral("PH"), 17);
    p.fb.opening(p.c3, p.line, Dia).reading(c, 1, 5.5);
    p.connect();
    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, p.filtros());
    // Made after connect(), since a temporary trigger belongs to the connection that creates it.
    // The 6 has to be the value of ChaveAnomalias: with another key, 15 would be staged and the
    // compare below would fail.
    raw(QStringLiteral("CREATE TEMP TRIGGER recusa_15 BEFORE INSERT ON ORVEN__CLAUSULA_IN "
                       "WHEN NEW.CHAVE = 6 AND NEW.CARACTER = '15' "
                       "BEGIN SELECT RAISE(ABORT, 'ORA-01400: recusado'); END"));
    dm.PrepararAnomalias(p.filtros());
    QCOMPARE(staged(R10DataModule::ChaveAnomalias), (QStringList{"12", "17"}));
}

void tst_R10DataModule::destinationThatCannotBeStagedFails()
{
    Plant p(path());
    p.fb.opening(p.c3, p.line, Dia).reading(p.carcass(1), 1, 5.5);
    p.connect();
    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, p.filtros());
    // Refuses every insert under key 5, whatever its text, so the first destination code already
    // fails.
    raw(QStringLiteral(
        "CREATE TEMP TRIGGER recusa_ue BEFORE INSERT ON ORVEN__CLAUSULA_IN "
        "WHEN NEW.CHAVE = 5 BEGIN SELECT RAISE(ABORT, 'ORA-12899: valor grande demais'); END"));
    // An anomaly code that is refused is passed over, but a destination code is not: the error
    // comes out of PrepararAnomalias() with the database's message in it.
    try {
        dm.PrepararAnomalias(p.filtros());
        QFAIL("a destination code that cannot be staged must end the staging");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("ORA-12899")), qPrintable(e.message()));
    }
}

void tst_R10DataModule::legendRanges_data()
{
    // QVariant and not numbers, so that a row can leave maturation or a limit null.
    QTest::addColumn<QVariant>("maturacao");
    QTest::addColumn<QVariant>("minimum");
    QTest::addColumn<QVariant>("limit");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("caption");
    QTest::newRow("without maturation: normal range, both limits")
        << QVariant(0) << QVariant(5.4) << QVariant(5.8) << ">= 5,40 E <= 5,80"
        << "pH Aceito"
        << "SEM MATURAÇÃO";
    QTest::newRow("with maturation: maturation range, minimum only")
        << QVariant(1) << QVariant(5.5) << QVariant() << ">= 5,50"
        << "pH Aceito Maturacao"
        << "MATURAÇÃO";
    QTest::newRow("null maturation prints as without but takes the maturation range")
        << QVariant() << QVariant() << QVariant(6.0) << "<= 6,00"
        << "pH Aceito Maturacao"
        << "SEM MATURAÇÃO";
    // With neither limit the range is null, which column() writes as "<null>"; an empty text would
    // not pass.
    QTest::newRow("no limits: no range") << QVariant(1) << QVariant() << QVariant() << "<null>"
                                         << "pH Aceito Maturacao"
                                         << "MATURAÇÃO";
}

void tst_R10DataModule::legendRanges()
{
    QFETCH(QVariant, maturacao);
    QFETCH(QVariant, minimum);
    QFETCH(QVariant, limit);
    QFETCH(QString, range);
    QFETCH(QString, heading);
    QFETCH(QString, caption);
    Plant p(path());
    auto br = p.fb.destination(QStringLiteral("BR"), QStringLiteral("Brasil"));
    // The row's limits go into the range that should be printed and 4.0 to 4.5 into the other, so
    // a legend that took the wrong range would show 4,00 or 4,50. Null maturation goes to the
    // second branch, like 1.
    if (maturacao == QVariant(0))
        br.ph(minimum, limit).phMatured(4.0, 4.5);
    else
        br.ph(4.0, 4.5).phMatured(minimum, limit);
    p.ce.traceClass(QVariant()); // a destination without a tracing class never enters a legend
    p.fb.opening(p.c3, p.line, Dia)
        .maturation(maturacao)
        .reading(p.carcass(1).phDestination(br), 1, 5.5, "EX", &br)
        .reading(p.carcass(2).phDestination(p.ce), 1, 5.5, "EX", &p.ce)
        .reading(p.carcass(3), 1, 5.5, "EX", &br);
    p.connect();

    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, p.filtros());
    QCOMPARE(dm.cds_Relatorio.fieldByName(QStringLiteral("DESC_MATURACA")).asString(), caption);
    // AbrirLegenda() works on what PrepararAnomalias() has staged, so the order matters.
    dm.PrepararAnomalias(p.filtros());
    dm.AbrirLegenda();
    QCOMPARE(column(dm.CDS_Legenda, QStringLiteral("DESCRICAO")), QStringList{"BR - Brasil"});
    QCOMPARE(column(dm.CDS_Legenda, QStringLiteral("PH")), QStringList{range});
    QCOMPARE(column(dm.CDS_Legenda, QStringLiteral("DESCRICAO_PH")), QStringList{heading});
}

void tst_R10DataModule::disqualificationReasonsCounted()
{
    Plant p(path());
    p.fb.reason(15, QStringLiteral("CON"), QStringLiteral("Contusão"));
    // Code 12 stands on both sides of carcass 1 and counts twice. Carcass 2 has 15 once and 99,
    // for which no reason is registered, so 99 gets no row in the legend.
    auto c1 = p.carcass(1)
                  .anomaly(QStringLiteral("A"), QStringLiteral("PH"), 12)
                  .anomaly(QStringLiteral("B"), QStringLiteral("PH"), 12);
    auto c2 = p.carcass(2)
                  .anomaly(QStringLiteral("A"), QStringLiteral("PH"), 15)
                  .anomaly(QStringLiteral("A"), QStringLiteral("PH"), 99);
    p.fb.opening(p.c3, p.line, Dia).reading(c1, 1, 5.5).reading(c1, 2, 5.5).reading(c2, 1, 5.5);
    p.connect();

    R10DataModule dm(Global_Library->DBXConnection);
    abrir(dm, p.filtros());
    dm.PrepararAnomalias(p.filtros());
    dm.AbrirLegendaAnomalias();
    QCOMPARE(column(dm.cdsLegendaAnomalias, QStringLiteral("CODIGO")), (QStringList{"12", "15"}));
    QCOMPARE(column(dm.cdsLegendaAnomalias, QStringLiteral("DESCRICAO")),
             (QStringList{"Hematoma", "Contusão"}));
    QCOMPARE(column(dm.cdsLegendaAnomalias, QStringLiteral("QTDE")), (QStringList{"2", "1"}));
}

void tst_R10DataModule::idListsOfAtMostAThousand()
{
    QList<qint64> ids;
    for (qint64 i = 1; i <= 2500; ++i)
        ids.append(i);
    const QString list = R10DataModule::listaNumeros(ids, QStringLiteral("H.ID_CAMARA"));
    // 2500 ids make lists of 1000, 1000 and 500, since Oracle takes at most 1000 entries in an IN
    // list. The brackets around them keep the ORs together when another condition is joined with
    // AND; a single list needs none and has none.
    QCOMPARE(list.count(QStringLiteral("H.ID_CAMARA IN (")), 3);
    QVERIFY(list.startsWith(QStringLiteral("(H.ID_CAMARA IN (1,2,")));
    QVERIFY(list.contains(QStringLiteral(",1000) OR H.ID_CAMARA IN (1001,")));
    QCOMPARE(R10DataModule::listaNumeros({7}, QStringLiteral("X")), QStringLiteral("X IN (7)"));
}

void tst_R10DataModule::grandTotalsAndGeneralLegendInMemory()
{
    Plant p(path());
    // The plant stays empty: the rows compared here come from the calls below alone, and the
    // connection is there for the data module's constructor.
    p.connect();
    R10DataModule dm(Global_Library->DBXConnection);
    dm.LimparTotalGeral();
    dm.SomarTotalGeral(QStringLiteral("UE"), 2);
    // The sums are kept by exact spelling: "UE" gets 2 + 3 = 5, while "ue" is a row of its own
    // with 1.
    dm.SomarTotalGeral(QStringLiteral("ue"), 1);
    dm.SomarTotalGeral(QStringLiteral("UE"), 3);
    QCOMPARE(column(dm.CDS_TotalGeral, QStringLiteral("status")), (QStringList{"UE", "ue"}));
    QCOMPARE(column(dm.CDS_TotalGeral, QStringLiteral("quantidade")), (QStringList{"5", "1"}));

    // a description longer than 88 characters is kept and matched whole
    const QString longa = QStringLiteral("X").repeated(88) + QStringLiteral(" com Maturação");
    dm.LimparLegendaGeral();
    dm.IncluirLegendaGeral(longa, QStringLiteral(">= 5,50"));
    // Same first 88 characters as `longa`, different after them: cut at 88, the two would fall
    // together into one row.
    dm.IncluirLegendaGeral(QStringLiteral("X").repeated(88) + QStringLiteral(" sem Maturação"),
                           QStringLiteral("<= 5,80"));
    // A description already present is not added again, and its first range stays: ">= 5,50", not
    // "<= 9,00".
    dm.IncluirLegendaGeral(longa, QStringLiteral("<= 9,00"));
    QCOMPARE(column(dm.CDS_LegendaGeral, QStringLiteral("descricao")).first(), longa);
    QCOMPARE(column(dm.CDS_LegendaGeral, QStringLiteral("ph")), (QStringList{">= 5,50", "<= 5,80"}));
}

QTEST_MAIN(tst_R10DataModule)
#include "tst_r10datamodule.moc"
