/*
 * Tests the Oracle backend on two levels. Connection strings, driver choice, column types and
 * error wording are checked by calling its functions directly with table data; binding, reading
 * and failed connects go through db::Connection and Qt's QODBC plugin, the working ones to SQLite
 * files in a temporary directory. The choice of driver depends on environment variables, so init()
 * clears them before each run and ScopedEnv sets them for one run. Tests of refusals and failed
 * connects also check that the password does not show up in the message.
 */
#include "db/connection.h"
#include "db/dataset.h"
#include "db/error.h"
#include "db/oraclebackend.h"
#include "db/tempquery.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

// The Oracle backend through a real ODBC driver manager: unixODBC with Debian's SQLite ODBC driver
// (registered as "SQLite3" by libsqliteodbc) behind Qt's QODBC. SQLite cannot take the plant's
// dialect, so the statements here are plain SQL; what is checked is the connection string, the
// binding of numbers, texts and nulls, the mapping of column types and the messages of a failed
// connect. (The SQLite driver finds its keywords by a plain search of the string, braces or not, so
// the quoting that keeps a password from adding keywords is checked on the string itself.)
class tst_Odbc : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before everything and init() before each test function,
    // and again for each row of its table.
    void initTestCase();
    void init();
    void connectionString_data();
    void connectionString();
    void driverChoice_data();
    void driverChoice();
    void odbcColumnTypes_data();
    void odbcColumnTypes();
    void boundValuesAndColumnTypes();
    void failedConnects_data();
    void failedConnects();
    void unsafePasswordStopsTheConnect();
    void driverTexts_data();
    void driverTexts();
    void statementErrorReachesCaller();

private:
    // The string names its driver itself, so the backend takes it as a finished connection string.
    // Each test passes its own file name and so starts on a database without tables.
    QString sqliteServer(const QString &file) const
    {
        return QStringLiteral("DRIVER={SQLite3};Database=%1").arg(m_dir.filePath(file));
    }
    // Removes the directory and the databases in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// Environment variables set for one test and restored after it.
class ScopedEnv
{
public:
    // The member initialisers read the old state before the body changes it. A null value means
    // "remove the variable", which is not the same as setting it to an empty text.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Runs as well when a failed check leaves the test early, so one failure does not spill into
    // the next run.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Keeps the pointer and not the text, so the name must outlive the object; the callers pass
    // literals and a constant of the backend.
    const char *m_name;
    QByteArray m_old;
    // Tells a variable that was absent from one that was set but empty, so that the destructor
    // restores the right one of the two.
    bool m_had;
};

} // namespace

// A failure here makes Qt Test skip the remaining tests. It looks for Qt's plugin only; whether
// the "SQLite3" driver is registered shows when a test first connects.
void tst_Odbc::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")),
             "Qt's ODBC driver is missing: scripts/deps.sh installs libqt6sql6-odbc");
}

// Variables set on the developer's machine would otherwise change the driver that the tests below
// expect.
void tst_Odbc::init()
{
    qunsetenv("ORVEN_ORACLE_DRIVER");
    qunsetenv(db::OracleBackend::OdbcDriverVariable);
}

