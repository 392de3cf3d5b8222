/*
 * Tests how db::Connection keeps its parameters, how a server name leads to a backend, and what
 * state a connection is in after opening, closing or failing. Backends are registered once in
 * initTestCase() under prefixes; tests that open a database use "rawsqlite:" with a file in the
 * shared temporary folder, so no server is needed. The Oracle tests set or clear the driver
 * variable themselves, which keeps them independent of the caller's environment.
 */
#include "db/connection.h"
#include "db/error.h"
#include "db/oraclebackend.h"
#include "db/tempquery.h"
#include "rawsqlitebackend.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

class tst_Connection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parametersKeepOrderAndIgnoreCase();
    void emptyValueRemovesParameter();
    void serverNamePrefixChoosesBackend_data();
    void serverNamePrefixChoosesBackend();
    void oracleDriverFromEnvironment();
    void hookRunsOnEveryConnect();
    void hookFailureLeavesConnectionOpen();
    void driverFailureLeavesConnectionClosed();
    void missingDriverIsReported();
    void connectionsAreIndependent();

private:
    // Only builds the path. Each test uses file names of its own, so tables left by one test don't
    // reach another.
    QString dbPath(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

// Reports its marker as the driver name, which shows which registration was chosen. It serves the
// lookup test and isn't meant to be opened, as no Qt driver has such a name.
class MarkerBackend : public RawSqliteBackend
{
public:
    explicit MarkerBackend(QString marker) : m_marker(std::move(marker)) {}
    QString driverName() const override { return m_marker; }

private:
    QString m_marker;
};

} // namespace

// The registrations belong to the process, not to one connection, so once is enough for all tests.
// "raw:" is registered before "raw:long:" on purpose of the prefix test: a lookup that took the
// first match would answer "short" for both.
void tst_Connection::initTestCase()
{
    QVERIFY(m_dir.isValid());
    db::registerBackend(QStringLiteral("rawsqlite:"), [] { return std::make_unique<RawSqliteBackend>(); });
    db::registerBackend(QStringLiteral("raw:"), [] { return std::make_unique<MarkerBackend>("short"); });
    db::registerBackend(QStringLiteral("raw:long:"), [] { return std::make_unique<MarkerBackend>("long"); });
}

void tst_Connection::parametersKeepOrderAndIgnoreCase()
{
    db::Connection c;
    c.setParam("SERVER NAME", "PLANTA");
    c.setParam("USER NAME", "orven");
    c.setParam("DEFAULT COMPANY", "12");
    // Sets an existing parameter in another case: the value changes, while the position and the
    // first spelling stay, as the expected list shows.
    c.setParam("server name", "OUTRA");
    const QList<QPair<QString, QString>> expected{
        {"SERVER NAME", "OUTRA"}, {"USER NAME", "orven"}, {"DEFAULT COMPANY", "12"}};
    QCOMPARE(c.params(), expected);
    QCOMPARE(c.param("Default Company"), QString("12"));
    // database() reads the same value as the SERVER NAME parameter.
    QCOMPARE(c.database(), QString("OUTRA"));
    QVERIFY(!c.hasParam("PASSWORD"));
}

void tst_Connection::emptyValueRemovesParameter()
{
    db::Connection c;
    c.setParam("SERVER NAME", "PLANTA");
    c.setParam("DEFAULT COMPANY", "12");
    // Removal ignores case as well, like setting and reading.
    c.setParam("default company", "");
    QVERIFY(!c.hasParam("DEFAULT COMPANY"));
    QCOMPARE(c.params().size(), 1);
    // An empty value for a parameter that was not there adds no empty entry.
    c.setParam("PASSWORD", "");
    QCOMPARE(c.params().size(), 1);
}

void tst_Connection::serverNamePrefixChoosesBackend_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("registered prefix is stripped") << "raw:/tmp/a.db"
                                                   << "short"
                                                   << "/tmp/a.db";
    // Both "raw:" and "raw:long:" match this name. With the shorter one, the stripped name would
    // be "long:/tmp/a.db".
    QTest::newRow("longest prefix wins") << "raw:long:/tmp/a.db"
                                         << "long"
                                         << "/tmp/a.db";
    // In capitals the prefix is not recognised, so the name goes to Oracle whole, with nothing
    // stripped.
    QTest::newRow("prefix is case-sensitive") << "RAW:/tmp/a.db"
                                              << "QOCI"
                                              << "RAW:/tmp/a.db";
    QTest::newRow("service name goes to Oracle") << "PLANTA_PRD"
                                                 << "QOCI"
                                                 << "PLANTA_PRD";
    // A colon alone doesn't make a prefix; "host:" is not registered, so the port and service stay
    // in the name.
    QTest::newRow("connect string goes to Oracle") << "host:1521/orcl"
                                                   << "QOCI"
                                                   << "host:1521/orcl";
}

void tst_Connection::serverNamePrefixChoosesBackend()
{
    QFETCH(QString, serverName);
    QFETCH(QString, driver);
    QFETCH(QString, stripped);
    // Three rows expect the default Oracle driver, which a variable set in the caller's shell
    // would change.
    qunsetenv("ORVEN_ORACLE_DRIVER");
    QString target;
    // The second argument receives the name without its prefix, which is what the backend then
    // connects to.
    const std::unique_ptr<db::Backend> backend = db::backendFor(serverName, &target);
    QCOMPARE(backend->driverName(), driver);
    QCOMPARE(target, stripped);
}

