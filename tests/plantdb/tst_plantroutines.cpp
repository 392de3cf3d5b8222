/*
 * Builds one small plant in a temporary database and compares what its package routines return, or
 * which error they raise, with values worked out by hand. initTestCase() creates the data, keeps
 * the ids that later checks need in members and opens the one connection all slots share. A table
 * row holds an SQL expression; its slot wraps it in SELECT ... FROM DUAL and runs it through
 * value(), which hands back a single field or throws db::Error. The expected values follow from
 * the fixture's rows, so a change to the fixture means working them out again.
 */
#include "db/connection.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "plantdb/embeddedbackend.h"
#include "plantdb/fixturebuilder.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <optional>

using plantdb::FixtureBuilder;

// The plant's package routines as the report queries call them: Oracle text through the embedded
// connection, on one small plant.
class tst_PlantRoutines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void routineResults_data();
    void routineResults();
    void badArguments_data();
    void badArguments();
    void hoursPrintAsClockReading();
    void hoursRoundSecondsThenMinutes_data();
    void hoursRoundSecondsThenMinutes();
    void tracedHeadCountsOneDayOfOneLine();

private:
    // Runs a query that must give exactly one row and returns its first column. An SQL null comes
    // back as a null QVariant, while a result without a row throws, so the two cannot be confused.
    QVariant value(const QString &sql, const QVariantMap &bindings = {});

    // Declared before m_connection, so that it is destroyed after it: the directory holds the
    // database file the connection works on.
    QTemporaryDir m_dir;
    // Optional because the connection can only be made once the backend is registered and the
    // fixture written; cleanupTestCase() empties it again.
    std::optional<db::Connection> m_connection;
    qint64 m_half = 0;    // half-carcass company: sides A and B
    qint64 m_whole = 0;   // whole-carcass company: side AB
    qint64 m_lot = 0;     // lot with farmer and farm
    qint64 m_bareLot = 0; // lot of an order without farmer or farm
    // The line with three traced head on 2 March; m_otherLine has one on the same day.
    int m_line = 0;
    int m_otherLine = 0;
};

void tst_PlantRoutines::initTestCase()
{
    QVERIFY(m_dir.isValid());
    plantdb::registerEmbeddedBackend();
    const QDate day(2026, 3, 2);

    FixtureBuilder fb(m_dir.filePath("plant.db"));
    // Carcasses of company 12 are recorded as sides A and B, those of company 13, without this
    // setting, as the single band AB.
    auto half = fb.company(12).halfCarcass(true);
    auto whole = fb.company(13);
    auto hidden = fb.company(14);
    // Company 14 exists but is closed to the test's user, so PERMISSAO_EMPRESA(14) shows a refusal
    // and not merely a missing company.
    fb.forbid(FixtureBuilder::User, hidden);

    // Priorities differ from alphabetical order: lists follow priority.
    auto hl = fb.destination("HL", "Cota Hilton").priority(1);
    auto ue = fb.destination("UE", "União Européia").priority(2);
    auto cn = fb.destination("CN", "China").priority(3);

    auto line = fb.line(half, "Abate Bovino");
    auto otherLine = fb.line(half, "Abate Novilhas");
    auto farmer = fb.farmer("João da Silva");
    // Two lots on different days share this order. The farmer hangs on the order and the farm on
    // the lot, so the two lookups by lot take different paths.
    auto tracedOrder = fb.order(line).traced(true).farmer(farmer);
    auto lot = fb.lot(tracedOrder, 1, day).farm(fb.farm(farmer, "Fazenda Boa Vista"));
    auto bareLot = fb.lot(fb.order(line), 2, day);

    // The rows go in out of order on purpose: code 15 before 12 at CAM, and 12 twice at CAM and
    // once more at ABT. A routine that merely returned rows as stored, or did not drop repeats,
    // would give other lists than those expected.
    auto h = fb.carcass(lot, 1)
                 .conforms("CAM", "A", {ue, cn, hl})
                 .conforms("CAM", "B", {ue})
                 .conforms("PH", "A", {ue, cn})
                 .conforms("PH", "B", {cn, hl})
                 .anomaly("A", "CAM", 15, "NR")
                 .anomaly("A", "CAM", 12, "NE")
                 .anomaly("A", "CAM", 12, "NR")
                 .anomaly("A", "PH", 40)
                 .anomaly("A", "TIP", 7)
                 .anomaly("A", "VIS", 3, "OK")
                 .anomaly("A", "ABT", 12, "OK")
                 .anomaly("A", "XYZ", 9)
                 .anomaly("A", "DES", 50)
                 .anomaly("B", "CAM", 20);
    // Carcasses 1 to 3 of this lot are the three traced head expected for the day. Each of the
    // three added after them misses one condition: traced order, day or line.
    fb.carcass(lot, 2);
    fb.carcass(lot, 3);
    fb.carcass(bareLot, 4);                                          // untraced order
    fb.carcass(fb.lot(tracedOrder, 1, day.addDays(1)), 1);           // next day
    fb.carcass(fb.lot(fb.order(otherLine).traced(true), 3, day), 5); // other line

    auto whole1 = fb.lot(fb.order(fb.line(whole, "Abate")), 1, day);
    // The two stages share no destination here, so reading the wrong stage cannot give the right
    // answer by chance.
    auto w = fb.carcass(whole1, 1)
                 .conforms("PH", "AB", {ue, hl})
                 .conforms("CAM", "AB", {cn})
                 .anomaly("AB", "CAM", 12);

    // Only the ids are kept, as the builder and its handles end with this method.
    m_half = h.id();
    m_whole = w.id();
    m_lot = lot.id();
    m_bareLot = bareLot.id();
    m_line = line.id();
    m_otherLine = otherLine.id();

    m_connection.emplace();
    m_connection->setDatabase(fb.serverName());
    m_connection->setUserName(FixtureBuilder::User.toLower());
    FixtureBuilder::enableRoleOnConnect(*m_connection);
    m_connection->open();
}

