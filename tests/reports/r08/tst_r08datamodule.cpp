/*
 * Runs the data module of a slaughter report against a small plant database and checks the rows to
 * be printed. Each test builds a Plant, adds carcasses, connects the library, opens the module's
 * data sets and compares columns as text. AbrirRelatorio opens the master rows, one per chamber
 * and its openings or lot dates; AbrirClassificados and AbrirLotes open details that follow the
 * master's current row; AbrirResumo opens a summary that stands by itself. Filters are staged in a
 * table under numeric keys, so staging comes after connecting and before opening.
 */
#include "db/dataset.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/databasehelpers.h"
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "plantdb/fixturebuilder.h"
#include "reports/r08/R08DataModule.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

// The slaughter date shared by the tests. The UPDATE statements further down write the same day as
// text, so they must change along with it.
const QDate Dia(2026, 3, 2);

// One column of every visible row of a data set, as text (null as "<null>").
QStringList column(db::DataSet &data, const QString &name)
{
    QStringList values;
    // Fetched once and read again after each next(), so the field gives the value of whichever row
    // is current.
    const db::Field field = data.fieldByName(name);
    for (data.first(); !data.eof(); data.next())
        values.append(field.isNull() ? QStringLiteral("<null>") : field.asString());
    // Goes back to the first row, and callers build on that: after a master column has been read,
    // the details show the first master row.
    data.first();
    return values;
}

// Reads back what was staged under one key, in ROWID order. The column name is put into the SQL
// text because a bind variable cannot stand for a column name.
QStringList staged(int key, const QString &columnName)
{
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(
        QStringLiteral("SELECT %1 FROM ORVEN.CLAUSULA_IN WHERE CHAVE = :k ORDER BY ROWID").arg(columnName));
    query.bindInteger(QStringLiteral("k"), key);
    return column(query.openDataSet(), columnName);
}

// A company with one slaughter line, a cooling chamber and two destinations; each test adds the
// carcasses its behaviour needs, then connects the library to the database.
struct Plant
{
    // Company 12 is also the default company named in connect(). halfCarcass decides whether the
    // sides of a carcass are printed as rows A and B or as one row AB. lot1 is bound for UE, so a
    // carcass of that lot with no destination of its own counts as UE.
    explicit Plant(const QString &path, bool halfCarcass = false)
        : fb(path), co(fb.company(12).halfCarcass(halfCarcass)),
          line(fb.line(co, QStringLiteral("Abate Bovino"))),
          c3(fb.chamber(co, 3, QStringLiteral("Câmara 3"))),
          ue(fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"))),
          ce(fb.destination(QStringLiteral("CE"), QStringLiteral("Chile"))),
          normal(fb.typification(QStringLiteral("N"), QStringLiteral("Normal"))),
          lot1(fb.lot(fb.order(line), 1, Dia).destination(ue))
    {
        // Anomalies refer to a reason by its number and carcasses by its letters, as in
        // anomaly(..., 12, ...) and reason("HEM").
        fb.reason(12, QStringLiteral("HEM"), QStringLiteral("Hematoma"));
        fb.reason(15, QStringLiteral("CON"), QStringLiteral("Contusão"));
    }

    // Called once the test's rows are in place; Global_Library and the staging functions are used
    // only after it. The settings go in as NAME=value lines separated by CR LF.
    void connect()
    {
        Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                    .arg(fb.serverName(), FixtureBuilder::User));
    }

    // Must stay the first member: members are built in the order of their declaration, and each
    // one below is created through fb. In the same way co has to come before line and c3.
    FixtureBuilder fb;
    FixtureBuilder::Company co;
    FixtureBuilder::Line line;
    FixtureBuilder::Chamber c3;
    FixtureBuilder::Destination ue;
    FixtureBuilder::Destination ce;
    FixtureBuilder::Typification normal;
    FixtureBuilder::Lot lot1;
};

} // namespace

// Qt Test calls init and cleanup around every test function and every data row, so each row works
// on a database and a library connection of its own.
class tst_R08DataModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linesOfPermittedCompaniesCurrentFirst();
    void companyParameters();
    void masterColumns_data();
    void masterColumns();
    void detailColumns();
    void chamberFilter_data();
    void chamberFilter();
    void chamberCaptionCutAt160Characters();
    void wholeCarcassBSideAddressGivesMasterRowWithoutDetail();
    void halfCarcassSidesInOrderAndCounted();
    void conformity_data();
    void conformity();
    void twoOpeningsGiveTwoMasterRowsSharingTheDetail();
    void twoLotDatesGiveTwoMasterRows();
    void filterFlags_data();
    void filterFlags();
    void detailRestrictionRebuiltEveryRun();
    void lotListIsTheLotsOfThePrintedSides_data();
    void lotListIsTheLotsOfThePrintedSides();
    void summaryOrderedAsText();
    void summaryVersion6ChamberCondition();
    void legendsFromTheSummary();
    void splitItems_data();
    void splitItems();
    void badChamberLineStopsStaging();

private:
    // Held by pointer so that init can create a new directory and cleanup can remove it; path()
    // may be called only between the two.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("plant.db")); }
};

void tst_R08DataModule::initTestCase()
{
    // The fixture's role password goes into the environment before any test connects.
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
}

void tst_R08DataModule::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_R08DataModule::cleanup()
{
    // The library is shut down while the database file it was connected to still exists, and only
    // then is the directory removed. The Plant is already gone by now, being local to the test.
    Library::exit();
    m_dir.reset();
}