// The last column holds either the finished string or, for input that is refused, the error
// message; connectionString() compares both in the same way.
void tst_Odbc::connectionString_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("expected");
    const QString oracle = QStringLiteral("Oracle in OraClient19Home1");
    // With a driver name the service goes into DBQ behind DRIVER; with an empty one, as in the
    // next row, it becomes the name of a data source in DSN.
    QTest::newRow("net service name with the PC's Oracle driver")
        << "PLANTA_PRD"
        << "ORVEN_APP"
        << "s3nha" << oracle << "DRIVER={Oracle in OraClient19Home1};DBQ=PLANTA_PRD;UID=ORVEN_APP;PWD=s3nha";
    QTest::newRow("net service name without a driver is a data source")
        << "PLANTA_PRD"
        << "ORVEN_APP"
        << "s3nha"
        << ""
        << "DSN=PLANTA_PRD;UID=ORVEN_APP;PWD=s3nha";
    // Not every driver honours braces in UID and PWD: what could end a value there is refused.
    QTest::newRow("a password cannot add keywords")
        << "PLANTA_PRD"
        << "ORVEN_APP"
        << "x;DRIVER={Outro};DBQ=OUTRA" << oracle << db::OracleBackend::UnsafePassword;
    QTest::newRow("a user name cannot add keywords")
        << "PLANTA_PRD"
        << "ORVEN;PWD=x"
        << "s3nha" << oracle << db::OracleBackend::UnsafeUserName;
    QTest::newRow("a closing brace in the password") << "PLANTA"
                                                     << "ORVEN"
                                                     << "a}b" << oracle << db::OracleBackend::UnsafePassword;
    QTest::newRow("an opening brace in the password") << "PLANTA"
                                                      << "ORVEN"
                                                      << "a{b"
                                                      << "" << db::OracleBackend::UnsafePassword;
    QTest::newRow("an equals sign in the password") << "PLANTA"
                                                    << "ORVEN"
                                                    << "a=b"
                                                    << "" << db::OracleBackend::UnsafePassword;
    QTest::newRow("a line end in the password") << "PLANTA"
                                                << "ORVEN"
                                                << "a\nb"
                                                << "" << db::OracleBackend::UnsafePassword;
    QTest::newRow("a carriage return in the user name") << "PLANTA"
                                                        << "ORV\rEN"
                                                        << "s3nha"
                                                        << "" << db::OracleBackend::UnsafeUserName;
    // A service name is quoted where a user name or password would be refused: PLAN}TA is wrapped
    // in braces and its own brace doubled, giving {PLAN}}TA}.
    QTest::newRow("closing braces are doubled")
        << "PLAN}TA"
        << "ORVEN"
        << "ab" << oracle << "DRIVER={Oracle in OraClient19Home1};DBQ={PLAN}}TA};UID=ORVEN;PWD=ab";
    // Only blanks at the ends call for braces. A blank in the middle, as in "p q" further down, is
    // written as it is.
    QTest::newRow("blanks at the ends are kept") << "PLANTA"
                                                 << " ORVEN"
                                                 << "senha "
                                                 << ""
                                                 << "DSN=PLANTA;UID={ ORVEN};PWD={senha }";
    // The descriptor contains equals signs but is still a service name, so it goes whole into a
    // braced DBQ. The empty password leaves PWD out altogether.
    QTest::newRow("connect descriptor as service name")
        << "(DESCRIPTION=(ADDRESS=(HOST=db1)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=orcl)))"
        << "ORVEN"
        << "" << oracle
        << "DRIVER={Oracle in OraClient19Home1};"
           "DBQ={(DESCRIPTION=(ADDRESS=(HOST=db1)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=orcl)))};UID=ORVEN";
    // DSN= marks the server as a connection string, so the driver argument is not used. The
    // semicolon already at its end is not doubled.
    QTest::newRow("connection string passes through, user and password added")
        << "DSN=PLANTA;"
        << "ORVEN"
        << "p q" << oracle << "DSN=PLANTA;UID=ORVEN;PWD=p q";
    // The keywords are recognised in any case, so uid and Pwd count as present. The text comes
    // back unchanged, and the user and password passed in are dropped.
    QTest::newRow("connection string keeps its own user and password")
        << "Driver={Oracle};Dbq=X;uid=OUTRO;Pwd={a;b}"
        << "ORVEN"
        << "s"
        << ""
        << "Driver={Oracle};Dbq=X;uid=OUTRO;Pwd={a;b}";
    // The semicolon inside the braces separates nothing, so PWD=y is part of the driver's name. A
    // plain search for PWD= would find it and wrongly leave the real password out.
    QTest::newRow("a braced value hides a PWD inside it") << "DRIVER={x;PWD=y};DBQ=X"
                                                          << "ORVEN"
                                                          << "s"
                                                          << ""
                                                          << "DRIVER={x;PWD=y};DBQ=X;UID=ORVEN;PWD=s";
    QTest::newRow("no user, no password") << "PLANTA"
                                          << ""
                                          << ""
                                          << ""
                                          << "DSN=PLANTA";
}

void tst_Odbc::connectionString()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, driver);
    QFETCH(QString, expected);
    QString made;
    try {
        made = db::OracleBackend::odbcConnectionString(server, user, password, driver);
    } catch (const db::Error &e) {
        made = e.message();
        // Reached only when the input was refused. Such a row needs a password that is not empty,
        // because every string contains the empty one and the check would then fail.
        QVERIFY2(!made.contains(password), qPrintable(made));
    }
    QCOMPARE(made, expected);
}