void tst_PlantRoutines::cleanupTestCase()
{
    // Closes the connection while the directory with its database file still exists.
    m_connection.reset();
}

QVariant tst_PlantRoutines::value(const QString &sql, const QVariantMap &bindings)
{
    // A new query for each call, so no binding is carried over from the one before.
    db::TempQuery query(*m_connection);
    query.setSql(sql);
    // The keys are names without the colon: "id" fills :id.
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
        query.bindValue(it.key(), it.value());
    const db::QueryResult result = query.open();
    // No row, several rows or a row without columns all count as a failure of the query, and the
    // SQL goes into the message to tell which one it was.
    if (result.rows.size() != 1 || result.rows.first().isEmpty())
        throw db::Error(QStringLiteral("expected one row from %1").arg(sql));
    return result.rows.first().first();
}

void tst_PlantRoutines::routineResults_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("record"); // which carcass :id names
    QTest::addColumn<QVariant>("expected");
    // An invalid QVariant is null too, which is what routineResults() asks of the expected value
    // first.
    const QVariant null;

    // Only the band is put into the text by arg(); :id stays a placeholder and is bound in
    // routineResults().
    const QString camara = "ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(:id, '%1')";
    // The fixture adds UE, CN, HL and the alphabet gives CN, HL, UE; only priorities 1, 2, 3 give
    // HL,UE,CN.
    QTest::newRow("chamber stage: side A in priority order")
        << camara.arg("A") << "half" << QVariant("HL,UE,CN");
    QTest::newRow("chamber stage: side B") << camara.arg("B") << "half" << QVariant("UE");
    // A half carcass has no AB rows, and the routine does not put A and B together in their place.
    QTest::newRow("chamber stage: band without rows is null") << camara.arg("AB") << "half" << null;
    QTest::newRow("chamber stage: whole carcass") << camara.arg("AB") << "whole" << QVariant("CN");

    const QString destino = "ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(:id, '%1')";
    // Side A also conforms to HL at the chamber, but not at PH, so HL is gone.
    QTest::newRow("after pH: side A") << destino.arg("A") << "half" << QVariant("UE,CN");
    // The PH rows decide alone: side B has only UE at the chamber and still gets HL,CN here.
    QTest::newRow("after pH: side B") << destino.arg("B") << "half" << QVariant("HL,CN");
    // Side A has UE and CN, side B has HL and CN; CN is the only one in both.
    QTest::newRow("after pH, no band: what both sides conform to")
        << "ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(:id)"
        << "half" << QVariant("CN");
    QTest::newRow("after pH, no band: whole carcass") << "ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(:id)"
                                                      << "whole" << QVariant("HL,UE");
    QTest::newRow("unknown record is null") << "ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(:id)"
                                            << "none" << null;

    // The placeholders are the control point, two switches and the band. With the first switch at
    // 1 only disqualifying codes count; with the second at 1 only the named point counts, not
    // those before it.
    const QString ponto =
        "ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(:id, '%1', %2, %3, '%4')";
    // Side A: 9 at a point the view lacks (order 0), 12 first at ABT (2, result OK) then at CAM (6),
    // 3 at VIS (3, OK), 7 at TIP (5), 15 at CAM, 40 at PH (7), 50 at DES (8).
    QTest::newRow("up to the chamber: each code once, at its first point, in control-point order")
        << ponto.arg("CAM").arg(0).arg(0).arg("A") << "half" << QVariant("9,12,3,7,15");
    // PH has order 7, so 40 joins the list, while 50 at DES (8) still lies beyond it.
    QTest::newRow("up to pH: the chamber's and the pH point's")
        << ponto.arg("PH").arg(0).arg(0).arg("A") << "half" << QVariant("9,12,3,7,15,40");
    // Rows with result OK drop out. Code 3 loses its only row, and 12 loses the one at ABT (2), so
    // its first point becomes CAM (6) and it moves behind 7 at TIP (5): 9,7,12,15.
    QTest::newRow("disqualifying up to the chamber: the codes that make the side non-conforming")
        << ponto.arg("CAM").arg(1).arg(0).arg("A") << "half" << QVariant("9,7,12,15");
    QTest::newRow("only the chamber itself: codes once, ascending")
        << ponto.arg("CAM").arg(0).arg(1).arg("A") << "half" << QVariant("12,15");
    QTest::newRow("only the pH point itself")
        << ponto.arg("PH").arg(0).arg(1).arg("A") << "half" << QVariant("40");
    QTest::newRow("anomalies of the other side")
        << ponto.arg("CAM").arg(0).arg(0).arg("B") << "half" << QVariant("20");
    QTest::newRow("anomalies of a band without any")
        << ponto.arg("CAM").arg(0).arg(0).arg("AB") << "half" << null;
    // Side B is asked because its only anomaly lies at CAM. Side A has code 9 at order 0, which
    // comes before the first point.
    QTest::newRow("first point: nothing recorded there or before")
        << ponto.arg("REC").arg(0).arg(0).arg("B") << "half" << null;
    QTest::newRow("whole carcass anomalies")
        << ponto.arg("CAM").arg(0).arg(0).arg("AB") << "whole" << QVariant("12");

    // The switch left open says whether the named point itself belongs to the result.
    const QString maior =
        "ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(:id, 'CAM', 0, %1, 'A')";
    // Code 12 counts through its rows at CAM, although it was first seen earlier, at ABT.
    QTest::newRow("anomalies from the chamber on") << maior.arg(1) << "half" << QVariant("12,15,40,50");
    QTest::newRow("anomalies after the chamber") << maior.arg(0) << "half" << QVariant("40,50");

    QTest::newRow("farmer of the lot") << "ORVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(:id)"
                                       << "lot" << QVariant("João da Silva");
    QTest::newRow("farm of the lot") << "ORVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(:id)"
                                     << "lot" << QVariant("Fazenda Boa Vista");
    QTest::newRow("lot without farmer") << "ORVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(:id)"
                                        << "bareLot" << null;
    QTest::newRow("lot without farm") << "ORVEN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(:id)"
                                      << "bareLot" << null;

    QTest::newRow("permitted company") << "ORVEN.PERMISSAO_EMPRESA(12)"
                                       << "none" << QVariant(1);
    QTest::newRow("company of another user") << "ORVEN.PERMISSAO_EMPRESA(14)"
                                             << "none" << QVariant(0);
    // An unknown company gives 0 like a forbidden one, not an error or null.
    QTest::newRow("unknown company") << "ORVEN.PERMISSAO_EMPRESA(99)"
                                     << "none" << QVariant(0);

    // Called as the pH register calls it: the chamber's opening, then its closing.
    QTest::newRow("opened 5 h 30 min after closing")
        << "ORVEN.HORAS(ORVEN.DIFERENCA_DATA_HORA(TO_DATE('02/03/2026 11:30', "
           "'DD/MM/YYYY HH24:MI'), TO_DATE('02/03/2026 06:00', 'DD/MM/YYYY HH24:MI')))"
        << "none" << QVariant(5.3);
    // From 22:15 to 08:00 is 9 h 45 min. The decimals of HORAS are minutes, so this is 9.45 and
    // not 9.75.
    QTest::newRow("closed in the evening, opened the next morning")
        << "ORVEN.HORAS(ORVEN.DIFERENCA_DATA_HORA(TO_DATE('03/03/2026 08:00', "
           "'DD/MM/YYYY HH24:MI'), TO_DATE('02/03/2026 22:15', 'DD/MM/YYYY HH24:MI')))"
        << "none" << QVariant(9.45);
    // The sign covers the whole reading: 1 h 30 min too early is -1.30.
    QTest::newRow("opening recorded before the closing shows negative")
        << "ORVEN.HORAS(ORVEN.DIFERENCA_DATA_HORA(TO_DATE('02/03/2026 06:30', "
           "'DD/MM/YYYY HH24:MI'), TO_DATE('02/03/2026 08:00', 'DD/MM/YYYY HH24:MI')))"
        << "none" << QVariant(-1.3);
    QTest::newRow("a day and a half in days")
        << "ORVEN.DIFERENCA_DATA_HORA(TO_DATE('02/03/2026 12:00', 'DD/MM/YYYY HH24:MI'), "
           "TO_DATE('01/03/2026 00:00', 'DD/MM/YYYY HH24:MI'))"
        << "none" << QVariant(1.5);
    // A null date makes the difference null, and HORAS passes the null on instead of showing 0.
    QTest::newRow("still open chamber") << "ORVEN.HORAS(ORVEN.DIFERENCA_DATA_HORA(SYSDATE, NULL))"
                                        << "none" << null;
}

