/*
 * Checks how a settings text becomes a database session: the tests pass it to
 * Library::syncConnection, then read the outcome back by SQL over Global_Library's own connection,
 * or catch the db::Error that refuses it. They cover the session's company and number format,
 * codes out of range, a broken settings text and the role password. One small plant database
 * serves the whole run, while init sets a good role password and cleanup stops the library around
 * each test and each data row. So a test starts with no library and no connection, and one that
 * needs a bad password changes the environment after init.
 */
#include "db/dataset.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "library/reportwindowregistry.h"
#include "library/rolepasswordsetting.h"
#include "plantdb/fixturebuilder.h"

#include <QTemporaryDir>
#include <QTest>
#include <limits>

using library::Library;
using library::RolePasswordSetting;
using plantdb::FixtureBuilder;

class tst_GlobalLibrary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sessionCompanyOnConnect_data();
    void sessionCompanyOnConnect();
    void sessionUsesThePlantFormats();
    void reconnectRestoresDefaultCompany();
    void setEmpresaSwitchesCompany();
    void companyOutOfRangeIsRefused_data();
    void companyOutOfRangeIsRefused();
    void settingsValueCutByALineEndIsRefused();
    void rolePasswordSetting_data();
    void rolePasswordSetting();
    void callsBeforeDBSyncXEFailClearly();
    void libExitTwiceIsHarmless();

private:
    QString settings(const QString &extra) const;
    static QVariant scalar(const QString &sql);

    // Holds plant.db, so it must last as long as the tests: the builder that fills the file is
    // gone when initTestCase returns, and only the server name is kept.
    QTemporaryDir m_dir;
    QString m_serverName;
};

void tst_GlobalLibrary::initTestCase()
{
    QVERIFY(m_dir.isValid());
    FixtureBuilder fb(m_dir.filePath(QStringLiteral("plant.db")));
    // The two companies the tests switch between. The session takes codes without a row here too:
    // the connect table expects 0, 2, 7.25 and 9999 to come back as given.
    fb.company(12);
    fb.company(7);
    m_serverName = fb.serverName();
}

void tst_GlobalLibrary::init()
{
    // Set anew before each row because rolePasswordSetting overwrites or removes the variable, and
    // a later connect would fail on what it left behind.
    qputenv(RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
}

void tst_GlobalLibrary::cleanup()
{
    Library::exit();
}

QString tst_GlobalLibrary::settings(const QString &extra) const
{
    // The fixed lines end in CRLF and extra follows as the last line without an end; an empty
    // extra leaves the text with no DEFAULT COMPANY line at all. The two-argument arg() fills both
    // places in one pass, so a "%2" inside the server name would not be replaced.
    return QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=x\r\n")
               .arg(m_serverName, FixtureBuilder::User) +
           extra;
}

QVariant tst_GlobalLibrary::scalar(const QString &sql)
{
    // Must run on the library's own connection, since the company belongs to that session and
    // another connection would not show it. Needs a started library: Global_Library is null before
    // the first syncConnection and after exit.
    db::TempQuery query(Global_Library->DBXConnection);
    query.setSql(sql);
    return query.openDataSet().field(0).asVariant();
}

void tst_GlobalLibrary::sessionCompanyOnConnect_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<double>("company");
    QTest::newRow("DEFAULT COMPANY 12") << "DEFAULT COMPANY=12" << 12.0;
    QTest::newRow("key in lower case") << "default company=7" << 7.0;
    QTest::newRow("no DEFAULT COMPANY gives company 0") << "" << 0.0;
    QTest::newRow("empty DEFAULT COMPANY gives company 0") << "DEFAULT COMPANY=" << 0.0;
    // The same in every locale (this table also runs under de_DE, where "." groups thousands).
    QTest::newRow("decimal point") << "DEFAULT COMPANY=2.0" << 2.0;
    QTest::newRow("decimals") << "DEFAULT COMPANY=7.25" << 7.25;
    // Blanks around the number and a leading plus are accepted: " +12 " gives 12.
    QTest::newRow("blanks and sign") << "DEFAULT COMPANY= +12 " << 12.0;
    // The upper limit itself is valid; its neighbour 10000 is in the table of refused codes.
    QTest::newRow("largest code") << "DEFAULT COMPANY=9999" << 9999.0;
}