void tst_Odbc::driverChoice_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("forced");
    QTest::addColumn<QByteArray>("odbcDriver");
    QTest::addColumn<QString>("driver");
    // A null byte array makes ScopedEnv remove the variable, so "unset" here really means absent.
    const QByteArray unset;
    QTest::newRow("net service name") << "PLANTA_PRD" << unset << unset << "QOCI";
    // Equals signs alone do not make a connection string: this descriptor goes to QOCI, while DSN=
    // and Driver= below go to QODBC.
    QTest::newRow("connect descriptor") << "(DESCRIPTION=(ADDRESS=(HOST=h)))" << unset << unset << "QOCI";
    QTest::newRow("easy connect") << "db1:1521/orcl" << unset << unset << "QOCI";
    QTest::newRow("data source") << "DSN=PLANTA" << unset << unset << "QODBC";
    QTest::newRow("driver connection string") << "Driver={Oracle};Dbq=X" << unset << unset << "QODBC";
    QTest::newRow("Oracle ODBC driver set") << "PLANTA_PRD" << unset << QByteArray("Oracle in XE") << "QODBC";
    // Shows the precedence: the forced driver wins over the ODBC driver setting, which in turn
    // wins over what the server name suggests.
    QTest::newRow("QOCI forced over the ODBC setting")
        << "PLANTA_PRD" << QByteArray("QOCI") << QByteArray("Oracle in XE") << "QOCI";
    // The forced name is given in small letters and still has to select the driver, whose own name
    // is in capitals.
    QTest::newRow("QODBC forced") << "PLANTA_PRD" << QByteArray("qodbc") << unset << "QODBC";
}

void tst_Odbc::driverChoice()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, forced);
    QFETCH(QByteArray, odbcDriver);
    QFETCH(QString, driver);
    // Both variables must be set before backendFor() runs, since the choice is made there.
    const ScopedEnv forcedEnv("ORVEN_ORACLE_DRIVER", forced);
    const ScopedEnv driverEnv(db::OracleBackend::OdbcDriverVariable, odbcDriver);
    QString target;
    const std::unique_ptr<db::Backend> backend = db::backendFor(server, &target);
#ifdef Q_OS_WIN
    // Only rows that expect QOCI by default change on Windows; the row that forces QOCI keeps it.
    // QFETCH made a local copy, so changing it leaves the table alone.
    if (driver == QLatin1String("QOCI") && forced.isNull())
        driver =
            QStringLiteral("QODBC"); // the Windows build reaches Oracle through ODBC unless told otherwise
#endif
    QCOMPARE(backend->driverName(), driver);
    // The server text must reach the backend whole; nothing is cut off as a prefix.
    QCOMPARE(target, server);
}

void tst_Odbc::odbcColumnTypes_data()
{
    // What the Oracle ODBC driver describes (ODBC type, column size, decimal digits), as QODBC hands
    // it on: 0 digits arrive as -1.
    QTest::addColumn<int>("odbcType");
    QTest::addColumn<QMetaType>("qtType");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QMetaType>("expected");
    const QMetaType dbl = QMetaType::fromType<double>();
    // The ODBC codes for DECIMAL and NUMERIC. Only these two are narrowed to integer types; the
    // FLOAT and DOUBLE rows below stay double.
    const int decimal = 3;
    const int numeric = 2;
    // The integer type is the smallest that holds the declared digits: 2 digits reach 99 and fit
    // in 8 bits, 4 reach 9999 and fit in 16, 8 reach 99999999 and fit in 32, and 12 need 64.
    QTest::newRow("NUMBER(2)") << decimal << dbl << 2 << -1 << QMetaType::fromType<qint8>();
    QTest::newRow("NUMBER(4)") << numeric << dbl << 4 << -1 << QMetaType::fromType<qint16>();
    QTest::newRow("NUMBER(8)") << decimal << dbl << 8 << -1 << QMetaType::fromType<qint32>();
    QTest::newRow("NUMBER(12)") << decimal << dbl << 12 << -1 << QMetaType::fromType<qint64>();
    QTest::newRow("NUMBER(7,2)") << decimal << dbl << 7 << 2 << dbl;
    // 38 digits are far more than a 64-bit integer holds, so the column stays double although it
    // reports no decimals.
    QTest::newRow("undeclared NUMBER as DECIMAL(38,0)") << decimal << dbl << 38 << -1 << dbl;
    QTest::newRow("FLOAT") << 6 << dbl << 15 << -1 << dbl;
    // Same size and digits as NUMBER(8) above; the ODBC type alone keeps it from becoming an
    // integer.
    QTest::newRow("DOUBLE of 8 digits") << 8 << dbl << 8 << -1 << dbl;
    QTest::newRow("DATE as TIMESTAMP")
        << 93 << QMetaType::fromType<QDateTime>() << 19 << -1 << QMetaType::fromType<QDateTime>();
    QTest::newRow("VARCHAR2(40)") << 12 << QMetaType::fromType<QString>() << 40 << -1
                                  << QMetaType::fromType<QString>();
}