void tst_R08DataModule::linesOfPermittedCompaniesCurrentFirst()
{
    Plant p(path());
    // "Abate Alfa" would come first by name, so the expected order shows that the current company
    // goes ahead of the others, with campo_ordem 1 against 2.
    auto other = p.fb.company(13);
    p.fb.line(other, QStringLiteral("Abate Alfa"));
    // From here on come the lines that must not be listed: one with another process type, an
    // inactive one, and one of a company forbidden to the user.
    p.fb.line(p.co, QStringLiteral("Desossa")).processType(QStringLiteral("D"));
    p.fb.line(p.co, QStringLiteral("Abate Antigo")).inactive();
    auto hidden = p.fb.company(14);
    p.fb.forbid(FixtureBuilder::User, hidden);
    p.fb.line(hidden, QStringLiteral("Abate Oculto"));
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirLinhaProducao();
    QCOMPARE(column(dm.cds_LinhaProducao, QStringLiteral("DESCRICAO")),
             (QStringList{QStringLiteral("Abate Bovino"), QStringLiteral("Abate Alfa")}));
    QCOMPARE(column(dm.cds_LinhaProducao, QStringLiteral("campo_ordem")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(column(dm.cds_LinhaProducao, QStringLiteral("CODIGO_EMPRESA")),
             (QStringList{QStringLiteral("12"), QStringLiteral("13")}));
}

void tst_R08DataModule::companyParameters()
{
    // Three cases are set up: company 12 with its parameters filled in, 13 with a parameter row
    // holding nulls, and 14 without such a row. Nulls and a missing row must both read as no issue
    // date and 0, while half carcasses give 1.
    Plant p(path(), true);
    p.co.issueDate(true);
    p.fb.company(13);
    p.fb.company(14).withoutParameters();
    p.fb.exec(QStringLiteral("UPDATE ORVEN_PEC__PARAMETROS SET DATA_EMISSAO_RELATORIO = NULL, "
                             "UTILIZA_DESCLASSIFICACAO_BANDA = NULL WHERE CODIGO_EMPRESA = 13"));
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    const auto half = dm.LerParametrosEmpresa(12);
    QVERIFY(half.ImprimiDataEmissao);
    QCOMPARE(half.considerar_carcaca_A_AB, 1);
    const auto nulls = dm.LerParametrosEmpresa(13);
    QVERIFY(!nulls.ImprimiDataEmissao);
    QCOMPARE(nulls.considerar_carcaca_A_AB, 0);
    const auto missing = dm.LerParametrosEmpresa(14);
    QVERIFY(!missing.ImprimiDataEmissao);
    QCOMPARE(missing.considerar_carcaca_A_AB, 0);
}

void tst_R08DataModule::masterColumns_data()
{
    QTest::addColumn<QString>("lineSif");
    QTest::addColumn<QString>("lineLocal");
    QTest::addColumn<QString>("sif");
    QTest::newRow("line's own inspection number and place")
        << "SIF 123"
        << "Araguaína"
        << "Serviço de Inspeção Federal - SIF 123 - Araguaína";
    // A number on the line does not help without a place: "SIF 123" is passed over, and the
    // company's number is printed with the company's city and state.
    QTest::newRow("line without place: company's number, city and state")
        << "SIF 123" << QString() << "Serviço de Inspeção Federal - SIF 9 - Goiânia-GO";
    QTest::newRow("line without number: company's number, line's place")
        << QString() << "Araguaína"
        << "Serviço de Inspeção Federal - SIF 9 - Araguaína";
}

void tst_R08DataModule::masterColumns()
{
    QFETCH(QString, lineSif);
    QFETCH(QString, lineLocal);
    QFETCH(QString, sif);

    Plant p(path());
    p.co.sif(QStringLiteral("SIF 9")).city(QStringLiteral("Goiânia"), QStringLiteral("GO"));
    // A null text, as opposed to an empty one, means that the setter is not called and the line
    // keeps what the fixture gave it.
    if (!lineSif.isNull())
        p.line.sif(lineSif);
    if (!lineLocal.isNull())
        p.line.local(lineLocal);
    // This carcass comes from a traced order, the other one does not. Both lie in chamber 3, yet
    // TOTAL_ABATIDO is expected to be 1, so only one of them enters that total.
    auto tracedLot = p.fb.lot(p.fb.order(p.line).traced(true), 2, Dia).destination(p.ue);
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3);
    p.fb.carcass(tracedLot, 2).typification(p.normal).chamber(p.c3);
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    // The chamber has no recorded closing, so DATA is expected to hold the current time. A minute
    // on either side allows for small clock differences and for the time the query takes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    // The two lots share the date and the chamber, so they end up in a single master row.
    QCOMPARE(dm.cds_Relatorio.recordCount(), 1);
    auto value = [&](const char *name) { return dm.cds_Relatorio.fieldByName(QLatin1String(name)); };
    QCOMPARE(value("SIF").asString(), sif);
    QCOMPARE(value("DESCRICAO_LINHA").asString(), QStringLiteral("%1 - Abate Bovino").arg(p.line.id()));
    QCOMPARE(value("TOTAL_ABATIDO").asInteger(), 1);
    QCOMPARE(value("DATA_ABATE").asDateTime(), QDateTime(Dia, QTime(0, 0)));
    QCOMPARE(value("ID_LINHA_PRODUCAO").asInteger(), p.line.id());
    QVERIFY(value("DATA_FECHAMENTO_CAMARA").isNull());
    const QDateTime data = value("DATA").asDateTime();
    QVERIFY2(data >= before && data <= QDateTime::currentDateTime().addSecs(60), qPrintable(data.toString()));
    QCOMPARE(value("ID_CAMARA").asInteger(), p.c3.id());
    QCOMPARE(value("CAMARA").asString(), QStringLiteral("3 - Câmara 3"));
    QCOMPARE(value("DESC_MATURACAO").asString(), QStringLiteral("SEM MATURAÇÃO"));
    QCOMPARE(value("USUARIO").asString(), FixtureBuilder::User);
    QCOMPARE(value("DESCRICAOFILTROCAMARA").asString(), QStringLiteral("<Todas>"));
    QCOMPARE(value("TOTAL_CAMARA").asInteger(), 4); // both sides' rows of two whole carcasses
}

void tst_R08DataModule::detailColumns()
{
    Plant p(path(), true);
    p.fb.carcass(p.lot1, 1)
        .typification(p.normal)
        .typificationB(p.normal)
        .chamber(p.c3)
        .dia(QStringLiteral("BR105"), true)
        .earTag(QStringLiteral("777"))
        .result(QStringLiteral("NR"))
        .reason(QStringLiteral("HEM"))
        .finalDestination(p.ce)
        .chamberDestinationB(p.ce)
        .finalDestinationB(p.ue);
    p.fb.carcass(p.lot1, 2)
        .typification(p.normal)
        .chamber(p.c3)
        .earTag(QStringLiteral("778"))
        .result(QStringLiteral("NE"))
        .reason(QStringLiteral("HEM"));
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    // The master has to be open first: the detail query takes its chamber ids from the master's
    // rows, and its result follows the master's current row.
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    dm.AbrirClassificados(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("BANDA")),
             (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));
    // BR105 appears on both sides of the first carcass in place of its ear tag 777. The second
    // carcass has no such number, so its ear tag 778 is shown.
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("NUMERO_DIA")),
             (QStringList{QStringLiteral("BR105"), QStringLiteral("BR105"), QStringLiteral("778")}));
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("DESCLASSIFICADO")),
             (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("<null>")}));
    // Side A shows its final destination CE and not the lot's UE. Side B has CE for the chamber
    // and UE as final destination, and the chamber's wins. The second carcass has neither and
    // falls back to its lot's UE.
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("CLASSIFICACAO")),
             (QStringList{QStringLiteral("CE"), QStringLiteral("CE"), QStringLiteral("UE")}));
    QCOMPARE(
        column(dm.cds_classificado, QStringLiteral("ID_DESTINO_ABATE")),
        (QStringList{QString::number(p.ce.id()), QString::number(p.ce.id()), QString::number(p.ue.id())}));
    // Both carcasses have the reason HEM, but a result of NR is shown as the code itself, while NE
    // gives way to the reason's description.
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("MOTIVO")),
             (QStringList{QStringLiteral("NR"), QStringLiteral("NR"), QStringLiteral("Hematoma")}));
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("USUARIO")), QStringList(3, FixtureBuilder::User));
}