void tst_GlobalLibrary::sessionCompanyOnConnect()
{
    QFETCH(QString, extra);
    QFETCH(double, company);
    Library::syncConnection(settings(extra));
    QVERIFY(Global_Library->DBXConnection.isOpen());
    QCOMPARE(scalar(QStringLiteral("SELECT ORVEN.PKG_ORVEN.GET_EMPRESA FROM DUAL")).toDouble(), company);
}

void tst_GlobalLibrary::sessionUsesThePlantFormats()
{
    Library::syncConnection(settings(QStringLiteral("DEFAULT COMPANY=12")));
    // The session writes numbers with a decimal comma, while DEFAULT COMPANY is read with a
    // decimal point. The two must not be mixed: "2,5" as a company is refused.
    QCOMPARE(scalar(QStringLiteral("SELECT TO_CHAR(2.5) FROM DUAL")).toString(), QStringLiteral("2,5"));
}

void tst_GlobalLibrary::reconnectRestoresDefaultCompany()
{
    Library::syncConnection(settings(QStringLiteral("DEFAULT COMPANY=12")));
    Library::setCompany(7);
    QCOMPARE(scalar(QStringLiteral("SELECT ORVEN.PKG_ORVEN.GET_EMPRESA FROM DUAL")).toDouble(), 7.0);

    // Opening again sets the session up from the stored settings. setCompany(7) changed the
    // session alone, so the company goes from 7 back to 12.
    Global_Library->DBXConnection.close();
    Global_Library->DBXConnection.open();
    QCOMPARE(scalar(QStringLiteral("SELECT ORVEN.PKG_ORVEN.GET_EMPRESA FROM DUAL")).toDouble(), 12.0);
    // Shows that the switch to 7 did not overwrite the stored parameter, which the next open
    // depends on.
    QCOMPARE(Global_Library->DBXConnection.param(TGlobal_Library::DefaultCompany), QStringLiteral("12"));
}

void tst_GlobalLibrary::setEmpresaSwitchesCompany()
{
    Library::syncConnection(settings(QStringLiteral("DEFAULT COMPANY=12")));
    Global_Library->SetEmpresa(7);
    QCOMPARE(scalar(QStringLiteral("SELECT ORVEN.PKG_ORVEN.GET_EMPRESA FROM DUAL")).toDouble(), 7.0);
    // A second DBSyncXE on the open connection does not reconnect: the company stays.
    Library::syncConnection(settings(QStringLiteral("DEFAULT COMPANY=12")));
    QCOMPARE(scalar(QStringLiteral("SELECT ORVEN.PKG_ORVEN.GET_EMPRESA FROM DUAL")).toDouble(), 7.0);
}

// A company code that is no finite number in range never reaches the session: DBSyncXE says so
// before it connects, SetEmpresa keeps the company as it was.
void tst_GlobalLibrary::companyOutOfRangeIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("code");
    // The columns feed two separate checks: text goes through the settings, code straight into
    // setCompany. Where the text has no double of its own, as with "2,5" or "1.000,0", the code is
    // just another value out of range.
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << "doze" << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << "inf" << inf;
    QTest::newRow("minus infinity") << "-inf" << -inf;
    QTest::newRow("huge") << "1e308" << 1e308;
    QTest::newRow("one past the largest code") << "10000" << 10000.0;
    QTest::newRow("below the smallest code") << "-10000" << -10000.0;
    QTest::newRow("decimal comma") << "2,5" << -1e300;
    QTest::newRow("group separator") << "1.000,0" << 1e300;
    QTest::newRow("hex") << "0x10" << -inf;
}

void tst_GlobalLibrary::companyOutOfRangeIsRefused()
{
    QFETCH(QString, text);
    QFETCH(double, code);
    try {
        Library::syncConnection(settings(QStringLiteral("DEFAULT COMPANY=") + text));
        QFAIL("connected");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("código da empresa")), qPrintable(e.message()));
    }
    // The refusal comes before the connect, yet Global_Library exists by now, or this line could
    // not use it.
    QVERIFY(!Global_Library->DBXConnection.isOpen());

    // The same library must take a good text after the refused one; this also gives the session
    // company 12, which the bad code below must leave in place.
    Library::syncConnection(settings(QStringLiteral("DEFAULT COMPANY=12")));
    try {
        Library::setCompany(code);
        QFAIL("company switched");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("código da empresa")), qPrintable(e.message()));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT ORVEN.PKG_ORVEN.GET_EMPRESA FROM DUAL")).toDouble(), 12.0);
}