void tst_Odbc::odbcColumnTypes()
{
    QFETCH(int, odbcType);
    QFETCH(QMetaType, qtType);
    QFETCH(int, size);
    QFETCH(int, digits);
    QFETCH(QMetaType, expected);
    QSqlField field(QStringLiteral("C"), qtType);
    field.setSqlType(odbcType);
    field.setLength(size);
    // On a QSqlField the precision is the number of decimal digits and the length is the column
    // size, so the two are easy to swap.
    field.setPrecision(digits);
    QCOMPARE(db::OracleBackend::odbcColumnType(field), expected);
}

// One round trip through the driver: rows go in by bound parameters, come back through a data set,
// and are checked for column type first and for value second.
void tst_Odbc::boundValuesAndColumnTypes()
{
    db::Connection c;
    c.setDatabase(sqliteServer(QStringLiteral("tipos.db")));
    c.setUserName(QStringLiteral("ORVEN_APP"));
    c.setPassword(QStringLiteral("senha"));
    c.open();
    // Neither variable is set here; the DRIVER= in the server text alone has to lead to QODBC.
    QCOMPARE(c.sqlDatabase().driverName(), QString("QODBC"));

    db::TempQuery create(c);
    create.setSql("CREATE TABLE MEIA_CARCACA (ID INTEGER NOT NULL, LOTE SMALLINT, PESO NUMERIC(7,2), "
                  "PH DOUBLE, LADO VARCHAR(1), OBS VARCHAR(60), ABATE TIMESTAMP, DIA DATE)");
    create.exec();

    // The columns that may be null are variants, so that a null can carry the type of its column
    // into bindValue().
    struct Row
    {
        qint64 id;
        QVariant lote;
        QVariant peso;
        QVariant ph;
        QVariant lado;
        QVariant obs;
    };
    // Row 2 has a null text and row 3 two null numbers. The quote and the semicolon in row 3 would
    // break the statement if values were pasted into it instead of bound.
    const QList<Row> rows{
        {1, 12, 131.25, 5.62, QStringLiteral("D"), QStringLiteral("Câmara 3 — contusão no traseiro")},
        {2, 12, 128.5, 5.9, QStringLiteral("E"), QVariant(QMetaType::fromType<QString>())},
        {3, QVariant(QMetaType::fromType<qint64>()), QVariant(QMetaType::fromType<double>()), 6.41,
         QStringLiteral("D"), QStringLiteral("aspas ' e ponto-e-vírgula ;")},
    };
    db::TempQuery insert(c);
    insert.setSql("INSERT INTO MEIA_CARCACA (ID, LOTE, PESO, PH, LADO, OBS, ABATE, DIA) "
                  "VALUES (:ID, :LOTE, :PESO, :PH, :LADO, :OBS, '2026-12-14 06:30:00', '2026-12-14')");
    // One statement runs three times. Every parameter is bound again on each pass, so no value is
    // left over from the row before, and exec() must report one row inserted.
    for (const Row &row : rows) {
        insert.bindInteger("ID", row.id);
        insert.bindValue("LOTE", row.lote);
        insert.bindValue("PESO", row.peso);
        insert.bindFloat("PH", row.ph.toDouble());
        insert.bindString("LADO", row.lado.toString());
        insert.bindValue("OBS", row.obs);
        QCOMPARE(insert.exec(), 1);
    }

    db::TempQuery select(c);
    select.setSql("SELECT ID, LOTE, PESO, PH, LADO, OBS, ABATE, DIA FROM MEIA_CARCACA "
                  "WHERE LADO = :LADO AND PH > :PH ORDER BY ID");
    select.bindString("LADO", "D");
    select.bindFloat("PH", 5.0);
    db::DataSet &ds = select.openDataSet();
    // Rows 1 and 3 have side D and a pH above 5.0 (5.62 and 6.41); row 2 has side E.
    QCOMPARE(ds.recordCount(), 2);

    // The session's type mapping from what the ODBC driver reports for each column.
    QCOMPARE(ds.fieldByName("ID").type(), QMetaType::fromType<qint64>());
    QCOMPARE(ds.fieldByName("PESO").type(), QMetaType::fromType<double>());
    QCOMPARE(ds.fieldByName("PH").type(), QMetaType::fromType<double>());
    QCOMPARE(ds.fieldByName("LADO").type(), QMetaType::fromType<QString>());
    QCOMPARE(ds.fieldByName("ABATE").type(), QMetaType::fromType<QDateTime>());
    // A column without a time still arrives as a date-time, and the value check below expects
    // midnight.
    QCOMPARE(ds.fieldByName("DIA").type(), QMetaType::fromType<QDateTime>());

    ds.first();
    QCOMPARE(ds.fieldByName("ID").asInteger(), 1);
    QCOMPARE(ds.fieldByName("LOTE").asInteger(), 12);
    QCOMPARE(ds.fieldByName("PESO").asFloat(), 131.25);
    QCOMPARE(ds.fieldByName("PH").asFloat(), 5.62);
    QCOMPARE(ds.fieldByName("OBS").asString(), QString("Câmara 3 — contusão no traseiro"));
    QCOMPARE(ds.fieldByName("ABATE").asDateTime(), QDateTime(QDate(2026, 12, 14), QTime(6, 30)));
    QCOMPARE(ds.fieldByName("DIA").asDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    // Goes to the second row selected, which is ID 3, to check that the nulls bound as typed
    // variants come back as nulls and not as 0.
    ds.next();
    QCOMPARE(ds.fieldByName("ID").asInteger(), 3);
    QVERIFY(ds.fieldByName("LOTE").isNull());
    QVERIFY(ds.fieldByName("PESO").isNull());
    QCOMPARE(ds.fieldByName("OBS").asString(), QString("aspas ' e ponto-e-vírgula ;"));

    // A null bound in a comparison matches nothing, as on the server.
    db::TempQuery nulls(c);
    // Row 2 does have a null OBS, but in SQL a comparison with null is not true, so it is not
    // counted. COUNT(*) returns its one row in any case, which gives the test a 0 to read.
    nulls.setSql("SELECT COUNT(*) AS N FROM MEIA_CARCACA WHERE OBS = :OBS");
    nulls.bindNull("OBS", QMetaType::fromType<QString>());
    QCOMPARE(nulls.openDataSet().fieldByName("N").asInteger(), 0);
}

void tst_Odbc::failedConnects_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("odbcDriver");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data source that does not exist")
        << "DSN=ORVEN_NAO_EXISTE" << QByteArray() << "A fonte de dados ODBC \"ORVEN_NAO_EXISTE\" não existe";
    // Without an ODBC driver the service name serves as a data source name, so the message speaks
    // of a data source here too.
    QTest::newRow("service name, no driver set, no such data source")
        << "PLANTA_PRD" << QByteArray() << "A fonte de dados ODBC \"PLANTA_PRD\" não existe";
    // The words in brackets at the end tell the user where the wrong driver name came from: the
    // environment variable here, the server name in the next row.
    QTest::newRow("Oracle ODBC driver not installed")
        << "PLANTA_PRD" << QByteArray("Oracle in OraClient19Home1")
        << "O driver ODBC \"Oracle in OraClient19Home1\" não está instalado neste computador "
           "(ORVEN_ODBC_DRIVER)";
    QTest::newRow("driver named in the connection string not installed")
        << "DRIVER={Driver Que Falta};DBQ=PLANTA" << QByteArray()
        << "O driver ODBC \"Driver Que Falta\" não está instalado neste computador (SERVER NAME)";
}