void tst_PlantRoutines::routineResults()
{
    QFETCH(QString, expression);
    QFETCH(QString, record);
    QFETCH(QVariant, expected);

    // value() of a QHash gives 0 for a key it lacks, so a new record name in the table needs an
    // entry here.
    const QHash<QString, qint64> ids{
        {"half", m_half}, {"whole", m_whole}, {"lot", m_lot}, {"bareLot", m_bareLot}, {"none", 999999}};
    QVariantMap bindings;
    // The rows on permission and hours have no :id and run without bindings.
    if (expression.contains(":id"))
        bindings.insert("id", double(ids.value(record)));
    QVariant actual;
    try {
        actual = value("SELECT " + expression + " AS RESULTADO FROM DUAL", bindings);
    } catch (const db::Error &error) {
        QFAIL(qPrintable(error.message()));
    }
    if (expected.isNull()) {
        QVERIFY2(actual.isNull(), qPrintable(actual.toString()));
    } else if (expected.typeId() == QMetaType::Double) {
        QVERIFY2(qAbs(actual.toDouble() - expected.toDouble()) < 1e-9, qPrintable(actual.toString()));
    } else {
        // Whole numbers are compared as text too, so it does not matter which numeric type the
        // connection returns for 1.
        QCOMPARE(actual.toString(), expected.toString());
    }
}