void tst_R08DataModule::chamberFilter_data()
{
    QTest::addColumn<QStringList>("boxLines");
    QTest::addColumn<QStringList>("chambers");
    QTest::addColumn<QString>("caption");
    // No staged chamber means no restriction. The destination and lot filters differ: they have a
    // flag, and with the flag set an empty key selects nothing.
    QTest::newRow("empty key lists every active cooling chamber")
        << QStringList{} << QStringList{QStringLiteral("3 - Câmara 3"), QStringLiteral("7 - Câmara 7")}
        << QStringLiteral("<Todas>");
    // This chamber has code 70 and number 7. The filter and its caption use the code, while the
    // chamber column prints the number.
    QTest::newRow("key picks chambers by code, not by number")
        << QStringList{QStringLiteral("70")} << QStringList{QStringLiteral("7 - Câmara 7")}
        << QStringLiteral("70");
    QTest::newRow("inactive and other-type chambers never listed")
        << QStringList{QStringLiteral("4"), QStringLiteral("5")} << QStringList{} << QString();
}

void tst_R08DataModule::chamberFilter()
{
    QFETCH(QStringList, boxLines);
    QFETCH(QStringList, chambers);
    QFETCH(QString, caption);

    Plant p(path());
    auto c7 = p.fb.chamber(p.co, 70, QStringLiteral("Câmara 7")).number(7);
    auto c4 = p.fb.chamber(p.co, 4, QStringLiteral("Câmara 4")).inactive();
    auto c5 = p.fb.chamber(p.co, 5, QStringLiteral("Túnel 5")).type(QStringLiteral("T"));
    int seq = 0;
    // Every chamber gets a carcass, so one that is missing from the result was left out by the
    // filter, its state or its type, and not because it was empty.
    for (const auto &c : {p.c3, c7, c4, c5})
        p.fb.carcass(p.lot1, ++seq).typification(p.normal).chamber(c);
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    // Staged before the data sets are opened, because the queries take the chosen chambers from
    // the staging table.
    R08DataModule::PrepararFiltroCamaras(boxLines);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Relatorio, QStringLiteral("CAMARA")), chambers);
    if (!chambers.isEmpty())
        QCOMPARE(dm.cds_Relatorio.fieldByName(QStringLiteral("DESCRICAOFILTROCAMARA")).asString(), caption);
    // The summary has to respect the staged chambers in the same way as the master.
    dm.AbrirResumo(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("CAMARA")), chambers);
}

void tst_R08DataModule::chamberCaptionCutAt160Characters()
{
    Plant p(path());
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3);
    p.connect();

    QStringList lines{QStringLiteral("3")};
    // Chamber 3 and forty codes of five digits make 201 digits even before any separator, well
    // beyond 160. The added codes match no chamber, so one master row remains.
    for (int code = 10000; code < 10040; ++code)
        lines.append(QString::number(code));
    R08DataModule::PrepararFiltroCamaras(lines);
    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    QCOMPARE(dm.cds_Relatorio.recordCount(), 1);
    const QString caption = dm.cds_Relatorio.fieldByName(QStringLiteral("DESCRICAOFILTROCAMARA")).asString();
    QCOMPARE(caption.size(), 160);
    // There may be no full stop, neither from an ellipsis at the cut nor from a number grouped as
    // 10.000.
    QVERIFY2(!caption.contains(QLatin1Char('.')), qPrintable(caption));
}