void tst_Connection::oracleDriverFromEnvironment()
{
    // Each comparison builds a new OracleBackend, so the test doesn't require an existing one to
    // follow a change of the variable.
    qputenv("ORVEN_ORACLE_DRIVER", "QODBC");
    QCOMPARE(db::OracleBackend().driverName(), QString("QODBC"));
    // Also clears the variable for the tests that follow, besides checking the default.
    qunsetenv("ORVEN_ORACLE_DRIVER");
    QCOMPARE(db::OracleBackend().driverName(), QString("QOCI"));
}

void tst_Connection::hookRunsOnEveryConnect()
{
    db::Connection c;
    c.setDatabase("rawsqlite:" + dbPath("hook.db"));
    int runs = 0;
    c.setAfterConnect([&runs](db::Connection &connection) {
        ++runs;
        // The hook already runs statements on the fresh connection, as the session script does.
        db::TempQuery q(connection);
        // IF NOT EXISTS matters because the hook runs twice on the same file, and the table from
        // the first run is still there.
        q.setSql("CREATE TABLE IF NOT EXISTS SESSAO (N INTEGER)");
        q.exec();
    });
    c.open();
    // Opening an open connection does nothing, so the hook must not run again; only the open()
    // after close() brings the count to 2.
    c.open();
    QCOMPARE(runs, 1);
    c.close();
    QVERIFY(!c.isOpen());
    c.open();
    QCOMPARE(runs, 2);
    QVERIFY(c.isOpen());
}

// A failing hook throws out of open(), but the driver's connection already stands. Callers that
// catch the error therefore hold an open connection and must close it if they don't want it.
void tst_Connection::hookFailureLeavesConnectionOpen()
{
    db::Connection c;
    c.setDatabase("rawsqlite:" + dbPath("hookfail.db"));
    c.setAfterConnect([](db::Connection &connection) {
        db::TempQuery q(connection);
        // The missing table makes the hook fail after the connection itself has succeeded.
        q.setSql("SELECT * FROM TABELA_QUE_NAO_EXISTE");
        q.open();
    });
    try {
        c.open();
        QFAIL("the hook's failure must leave open()");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains("no such table"), qPrintable(e.message()));
    }
    QVERIFY(c.isOpen());
    // isOpen() could be a mere flag, so a real query proves that the connection still works.
    db::TempQuery q(c);
    q.setSql("SELECT 1 AS UM");
    QCOMPARE(q.openDataSet().fieldByName("UM").asInteger(), 1);
}

void tst_Connection::driverFailureLeavesConnectionClosed()
{
    db::Connection c;
    // SQLite creates a missing file but no missing folders, so the driver itself refuses to open
    // this path.
    c.setDatabase("rawsqlite:" + dbPath("no/such/folder/x.db"));
    bool hookRan = false;
    c.setAfterConnect([&hookRan](db::Connection &) { hookRan = true; });
    QVERIFY_THROWS_EXCEPTION(db::Error, c.open());
    QVERIFY(!c.isOpen());
    QVERIFY(!hookRan);
    // The failed attempt must also leave no entry under this name in Qt's global list of
    // connections.
    QVERIFY(!QSqlDatabase::contains(c.connectionName()));
    // A corrected name connects on the same object.
    c.setDatabase("rawsqlite:" + dbPath("fixed.db"));
    c.open();
    QVERIFY(c.isOpen());
    // The flag was still false after the failed open(), so it shows that the hook survived the
    // failure and ran on the second attempt.
    QVERIFY(hookRan);
}

void tst_Connection::missingDriverIsReported()
{
    db::Connection c;
    // Without a registered prefix the name goes to the Oracle backend, whose default driver is
    // QOCI.
    c.setDatabase("PLANTA_PRD");
    qunsetenv("ORVEN_ORACLE_DRIVER");
    // With the driver installed, open() would fail for another reason or reach a server, and the
    // message would prove nothing.
    if (QSqlDatabase::isDriverAvailable("QOCI"))
        QSKIP("QOCI is installed here");
    try {
        c.open();
        QFAIL("open() without a driver must fail");
    } catch (const db::Error &e) {
        // The message must name the driver, so that the user knows what to install.
        QVERIFY2(e.message().contains("QOCI"), qPrintable(e.message()));
    }
    QVERIFY(!c.isOpen());
}

void tst_Connection::connectionsAreIndependent()
{
    QString name;
    {
        db::Connection a;
        db::Connection b;
        QVERIFY(a.connectionName() != b.connectionName());
        // Both connections use the same file, so only their different names keep them apart in
        // Qt's list.
        a.setDatabase("rawsqlite:" + dbPath("shared.db"));
        b.setDatabase("rawsqlite:" + dbPath("shared.db"));
        a.open();
        b.open();
        // Closing one must leave the other open and able to run a query.
        a.close();
        QVERIFY(b.isOpen());
        db::TempQuery q(b);
        q.setSql("SELECT 2 AS DOIS");
        QCOMPARE(q.openDataSet().fieldByName("dois").asInteger(), 2);
        // Copied because b is gone after the block, while its name is needed to look for
        // leftovers.
        name = b.connectionName();
    }
    // b was still open at the end of the block, so its destructor had to remove the entry without
    // a close() from the caller.
    QVERIFY(!QSqlDatabase::contains(name));
}

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