void tst_PlantRoutines::badArguments_data()
{
    QTest::addColumn<QString>("expression");
    // Only a part of the error text: the full sentence where the routine words it itself,
    // otherwise the code or the routine's name.
    QTest::addColumn<QString>("message");

    QTest::newRow("band other than A, B, AB")
        << "ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(1, 'C')"
        << "ORA-20001: Banda inválida: 'C'";
    // Bands are compared with their case, so 'a' is refused although 'A' is valid.
    QTest::newRow("band in lower case") << "ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(1, 'a')"
                                        << "ORA-20001: Banda inválida: 'a'";
    QTest::newRow("record id that is not a number")
        << "ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO('doze', 'A')"
        << "ORA-06502";
    QTest::newRow("lot id that is not a number") << "ORVEN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE('x')"
                                                 << "ORA-06502";
    QTest::newRow("switch other than 0 or 1")
        << "ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'CAM', 2, 0, 'A')"
        << "ORA-20001";
    QTest::newRow("unknown control point")
        << "ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'CAMARA', 0, 0, 'A')"
        << "ORA-20001: Ponto de controle 'CAMARA' não cadastrado.";
    // With a wrong number of arguments the message has to name the routine; no error code is asked
    // for.
    QTest::newRow("missing band") << "ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(1)"
                                  << "CONCATENA_DESTINO_CAMARA";
    QTest::newRow("one argument too many")
        << "ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(1, 'CAM', 0, 1, 'A', 'B')"
        << "CONCAT_ANOMALIAS_MAIOR_Q_PONTO";
    QTest::newRow("slaughter date that is no date")
        << "ORVEN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(11, 'ontem')"
        << "ORA-01861";
    QTest::newRow("duration that is no number") << "ORVEN.HORAS('cinco')"
                                                << "ORA-06502";
}