void tst_R08DataModule::wholeCarcassBSideAddressGivesMasterRowWithoutDetail()
{
    Plant p(path());
    auto c4 = p.fb.chamber(p.co, 4, QStringLiteral("Câmara 4"));
    // The company works with whole carcasses, so this one is printed once, as AB, under the
    // chamber of side A. The chamber of side B still gets a master row, with a total of 1 but no
    // detail.
    p.fb.carcass(p.lot1, 1).typification(p.normal).typificationB(p.normal).chamber(p.c3).chamberB(c4);
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Relatorio, QStringLiteral("NUMERO_CAMARA")),
             (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    QCOMPARE(column(dm.cds_Relatorio, QStringLiteral("TOTAL_CAMARA")),
             (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    dm.AbrirClassificados(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("BANDA")), QStringList{QStringLiteral("AB")});
    // Moves the master from chamber 3, where column() had left it, to chamber 4, and the detail
    // follows.
    dm.cds_Relatorio.next();
    QVERIFY(dm.cds_classificado.isEmpty());

    // The summary counts printed rows, so chamber 4 does not appear in it, although the master
    // lists it.
    dm.AbrirResumo(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("CAMARA")), QStringList{QStringLiteral("3 - Câmara 3")});
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("TOTAL_CAMARA")), QStringList{QStringLiteral("1")});
}

void tst_R08DataModule::halfCarcassSidesInOrderAndCounted()
{
    Plant p(path(), true);
    auto lot2 = p.fb.lot(p.fb.order(p.line), 2, Dia).destination(p.ue);
    // The carcasses are added in another order than the expected one, so the result shows the
    // sorting by lot, sequence and side. Sequence 2 has a typification for side A alone and gives
    // one row, which makes 2 + 1 + 2 = 5 sides.
    p.fb.carcass(lot2, 1).typification(p.normal).typificationB(p.normal).chamber(p.c3);
    p.fb.carcass(p.lot1, 2).typification(p.normal).chamber(p.c3);
    p.fb.carcass(p.lot1, 1).typification(p.normal).typificationB(p.normal).chamber(p.c3);
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    dm.AbrirClassificados(p.line.id(), Dia, 0, 0);
    QStringList sides;
    for (dm.cds_classificado.first(); !dm.cds_classificado.eof(); dm.cds_classificado.next()) {
        // Joins lot, sequence and side into one text, such as 1/2A for side A of the second
        // carcass of lot 1.
        sides.append(QStringLiteral("%1/%2%3").arg(
            dm.cds_classificado.fieldByName(QStringLiteral("SEQ_LOTE")).asString(),
            dm.cds_classificado.fieldByName(QStringLiteral("SEQUENCIA_ABATE")).asString(),
            dm.cds_classificado.fieldByName(QStringLiteral("BANDA")).asString()));
    }
    QCOMPARE(sides, (QStringList{QStringLiteral("1/1A"), QStringLiteral("1/1B"), QStringLiteral("1/2A"),
                                 QStringLiteral("2/1A"), QStringLiteral("2/1B")}));
    // The chamber's total is repeated on each detail row, hence five times 5.
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("TOTAL_CAMARA")),
             QStringList(5, QStringLiteral("5")));

    dm.AbrirResumo(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("TOTAL_CAMARA")), QStringList{QStringLiteral("5")});
}

void tst_R08DataModule::conformity_data()
{
    QTest::addColumn<bool>("halfCarcass");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("tipo");
    // In these rows an anomaly counts against a side when its result is NR or NE, its point has
    // order 6 or 0, and it lies on the printed side. The rows expected to conform each break one
    // of these conditions.
    QTest::newRow("NR at order 6 for its own side") << true << "A"
                                                    << "CAM"
                                                    << "NR"
                                                    << "Carcaças não Conforme";
    QTest::newRow("NE at order 6 for the whole carcass") << false << "AB"
                                                         << "CAM"
                                                         << "NE"
                                                         << "Carcaças não Conforme";
    QTest::newRow("NR at order 7 leaves it conforming") << true << "A"
                                                        << "PH"
                                                        << "NR"
                                                        << "Carcaças Conforme";
    QTest::newRow("NR of the other side leaves it conforming") << true << "B"
                                                               << "CAM"
                                                               << "NR"
                                                               << "Carcaças Conforme";
    // A point the view does not know is not ignored: it is ranked as order 0, ahead of order 6,
    // and so still makes the side non-conforming.
    QTest::newRow("point missing from the view counts as order 0") << true << "A"
                                                                   << "XX9"
                                                                   << "NR"
                                                                   << "Carcaças não Conforme";
    QTest::newRow("EX result never disqualifies") << true << "A"
                                                  << "CAM"
                                                  << "EX"
                                                  << "Carcaças Conforme";
}

void tst_R08DataModule::conformity()
{
    QFETCH(bool, halfCarcass);
    QFETCH(QString, band);
    QFETCH(QString, point);
    QFETCH(QString, result);
    QFETCH(QString, tipo);

    Plant p(path(), halfCarcass);
    // Just one typification is given, so a single detail row comes out: side A, or AB for a whole
    // carcass. An anomaly on side B therefore has no row of its own here.
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3).anomaly(band, point, 12, result);
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    dm.AbrirClassificados(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("TIPO")), QStringList{tipo});
    const bool nonConforming = tipo == QStringLiteral("Carcaças não Conforme");
    // The summary has to agree with the detail: the one printed side is counted either as
    // DESCLASSIFICADOS or as CLASSIFICADOS, and the other column shows 0.
    dm.AbrirResumo(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("DESCLASSIFICADOS")),
             QStringList{nonConforming ? QStringLiteral("1") : QStringLiteral("0")});
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("CLASSIFICADOS")),
             QStringList{nonConforming ? QStringLiteral("0") : QStringLiteral("1")});
}