void tst_Odbc::unsafePasswordStopsTheConnect()
{
    // A bare service name would go to QOCI by default; forcing QODBC brings the connect to the
    // code that builds the string.
    const ScopedEnv forced("ORVEN_ORACLE_DRIVER", "QODBC");
    const ScopedEnv driver(db::OracleBackend::OdbcDriverVariable, QByteArray());
    const QString password = QStringLiteral("Segredo;DBQ=OUTRA");
    db::Connection c;
    c.setDatabase(QStringLiteral("PLANTA_PRD"));
    c.setUserName(QStringLiteral("ORVEN_APP"));
    c.setPassword(password);
    try {
        c.open();
        QFAIL("the connect must fail");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(db::OracleBackend::UnsafePassword), qPrintable(e.message()));
        // Looks for the first part of the password only, so a message quoting just a piece of it
        // fails as well.
        QVERIFY2(!e.message().contains(QLatin1String("Segredo")), qPrintable(e.message()));
    }
    QVERIFY(!c.isOpen());
}

void tst_Odbc::failedConnects()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, odbcDriver);
    QFETCH(QString, expected);
    // Needed for the rows with a bare service name, which would otherwise be opened with QOCI.
    const ScopedEnv forced("ORVEN_ORACLE_DRIVER", "QODBC");
    const ScopedEnv driver(db::OracleBackend::OdbcDriverVariable, odbcDriver);
    // The # is not among the characters refused in a password, so the connect gets as far as the
    // driver manager and fails there.
    const QString password = QStringLiteral("Segredo#2026");
    db::Connection c;
    c.setDatabase(server);
    c.setUserName(QStringLiteral("ORVEN_APP"));
    c.setPassword(password);
    try {
        c.open();
        QFAIL("the connect must fail");
    } catch (const db::Error &e) {
        // The expected text is only part of the message, so the backend may add details around it.
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(password), qPrintable(e.message()));
    }
    QVERIFY(!c.isOpen());
}