void tst_PlantRoutines::badArguments()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    try {
        const QVariant v = value("SELECT " + expression + " AS RESULTADO FROM DUAL");
        // Keeps the value returned by mistake in the failure text.
        QFAIL(qPrintable("no error, result " + v.toString()));
    } catch (const db::Error &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

// The pH register prints the hours with the session's decimal mask and a colon for the comma.
void tst_PlantRoutines::hoursPrintAsClockReading()
{
    // The setting belongs to the session, so it has to run on the same connection as the SELECT
    // below.
    db::TempQuery nls(*m_connection);
    nls.setSql("BEGIN ORVEN.SET_NLS_PARAMETERS; END;");
    nls.exec();
    // From 2 March 06:00 to 3 March 11:30 is 29 h 30 min, which HORAS gives as 29.30. The mask
    // prints it with the session's comma as 29,30, FM keeps padding away, and REPLACE makes it
    // 29:30.
    const QVariant printed =
        value("SELECT REPLACE(TO_CHAR(ORVEN.HORAS(ORVEN.DIFERENCA_DATA_HORA(:abertura, :fechamento)), "
              "'FM999900D00'), ',', ':') AS TOTAL_HORAS FROM DUAL",
              {{"abertura", QDateTime(QDate(2026, 3, 3), QTime(11, 30))},
               {"fechamento", QDateTime(QDate(2026, 3, 2), QTime(6, 0))}});
    QCOMPARE(printed.toString(), QString("29:30"));
}

void tst_PlantRoutines::hoursRoundSecondsThenMinutes_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("hours");
    QTest::newRow("nothing") << 0 << 0.0;
    QTest::newRow("29 s is no minute") << 29 << 0.0;
    QTest::newRow("half a minute rounds up") << 30 << 0.01;
    // 390 / 86400 days times 1440 falls just short of 6.5 minutes and would round to 6. Rounded to
    // whole seconds first it is exactly 6.5, hence 7.
    QTest::newRow("6 min 30 s (6.4999... min in days)") << 390 << 0.07;
    QTest::newRow("5 h 29 min 30 s") << 19770 << 5.30;
    QTest::newRow("5 h 30 min 29 s") << 19829 << 5.30;
    // The rounded minute carries over: 60 minutes become 1.00, never 0.60.
    QTest::newRow("59 min 30 s makes the hour") << 3570 << 1.00;
    QTest::newRow("23 h 59 min 30 s makes the day") << 86370 << 24.00;
    QTest::newRow("34 h 0 min 30 s (2040.4999... min in days)") << 122430 << 34.01;
    // Halves round away from zero, so 30 s early is a full minute with a minus sign.
    QTest::newRow("closed half a minute before opened") << -30 << -0.01;
    QTest::newRow("29 s before is no minute either") << -29 << 0.0;
    QTest::newRow("1 h 1 min 29 s before") << -3689 << -1.01;
}

// A chamber's opening time as a difference of dates, in days: the same minute on both databases
// even at exactly half a minute.
void tst_PlantRoutines::hoursRoundSecondsThenMinutes()
{
    QFETCH(int, seconds);
    QFETCH(double, hours);
    // The routine takes days, so the seconds are divided by 86400; the inexact quotient is the
    // very input under test.
    const QVariant actual =
        value("SELECT ORVEN.HORAS(:dias) AS HORAS FROM DUAL", {{"dias", double(seconds) / 86400.0}});
    QVERIFY2(qAbs(actual.toDouble() - hours) < 1e-9, qPrintable(actual.toString()));
    // -0.0 lies within the tolerance of 0.0 but could print with a sign, so -29 s has to give a
    // plain zero.
    QCOMPARE(std::signbit(actual.toDouble()), std::signbit(hours));
}

void tst_PlantRoutines::tracedHeadCountsOneDayOfOneLine()
{
    const QString sql =
        "SELECT ORVEN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:linha, :data) AS TOTAL "
        "FROM DUAL";
    // Carcasses 1 to 3 count; the untraced one, the next day's and the other line's do not.
    QCOMPARE(value(sql, {{"linha", double(m_line)}, {"data", QDate(2026, 3, 2)}}).toInt(), 3);
    // A time of day in the argument changes nothing: 14:00 still stands for all of 2 March.
    QCOMPARE(
        value(sql, {{"linha", double(m_line)}, {"data", QDateTime(QDate(2026, 3, 2), QTime(14, 0))}}).toInt(),
        3);
    QCOMPARE(value(sql, {{"linha", double(m_otherLine)}, {"data", QDate(2026, 3, 2)}}).toInt(), 1);
    // The fixture slaughters on 2 and 3 March only.
    QCOMPARE(value(sql, {{"linha", double(m_line)}, {"data", QDate(2026, 3, 4)}}).toInt(), 0);
}

QTEST_GUILESS_MAIN(tst_PlantRoutines)
#include "tst_plantroutines.moc"