void tst_R08DataModule::twoOpeningsGiveTwoMasterRowsSharingTheDetail()
{
    Plant p(path());
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3);
    p.fb.carcass(p.lot1, 2).typification(p.normal).chamber(p.c3);
    // Each opening of the chamber on that day gives a master row with its own closing time and
    // maturation. The carcasses belong to the chamber and not to an opening, so both rows show the
    // same two.
    p.fb.opening(p.c3, p.line, Dia).closed(QDateTime(Dia, QTime(18, 0))).maturation(1);
    p.fb.opening(p.c3, p.line, Dia).closed(QDateTime(Dia, QTime(22, 30)));
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Relatorio, QStringLiteral("DESC_MATURACAO")),
             (QStringList{QStringLiteral("MATURAÇÃO"), QStringLiteral("SEM MATURAÇÃO")}));
    QCOMPARE(dm.cds_Relatorio.fieldByName(QStringLiteral("DATA")).asDateTime(), QDateTime(Dia, QTime(18, 0)));
    dm.AbrirClassificados(p.line.id(), Dia, 0, 0);
    // The chamber list stands at four places in the SQL. Two master rows name the chamber, but its
    // id must appear once in each list: with an id of 5, "IN (5)" and not "IN (5,5)".
    QCOMPARE(dm.Q_Classificado.text().count(QStringLiteral("EA.ID_CAMARA IN (%1)").arg(p.c3.id())), 4);
    QCOMPARE(dm.cds_classificado.recordCount(), 2);
    dm.cds_Relatorio.next();
    QCOMPARE(dm.cds_classificado.recordCount(), 2);
}

void tst_R08DataModule::twoLotDatesGiveTwoMasterRows()
{
    Plant p(path());
    auto earlier = p.fb.lot(p.fb.order(p.line), 2, Dia.addDays(-1)).destination(p.ue);
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3);
    auto late = p.fb.carcass(earlier, 2).typification(p.normal).chamber(p.c3);
    // Moves the slaughter date to Dia while the lot keeps the day before. The report for Dia then
    // includes this carcass under a second lot date, and the one chamber gets two master rows.
    p.fb.exec(
        QStringLiteral("UPDATE ORVEN_PEC__REGISTRO_ABATE SET DATA_ABATE = ? WHERE ID_REGISTRO_ABATE = ?"),
        {QStringLiteral("2026-03-02 00:00:00"), late.id()});
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Relatorio, QStringLiteral("ID_CAMARA")),
             QStringList(2, QString::number(p.c3.id())));
    QStringList lotDates = column(dm.cds_Relatorio, QStringLiteral("DATA_ABATE"));
    // Which row comes first is not part of the check. Sorting as text is enough because the two
    // dates differ only in the day.
    lotDates.sort();
    QCOMPARE(lotDates, (QStringList{QStringLiteral("01/03/2026"), QStringLiteral("02/03/2026")}));
}

void tst_R08DataModule::filterFlags_data()
{
    QTest::addColumn<int>("filtrarProcedencia");
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<int>("filtrarLote");
    QTest::addColumn<QList<int>>("lots");
    QTest::addColumn<QStringList>("sequences");
    const QStringList all{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // Neither XX nor 99 matches anything, so if a key were read in spite of its flag the result
    // would be empty.
    QTest::newRow("flags 0 ignore what the keys hold")
        << 0 << QStringList{QStringLiteral("XX")} << 0 << QList<int>{99} << all;
    QTest::newRow("destination flag 1 with empty key selects nothing")
        << 1 << QStringList{} << 0 << QList<int>{} << QStringList{};
    QTest::newRow("lot flag 1 with empty key selects nothing")
        << 0 << QStringList{} << 1 << QList<int>{} << QStringList{};
    // Carcass 2 has CE for the chamber, UE as final destination and a lot bound for UE. CE alone
    // decides, so the filter CE finds it and the filter UE, in the last row, does not.
    QTest::newRow("chamber destination comes before the lot's")
        << 1 << QStringList{QStringLiteral("CE")} << 0 << QList<int>{} << QStringList{QStringLiteral("2")};
    QTest::newRow("lot key picks lots by sequence")
        << 0 << QStringList{} << 1 << QList<int>{2} << QStringList{QStringLiteral("3")};
    QTest::newRow("both filters together")
        << 1 << QStringList{QStringLiteral("UE")} << 1 << QList<int>{1} << QStringList{QStringLiteral("1")};
}

void tst_R08DataModule::filterFlags()
{
    QFETCH(int, filtrarProcedencia);
    QFETCH(QStringList, destinations);
    QFETCH(int, filtrarLote);
    QFETCH(QList<int>, lots);
    QFETCH(QStringList, sequences);

    Plant p(path());
    auto lot2 = p.fb.lot(p.fb.order(p.line), 2, Dia).destination(p.ue);
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3);
    p.fb.carcass(p.lot1, 2).typification(p.normal).chamber(p.c3).chamberDestination(p.ce).finalDestination(
        p.ue);
    p.fb.carcass(lot2, 3).typification(p.normal).chamber(p.c3);
    p.connect();

    // Key 3 holds destination codes and key 4 lot sequences. Each is cleared before it is filled,
    // so the queries see exactly the values of this row.
    ClearClausulaIn(3);
    for (const QString &d : destinations)
        InsertClausulaIn(3, QVariant(d));
    ClearClausulaIn(4);
    for (int l : lots)
        InsertClausulaIn(4, QVariant(l));

    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, filtrarProcedencia, filtrarLote);
    QCOMPARE(dm.cds_Relatorio.isEmpty(), sequences.isEmpty());
    // With no master row expected, detail and summary are not opened.
    if (sequences.isEmpty())
        return;
    dm.AbrirClassificados(p.line.id(), Dia, filtrarProcedencia, filtrarLote);
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("SEQUENCIA_ABATE")), sequences);
    dm.AbrirResumo(p.line.id(), Dia, filtrarProcedencia, filtrarLote);
    // The summary can hold several rows for one chamber, one per destination, so the totals are
    // added up. The sum equals the number of sequences because each carcass here gives a single
    // printed row.
    int sides = 0;
    for (const QString &total : column(dm.cds_Resumo, QStringLiteral("TOTAL_CAMARA")))
        sides += total.toInt();
    QCOMPARE(sides, sequences.size());
}