// A value that held a line end was cut in two by whoever wrote the text; the rest is a line of its own.
void tst_GlobalLibrary::settingsValueCutByALineEndIsRefused()
{
    // The lone \n counts as a line end just like \r\n, so the text falls into three lines: the
    // server name, "planta-velha.db" and the user name. The middle one has no "=", and the error
    // must quote it so that the user can find the cut.
    const QString cut = QStringLiteral("SERVER NAME=%1\nplanta-velha.db\r\nUSER NAME=%2")
                            .arg(m_serverName, FixtureBuilder::User);
    try {
        Library::syncConnection(cut);
        QFAIL("connected");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("planta-velha.db")), qPrintable(e.message()));
    }
    QVERIFY(!Global_Library->DBXConnection.isOpen());
}

void tst_GlobalLibrary::rolePasswordSetting_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("errorPart");
    // A null QByteArray stands for a variable that is not set; the test removes the variable for
    // this row.
    QTest::newRow("setting missing") << QByteArray() << "ORVEN_ROLE_PASSWORD";
    // One character short. The other passwords in this table have 29, so their rows fail for the
    // reason they name and not for their length.
    QTest::newRow("28 characters") << QByteArray("T3STROLEPASSWORD000000000000") << "ORVEN_ROLE_PASSWORD";
    QTest::newRow("lower-case letters")
        << QByteArray("t3strolepassword0000000000001") << "ORVEN_ROLE_PASSWORD";
    QTest::newRow("begins with a digit")
        << QByteArray("33STROLEPASSWORD0000000000001") << "ORVEN_ROLE_PASSWORD";
    QTest::newRow("statement text in the setting")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXY;X01") << "ORVEN_ROLE_PASSWORD";
    // Passes the check of its form and is turned down only when the role is enabled, hence
    // ORA-01979, Oracle's error for a missing or invalid role password, and not the name of the
    // setting.
    QTest::newRow("well formed but wrong") << QByteArray("WRONGROLEPASSWORD000000000001") << "ORA-01979";
}

void tst_GlobalLibrary::rolePasswordSetting()
{
    QFETCH(QByteArray, password);
    QFETCH(QString, errorPart);
    if (password.isNull())
        qunsetenv(RolePasswordSetting::EnvironmentVariable);
    else
        qputenv(RolePasswordSetting::EnvironmentVariable, password);

    try {
        Library::syncConnection(settings(QStringLiteral("DEFAULT COMPANY=12")));
        QFAIL("the connect should have failed");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(errorPart), qPrintable(e.message()));
        // The row without a password has nothing to look for, and contains() with an empty text is
        // true for any message, so the check would fail there.
        if (!password.isEmpty())
            QVERIFY2(!e.message().contains(QString::fromLatin1(password)), "the password must not be shown");
    }
    // The session script failed after the connect: the settings stay stored and the connection open.
    QCOMPARE(Global_Library->DBXConnection.param(TGlobal_Library::DefaultCompany), QStringLiteral("12"));
    // Unlike a bad company code, which is refused before the connect, a bad role password leaves
    // an open connection behind; cleanup has to close it through Library::exit.
    QVERIFY(Global_Library->DBXConnection.isOpen());
}

void tst_GlobalLibrary::callsBeforeDBSyncXEFailClearly()
{
    // init sets only the environment, so no library runs here. The std::function wrappers give the
    // two lambdas one common type, which the braced list needs.
    for (const auto &call :
         {std::function<void()>([] { Library::setCompany(12); }), std::function<void()>([] {
              Library::launch(library::ReportWindowRegistry::RMapaRegistroPHV11, true);
          })}) {
        try {
            call();
            QFAIL("the call should have failed");
        } catch (const db::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("DBSyncXE")), qPrintable(e.message()));
        }
    }
}

void tst_GlobalLibrary::libExitTwiceIsHarmless()
{
    Library::syncConnection(settings(QStringLiteral("DEFAULT COMPANY=12")));
    QVERIFY(Global_Library);
    Library::exit();
    QVERIFY(!Global_Library);
    QVERIFY(!Library::isStarted());
    // The second call finds nothing to release and must return quietly; cleanup then makes a
    // third.
    Library::exit();
    QVERIFY(!Global_Library);
    // The host's application object is the host's: LibExit leaves it alone.
    QVERIFY(QCoreApplication::instance());
}

QTEST_MAIN(tst_GlobalLibrary)
#include "tst_globallibrary.moc"