// The SQLite driver cannot produce these texts, so they are given as samples and the translation
// into a message for the user is tested without connecting.
void tst_Odbc::driverTexts_data()
{
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("refused login") << "[Oracle][ODBC][Ora]ORA-01017: invalid username/password; logon denied"
                                   << "O banco de dados recusou o usuário \"ORVEN_APP\" ou a sua senha";
    QTest::newRow("unknown service name")
        << "[Oracle][ODBC][Ora]ORA-12154: TNS:could not resolve the connect identifier specified"
        << "O servidor Oracle \"PLANTA_PRD\" não foi encontrado ou não respondeu";
    // This text carries no Oracle error code, and its wording depends on the system's language.
    // The driver named in the expected message comes from the environment variable that
    // driverTexts() sets.
    QTest::newRow("Portuguese driver manager") << "[Microsoft][Gerenciador de Driver ODBC] Nome da fonte de "
                                                  "dados não encontrado e nenhum driver padrão "
                                                  "especificado"
                                               << "O driver ODBC \"Oracle in XE\" não está instalado";
    // A text that matches no known case is passed on to the user, with the password replaced by
    // asterisks.
    QTest::newRow("anything else, password hidden")
        << "[Oracle][ODBC]falha ao conectar com a senha Segredo#2026"
        << "Não foi possível conectar ao banco de dados pelo ODBC: [Oracle][ODBC]falha ao conectar com a "
           "senha ****";
}

void tst_Odbc::driverTexts()
{
    QFETCH(QString, driverText);
    QFETCH(QString, expected);
    const ScopedEnv driver(db::OracleBackend::OdbcDriverVariable, "Oracle in XE");
    const db::OracleBackend backend(QStringLiteral("PLANTA_PRD"));
    // Calls the translation directly, with an empty QSqlDatabase in place of a failed connection.
    // The sample goes in as the second text of QSqlError, the one that comes from the database;
    // the first is Qt's own general message.
    const QString message = backend.openFailure(
        QSqlDatabase(),
        QSqlError(QStringLiteral("QODBC: Unable to connect"), driverText, QSqlError::ConnectionError),
        QStringLiteral("ORVEN_APP"), QStringLiteral("Segredo#2026"));
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("Segredo#2026")), qPrintable(message));
}

// A failed statement differs from a failed connect: the driver's text, here with the name of the
// table, has to reach the caller, and the connection must stay open for further use.
void tst_Odbc::statementErrorReachesCaller()
{
    db::Connection c;
    c.setDatabase(sqliteServer(QStringLiteral("erro.db")));
    c.open();
    db::TempQuery q(c);
    q.setSql("SELECT * FROM CAMARA_QUE_NAO_EXISTE");
    try {
        q.openDataSet();
        QFAIL("the statement must fail");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(QLatin1String("CAMARA_QUE_NAO_EXISTE")), qPrintable(e.message()));
    }
    QVERIFY(c.isOpen());
}

// No display is needed for these tests, so main() is built on the application object without a
// GUI.
QTEST_GUILESS_MAIN(tst_Odbc)
#include "tst_odbc.moc"