void tst_R08DataModule::detailRestrictionRebuiltEveryRun()
{
    Plant p(path());
    auto c4 = p.fb.chamber(p.co, 4, QStringLiteral("Câmara 4"));
    const QDate nextDay = Dia.addDays(1);
    auto lot2 = p.fb.lot(p.fb.order(p.line), 1, nextDay).destination(p.ue);
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3);
    p.fb.carcass(lot2, 1).typification(p.normal).chamber(c4);
    p.connect();

    // One module object serves both days, so anything the first run left in the SQL text would
    // show in the second.
    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    dm.AbrirClassificados(p.line.id(), Dia, 0, 0);
    QVERIFY(dm.Q_Classificado.text().contains(QStringLiteral("IN (%1)").arg(p.c3.id())));

    dm.AbrirRelatorio(p.line.id(), nextDay, 0, 0);
    dm.AbrirClassificados(p.line.id(), nextDay, 0, 0);
    // The second text may no longer name chamber 3. The digits of the id are searched for in the
    // whole SQL, so the check relies on no other number there containing them.
    QVERIFY(!dm.Q_Classificado.text().contains(QString::number(p.c3.id())));
    // The placeholder itself must be gone as well, replaced by the list of ids.
    QVERIFY(!dm.Q_Classificado.text().contains(QStringLiteral(":ID_CAMARA")));
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("ID_CAMARA")), QStringList{QString::number(c4.id())});
    // Collecting the chamber ids has to leave the master on its first row, or printing would start
    // at a later chamber.
    QCOMPARE(dm.cds_Relatorio.recNo(), 1);
}

void tst_R08DataModule::lotListIsTheLotsOfThePrintedSides_data()
{
    QTest::addColumn<bool>("halfCarcass");
    QTest::addColumn<QStringList>("destinations"); // empty: no destination filter
    QTest::addColumn<QList<int>>("lots");          // empty: no lot filter
    QTest::addColumn<QString>("lotsPerChamber");
    // The text lists each chamber with the lots printed under it. Carcass 5 has side A in chamber
    // 3 and side B in chamber 4, so lot 1 shows up under chamber 4 only where sides are printed
    // separately.
    QTest::newRow("half carcasses, no filter") << true << QStringList{} << QList<int>{} << "3: 1 2; 4: 1 2 3";
    QTest::newRow("whole carcasses: no B side printed, no lot from one")
        << false << QStringList{} << QList<int>{} << "3: 1 2; 4: 2 3";
    // Only carcass 2 has the chamber destination CE; its final destination and its lot both say UE
    // and must not hide it. That leaves chamber 3 with lot 2.
    QTest::newRow("destination filter reads the chamber's destination first")
        << true << QStringList{QStringLiteral("CE")} << QList<int>{} << "3: 2";
    QTest::newRow("destination filter leaves the other lots")
        << true << QStringList{QStringLiteral("UE")} << QList<int>{} << "3: 1; 4: 1 2 3";
    QTest::newRow("lot filter") << true << QStringList{} << QList<int>{3} << "4: 3";
    // In chamber 3 carcass 2 drops out as CE, which leaves lot 1. In chamber 4 side B of carcass 5
    // is not printed and lot 3 is not chosen, which leaves lot 2 through carcass 4.
    QTest::newRow("both filters") << false << QStringList{QStringLiteral("UE")} << QList<int>{1, 2}
                                  << "3: 1; 4: 2";
}

void tst_R08DataModule::lotListIsTheLotsOfThePrintedSides()
{
    QFETCH(bool, halfCarcass);
    QFETCH(QStringList, destinations);
    QFETCH(QList<int>, lots);
    QFETCH(QString, lotsPerChamber);

    Plant p(path(), halfCarcass);
    auto c4 = p.fb.chamber(p.co, 4, QStringLiteral("Câmara 4"));
    auto lot2 = p.fb.lot(p.fb.order(p.line), 2, Dia).destination(p.ue);
    // a lot that began before midnight: its date is the day before the slaughter date
    auto lot3 = p.fb.lot(p.fb.order(p.line), 3, Dia.addDays(-1)).destination(p.ue);
    auto lot4 = p.fb.lot(p.fb.order(p.line), 4, Dia).destination(p.ue);
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3).result(QStringLiteral("NR"));
    p.fb.carcass(lot2, 2).typification(p.normal).chamber(p.c3).chamberDestination(p.ce).finalDestination(
        p.ue);
    auto late = p.fb.carcass(lot3, 3).typification(p.normal).chamber(c4).result(QStringLiteral("EX"));
    // The carcass gets the slaughter date Dia although its lot is dated the day before, so chamber
    // 4 has lots of two dates.
    p.fb.exec(
        QStringLiteral("UPDATE ORVEN_PEC__REGISTRO_ABATE SET DATA_ABATE = ? WHERE ID_REGISTRO_ABATE = ?"),
        {QStringLiteral("2026-03-02 00:00:00"), late.id()});
    p.fb.carcass(lot2, 4).typification(p.normal).chamber(c4); // not classified yet: printed all the same
    p.fb.carcass(p.lot1, 5).typification(p.normal).typificationB(p.normal).chamber(p.c3).chamberB(c4).result(
        QStringLiteral("EX"));
    p.fb.carcass(lot4, 6).chamber(p.c3); // no typification: never printed
    p.connect();

    ClearClausulaIn(3);
    for (const QString &d : destinations)
        InsertClausulaIn(3, QVariant(d));
    ClearClausulaIn(4);
    for (int l : lots)
        InsertClausulaIn(4, QVariant(l));
    // The flag follows from the list, because a flag of 1 with an empty key would select nothing
    // where the row means no filter.
    const int filtrarProcedencia = destinations.isEmpty() ? 0 : 1;
    const int filtrarLote = lots.isEmpty() ? 0 : 1;

    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, filtrarProcedencia, filtrarLote);
    dm.AbrirClassificados(p.line.id(), Dia, filtrarProcedencia, filtrarLote);
    // Opened after the master, whose current row it follows just as the carcass detail does.
    dm.AbrirLotes(p.line.id(), Dia, filtrarProcedencia, filtrarLote);
    QStringList listed;
    QStringList seen;
    const db::Field numero = dm.cds_Relatorio.fieldByName(QStringLiteral("NUMERO_CAMARA"));
    // Each step of the master moves the carcass detail and the lot list to the same chamber, so
    // the two can be compared inside the loop.
    for (dm.cds_Relatorio.first(); !dm.cds_Relatorio.eof(); dm.cds_Relatorio.next()) {
        if (seen.contains(numero.asString()))
            continue; // the chamber's second master row (two lot dates) shows the same lists
        seen.append(numero.asString());
        QStringList printed = column(dm.cds_classificado, QStringLiteral("SEQ_LOTE"));
        // The detail is sorted by lot, so dropping the repeats leaves each lot once and in rising
        // order, which is also the order expected of the lot list.
        printed.removeDuplicates();
        QCOMPARE(column(dm.cds_lotes, QStringLiteral("LOTE")), printed);
        listed.append(numero.asString() + QStringLiteral(": ") + printed.join(QLatin1Char(' ')));
    }
    QCOMPARE(listed.join(QStringLiteral("; ")), lotsPerChamber);
}

void tst_R08DataModule::summaryOrderedAsText()
{
    Plant p(path());
    auto c10 = p.fb.chamber(p.co, 10, QStringLiteral("Câmara 10"));
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3);
    p.fb.carcass(p.lot1, 2).typification(p.normal).chamber(c10);
    p.fb.carcass(p.lot1, 3).typification(p.normal).chamber(c10).chamberDestination(p.ce);
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    // The summary is opened before the master here, as it does not depend on it.
    dm.AbrirResumo(p.line.id(), Dia, 0, 0);
    // Compared as text, "10 - Câmara 10" comes before "3 - Câmara 3" because 1 sorts before 3.
    // Chamber 10 holds carcasses of two destinations and so has two rows, CE before UE.
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("CAMARA")),
             (QStringList{QStringLiteral("10 - Câmara 10"), QStringLiteral("10 - Câmara 10"),
                          QStringLiteral("3 - Câmara 3")}));
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("CLASSIFICACAO_RASTREABILIDADE")),
             (QStringList{QStringLiteral("CE"), QStringLiteral("UE"), QStringLiteral("UE")}));
    // The master sorts the same chambers by their number: 3, then 10.
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Relatorio, QStringLiteral("NUMERO_CAMARA")),
             (QStringList{QStringLiteral("3"), QStringLiteral("10")}));
}

void tst_R08DataModule::summaryVersion6ChamberCondition()
{
    Plant p(path());
    auto c4 = p.fb.chamber(p.co, 4, QStringLiteral("Câmara 4"));
    auto c5 = p.fb.chamber(p.co, 5, QStringLiteral("Câmara 5")).inactive();
    p.fb.carcass(p.lot1, 1).typification(p.normal).chamber(p.c3);
    p.fb.carcass(p.lot1, 2).typification(p.normal).chamber(c4);
    p.fb.carcass(p.lot1, 3).typification(p.normal).chamber(c5);
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection, R08DataModule::Version::V6);
    // Kept as the template for each run below, with the marker for the chamber condition at four
    // places. Q_Resumo's own text changes with a run, so reading it again later would not give the
    // template back.
    const QString original = dm.Q_Resumo.text();
    QCOMPARE(original.count(R08DataModule::FiltroIdCamaras), 4);

    // An empty list admits every active chamber. Chamber 5 is inactive and stays out, both here
    // and in the next run, where the list names it.
    dm.AbrirResumoV6(original, {}, p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("CAMARA")),
             (QStringList{QStringLiteral("3 - Câmara 3"), QStringLiteral("4 - Câmara 4")}));
    dm.AbrirResumoV6(original, {4, 5}, p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("CAMARA")), QStringList{QStringLiteral("4 - Câmara 4")});
    dm.AbrirResumoV6(original, {3}, p.line.id(), Dia, 0, 0);
    QCOMPARE(column(dm.cds_Resumo, QStringLiteral("CAMARA")), QStringList{QStringLiteral("3 - Câmara 3")});
    // The run with chambers 4 and 5 must leave nothing behind, which works because each run starts
    // from the original text.
    QVERIFY(!dm.Q_Resumo.text().contains(QStringLiteral("IN (4")));
}

void tst_R08DataModule::legendsFromTheSummary()
{
    Plant p(path(), true);
    p.ue.ph(5.4, 5.8);
    auto mx =
        p.fb.destination(QStringLiteral("MX"), QStringLiteral("Mercado Interno")).type(QStringLiteral("I"));
    auto rendering = p.fb.typification(QStringLiteral("G"), QStringLiteral("Graxaria"));
    rendering.rendering(QStringLiteral("GRAX ABSCESSO"));
    // Side A conforms for UE and CE and has two anomalies, while side B is sent to rendering. The
    // next carcass adds MX, so that destinations, rendering text and anomalies all reach the
    // legends.
    p.fb.carcass(p.lot1, 1)
        .typification(p.normal)
        .typificationB(rendering)
        .chamber(p.c3)
        .conforms(QStringLiteral("CAM"), QStringLiteral("A"), {p.ue, p.ce})
        .anomaly(QStringLiteral("A"), QStringLiteral("CAM"), 15)
        .anomaly(QStringLiteral("A"), QStringLiteral("CAM"), 12);
    p.fb.carcass(p.lot1, 2).typification(p.normal).chamber(p.c3).chamberDestination(mx).conforms(
        QStringLiteral("CAM"), QStringLiteral("A"), {mx});
    p.connect();

    R08DataModule dm(Global_Library->DBXConnection);
    dm.AbrirRelatorio(p.line.id(), Dia, 0, 0);
    dm.AbrirClassificados(p.line.id(), Dia, 0, 0);
    // A rendering side shows the text of its typification as its status, where the other sides
    // list the destinations they conform for.
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("STATUS")),
             (QStringList{QStringLiteral("UE,CE"), QStringLiteral("GRAX ABSCESSO"), QStringLiteral("MX")}));
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("GRAXARIA")),
             (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")}));
    // The numbers come out in rising order although 15 was added first, and a side without
    // anomalies gives null and not an empty text.
    QCOMPARE(column(dm.cds_classificado, QStringLiteral("ANOMALIAS")),
             (QStringList{QStringLiteral("12,15"), QStringLiteral("<null>"), QStringLiteral("<null>")}));

    dm.AbrirResumo(p.line.id(), Dia, 0, 0);
    // Takes the anomaly numbers and status words from the open summary and stages them under keys
    // 6 and 7. It therefore runs after AbrirResumo and before AbrirLegendas, which opens the
    // legend data sets.
    dm.PrepararLegendas();
    QCOMPARE(staged(6, QStringLiteral("NUMERO")), (QStringList{QStringLiteral("12"), QStringLiteral("15")}));
    // Each word is staged once, and "GRAX ABSCESSO" is split at the blank into two. The list is
    // sorted because the staging order is not part of the check.
    QStringList items = staged(7, QStringLiteral("CARACTER"));
    items.sort();
    QCOMPARE(items, (QStringList{QStringLiteral("ABSCESSO"), QStringLiteral("CE"), QStringLiteral("GRAX"),
                                 QStringLiteral("MX"), QStringLiteral("UE")}));

    dm.AbrirLegendas();
    // UE is the one destination given pH limits in this test, and the only one expected here. Of
    // the limits 5.4 and 5.8 just the upper one is printed, with a decimal comma.
    QCOMPARE(column(dm.cds_Legenda, QStringLiteral("DESCRICAO")),
             (QStringList{QStringLiteral("UE - União Européia")}));
    QCOMPARE(column(dm.cds_Legenda, QStringLiteral("PH")), QStringList{QStringLiteral("<= 5,8")});
    QCOMPARE(column(dm.cds_LegendaAnomalias, QStringLiteral("DESCRICAO")),
             (QStringList{QStringLiteral("12 - Hematoma"), QStringLiteral("15 - Contusão")}));
    // Five staged words lead to four rows: GRAX is explained as GRAXARIA, ABSCESSO has no row, and
    // the others take the description of their destination.
    QStringList conformePara = column(dm.cds_ConformePara, QStringLiteral("DESCRICAO"));
    conformePara.sort();
    QCOMPARE(conformePara,
             (QStringList{QStringLiteral("CE - Chile"), QStringLiteral("GRAX - GRAXARIA"),
                          QStringLiteral("MX - Mercado Interno"), QStringLiteral("UE - União Européia")}));
}

void tst_R08DataModule::splitItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("comma") << "12,15" << QStringList{"12", "15"};
    // A comma and the blank after it count as one separator, so no empty item arises between 12
    // and 15.
    QTest::newRow("blank after the comma is skipped") << "12, 15" << QStringList{"12", "15"};
    QTest::newRow("non-numeric item kept for the caller to skip")
        << "12,x,15" << QStringList{"12", "x", "15"};
    // Inside the quotes a blank does not split, so "a b" stays together, and the quotes themselves
    // are dropped.
    QTest::newRow("quoted stretch is one item without its quotes") << "\"a b\",c" << QStringList{"a b", "c"};
    QTest::newRow("two commas give an empty item") << "a,,b" << QStringList{"a", "", "b"};
    // A comma announces another item even when nothing follows it, so "a," has two items, whereas
    // an empty text has none.
    QTest::newRow("comma at the end gives an empty item") << "a," << QStringList{"a", ""};
    QTest::newRow("inner blank splits") << "GRAX ABSCESSO" << QStringList{"GRAX", "ABSCESSO"};
    QTest::newRow("control characters split") << "a\tb\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("empty text has no item") << "" << QStringList{};
}

void tst_R08DataModule::splitItems()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(R08DataModule::SepararItens(text), items);
}

void tst_R08DataModule::badChamberLineStopsStaging()
{
    Plant p(path());
    p.connect();
    // The lines are taken in order: " 3" is read as 3 in spite of the blank, the empty line is
    // skipped, "4x" throws, and 5 is not reached.
    QVERIFY_THROWS_EXCEPTION(
        db::Error, R08DataModule::PrepararFiltroCamaras(
                       {QStringLiteral(" 3"), QString(), QStringLiteral("4x"), QStringLiteral("5")}));
    // What was staged before the error stays under key 1, so 3 is found there and nothing else.
    QCOMPARE(staged(1, QStringLiteral("NUMERO")), QStringList{QStringLiteral("3")});
}

QTEST_MAIN(tst_R08DataModule)
#include "tst_r08datamodule.moc"
