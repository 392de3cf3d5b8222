/*
 * Exercises the query layer from SQL text to result rows, mostly against a throwaway SQLite file.
 * The scanner and Oracle binding cases work on text and values alone, while the rest go through
 * the shared connection that init() rebuilds and cleanup() drops. Statements are set, given values
 * by name, then run, and the checks look at rows, error messages, trace files or traffic counters.
 * Test data comes from a small CAMARA table whose three rows many expected numbers rely on. Column
 * types forced on the backend are static state, so they have to be cleared between tests.
 */
#include "db/connection.h"
#include "db/driverstatement.h"
#include "db/error.h"
#include "db/oraclebackend.h"
#include "db/parameterscanner.h"
#include "db/query.h"
#include "db/statementtrace.h"
#include "db/tempquery.h"
#include "rawsqlitebackend.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Qt Test calls the private slots in the order declared here and pairs a slot ending in _data with
// the test of the same name. A new test therefore has to be declared as a slot, while
// exceptionText stays outside that section so that it is not run as a test.
class tst_Query : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scanner_data();
    void scanner();
    void positionalText_data();
    void positionalText();

    void repeatedAndMixedCaseNamesBindOnce();
    void parametersInStringsAndCommentsNeedNoValue();
    void unboundParameterIsNamed();
    void errorsCarryDatabaseText_data();
    void errorsCarryDatabaseText();
    void rolePasswordNeverInMessage();
    void oracleGetsDatesAsDate_data();
    void oracleGetsDatesAsDate();
    void traceKeepsEachStatementOnceWithItsCaller();
    void traceNeverHoldsRolePassword_data();
    void traceNeverHoldsRolePassword();
    void explicitTypesReachTheDatabase();
    void translatedStatementsRunInOrder();
    void execReportsRowsAffected();
    void editedLinesAreWhatRuns();
    void columnTypes();
    void expressionColumnWidensToFitItsValues_data();
    void expressionColumnWidensToFitItsValues();
    void valueWiderThanItsColumnIsRefused();
    void tempQueryIsFreedWhenItFails();
    void keptStatementsRunAgainWithTheirNewValues();
    void trafficCountsStatementsAndRowsSent();

private:
    QString exceptionText(const std::function<void()> &run);
    // Declared before the connection, so it is destroyed after it: the database file is closed by
    // the time the folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<db::Connection> m_connection;
};

// The prefix has to be registered before init() first passes a "rawsqlite:" name to setDatabase.
// If the folder check fails here, Qt Test skips the test functions.
void tst_Query::initTestCase()
{
    QVERIFY(m_dir.isValid());
    db::registerBackend(QStringLiteral("rawsqlite:"), [] { return std::make_unique<RawSqliteBackend>(); });
}

// Qt Test runs this before each test and before each data row, so the static counter gives every
// run a new file: q1.db, q2.db and so on. Tests may therefore delete rows or drop CAMARA freely. A
// line holding ";;" separates the two statements of the script.
void tst_Query::init()
{
    static int n = 0;
    m_connection = std::make_unique<db::Connection>();
    m_connection->setDatabase(QStringLiteral("rawsqlite:") +
                              m_dir.filePath(QStringLiteral("q%1.db").arg(++n)));
    db::TempQuery q(*m_connection);
    // Later tests depend on these values: chamber 1 has code 101, chamber 3 has code 300, which is
    // too big for eight bits, and chamber 3 has no description.
    q.setSql("CREATE TABLE CAMARA (ID_CAMARA INTEGER, CODIGO INTEGER, DESCRICAO TEXT)\n;;\n"
             "INSERT INTO CAMARA VALUES (1, 101, 'Câmara 1'), (2, 102, 'Câmara 2'), (3, 300, NULL)");
    q.exec();
}

// Runs after a failed test too. Without the clear, a type forced on CODIGO by one test would still
// apply to the tests after it.
void tst_Query::cleanup()
{
    RawSqliteBackend::forcedTypes.clear();
    m_connection.reset();
}

// Turns a thrown db::Error into its message. When nothing is thrown the placeholder text comes
// back, so a check that the message contains some database text fails instead of passing by
// accident. A check that text is absent needs such a positive check beside it.
QString tst_Query::exceptionText(const std::function<void()> &run)
{
    try {
        run();
    } catch (const db::Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

void tst_Query::scanner_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    // The scanner reports every occurrence with its own spelling. Treating the two as one
    // parameter is left to binding, which repeatedAndMixedCaseNamesBindOnce covers.
    QTest::newRow("repeated name in mixed case")
        << "WHERE A = :Empresa OR B = :EMPRESA" << QStringList{"Empresa", "EMPRESA"};
    // Read outside quotes, the format mask would yield two false names, MI and SS.
    QTest::newRow("time inside a string is not a parameter")
        << "TO_CHAR(D, 'HH24:MI:SS') || :x" << QStringList{"x"};
    QTest::newRow("doubled quote keeps the string open") << "'it''s :no' || :yes" << QStringList{"yes"};
    QTest::newRow("quoted identifier skipped") << "SELECT \"A:b\" FROM T WHERE C = :c" << QStringList{"c"};
    QTest::newRow("line comment skipped") << "SELECT 1 -- :no\nFROM T WHERE X = :yes" << QStringList{"yes"};
    QTest::newRow("program tag and block comment skipped")
        << "SELECT /*PRG# 8425*/ X /* :no */ FROM T WHERE Y = :yes" << QStringList{"yes"};
    // The literal opened by q'[ ends at ]' and not at the apostrophe in "it's". Ending it early
    // would expose :no as a parameter. The second literal does the same with braces and an nQ
    // prefix.
    QTest::newRow("alternative quoting skipped")
        << "q'[it's :no]' || nQ'{:no}' || :yes" << QStringList{"yes"};
    QTest::newRow("word ending in q is no literal")
        << "SELECT seq, ':no' FROM T WHERE seq = :s" << QStringList{"s"};
    // The colon of := has no name after it, so y is the one parameter found.
    QTest::newRow("assignment is not a parameter") << "BEGIN x := :y; END;" << QStringList{"y"};
    QTest::newRow("dollar and hash in names") << "VALUES (:P$1, :A#b_2)" << QStringList{"P$1", "A#b_2"};
    QTest::newRow("lone colon") << "SELECT ':' || : FROM T" << QStringList{};
    QTest::newRow("unterminated string swallows the rest") << "SELECT 'abc :x" << QStringList{};
    QTest::newRow("unterminated comment swallows the rest") << "SELECT 1 /* :x" << QStringList{};
}

void tst_Query::scanner()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QStringList found;
    for (const auto &p : db::ParameterScanner::scan(sql)) {
        // Offset and length take in the colon: for ":x" the length is 2 and the name is "x". Code
        // that replaces a parameter in place relies on this.
        QCOMPARE(sql.mid(p.offset, p.length), QLatin1Char(':') + p.name);
        found << p.name;
    }
    QCOMPARE(found, names);
}

void tst_Query::positionalText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("placeholders become question marks")
        << "INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"
        << "INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( ? , ? )"
        << QStringList{"CHAVE", "DADOS"};
    // Each blanked mark gives way to one space, so the comment keeps its length: "it's :x?"
    // becomes "it s  x ". The comment delimiters stay, and the one question mark left in the text
    // stands for :a.
    QTest::newRow("colons, quotes and question marks in comments are blanked")
        << "SELECT X /* it's :x? */ FROM T -- [y]\nWHERE A = :a"
        << "SELECT X /* it s  x  */ FROM T --  y \nWHERE A = ?" << QStringList{"a"};
    QTest::newRow("program tag kept") << "SELECT /*PRG# 8425*/ X FROM T"
                                      << "SELECT /*PRG# 8425*/ X FROM T" << QStringList{};
    QTest::newRow("optimizer hint kept")
        << "SELECT /*+ INDEX(L \"IX_L\") */ X FROM L WHERE A = :a"
        << "SELECT /*+ INDEX(L \"IX_L\") */ X FROM L WHERE A = ?" << QStringList{"a"};
    // An apostrophe inside the alternative literal has to be doubled once ordinary quotes surround
    // it, and the national prefix survives as N.
    QTest::newRow("alternative literal becomes an ordinary one")
        << "WHERE A = q'[it's :no]' AND B = nq'{x}' AND C = :yes"
        << "WHERE A = 'it''s :no' AND B = N'x' AND C = ?" << QStringList{"yes"};
}

void tst_Query::positionalText()
{
    QFETCH(QString, sql);
    QFETCH(QString, driverText);
    QFETCH(QStringList, names);
    QStringList found;
    // The names come back in the order of the question marks, which is what lets values be handed
    // over by position.
    QCOMPARE(db::ParameterScanner::toPositional(sql, &found), driverText);
    QCOMPARE(found, names);
}

void tst_Query::repeatedAndMixedCaseNamesBindOnce()
{
    db::Query q(*m_connection);
    // With 2 bound under one name, the first half matches chamber 2 and the second looks for code
    // 2 + 99 = 101, which is chamber 1. If either spelling were left null, its half would match
    // nothing and the count would drop to 1.
    q.setSql("SELECT COUNT(*) AS N FROM CAMARA\n WHERE ID_CAMARA = :Camara OR CODIGO = :CAMARA + 99");
    q.bindInteger("camara", 2);
    const db::QueryResult r = q.open();
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.at(0).at(0).toInt(), 2); // chamber 2 and the chamber coded 101
}

void tst_Query::parametersInStringsAndCommentsNeedNoValue()
{
    db::Query q(*m_connection);
    // A parameter without a value makes open() throw, as unboundParameterIsNamed shows, so success
    // with just id bound proves the other three were not taken for parameters. The string literal
    // must also come back with its colon intact.
    q.setSql("SELECT ':nao' AS T /* it's :tambem_nao? */ FROM CAMARA -- :nem_este\nWHERE ID_CAMARA = :id");
    q.bindInteger("ID", 1);
    const db::QueryResult r = q.open();
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.at(0).at(0).toString(), QString(":nao"));
}

void tst_Query::unboundParameterIsNamed()
{
    db::Query q(*m_connection);
    q.setSql("SELECT * FROM CAMARA\nWHERE ID_CAMARA = :ID_CAMARA AND CODIGO = :codigo");
    q.bindInteger("id_camara", 1);
    const QString message = exceptionText([&] { q.open(); });
    QVERIFY2(message.contains("codigo"), qPrintable(message));
    QVERIFY2(message.contains("SELECT * FROM CAMARA"), qPrintable(message));
}

void tst_Query::errorsCarryDatabaseText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // A statement that cannot be prepared has no parameters as far as the driver knows, so binding
    // a value to it could end in a complaint about the count. The message has to give the real
    // cause instead.
    QTest::newRow("missing table with a parameter is not a count mismatch")
        << "SELECT * FROM LOTE_ABATE\n WHERE ID = :id"
        << "no such table: LOTE_ABATE";
    QTest::newRow("syntax error") << "SELEC 1 FROM CAMARA WHERE 1 = :id"
                                  << "syntax error";
    QTest::newRow("failure in a later statement")
        << "SELECT 1 FROM CAMARA WHERE 1 = :id\n;;\nSELECT X FROM NADA"
        << "no such table: NADA";
}

void tst_Query::errorsCarryDatabaseText()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    db::Query q(*m_connection);
    q.setSql(sql);
    q.bindInteger("id", 1);
    const QString message = exceptionText([&] { q.open(); });
    QVERIFY2(message.contains(expected), qPrintable(message));
    // The first line of the script is expected even in the row where the third statement is the
    // one that fails.
    QVERIFY2(message.contains(q.sql().first().trimmed()), qPrintable(message));
    QVERIFY2(!message.contains("mismatch"), qPrintable(message));
}

void tst_Query::rolePasswordNeverInMessage()
{
    db::TempQuery q(*m_connection);
    q.setSql("SET ROLE ORVEN_USER IDENTIFIED BY S3GR3D0ROLE");
    const QString message = exceptionText([&] { q.exec(); });
    // SQLite rejects SET ROLE, so the message quotes the statement. This check proves it was
    // quoted with the mask in place; without it, the next one would also pass on a message holding
    // no SQL at all.
    QVERIFY2(message.contains("IDENTIFIED BY ***"), qPrintable(message));
    QVERIFY2(!message.contains("S3GR3D0ROLE"), qPrintable(message));
}

void tst_Query::oracleGetsDatesAsDate_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QVariant>("driverValue");
    const QString date = db::OracleBackend::DateParameter;
    QTest::newRow("slaughter date as midnight text")
        << QVariant(QDate(2026, 3, 2)) << date << QVariant(QStringLiteral("2026-03-02 00:00:00"));
    // The milliseconds are cut off, not rounded: 23:59:58.999 gives 23:59:58, where rounding would
    // give 23:59:59.
    QTest::newRow("date-time keeps its wall clock, whole seconds")
        << QVariant(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 999))) << date
        << QVariant(QStringLiteral("2026-12-31 23:59:58"));
    // No conversion to local time takes place, so 03:00 UTC is sent as 03:00 wherever the test
    // runs.
    QTest::newRow("date-time in UTC keeps its own clock")
        << QVariant(QDateTime(QDate(2026, 3, 2), QTime(3, 0), Qt::UTC)) << date
        << QVariant(QStringLiteral("2026-03-02 03:00:00"));
    QTest::newRow("null date is a null text, still read as a date")
        << QVariant(QMetaType::fromType<QDate>()) << date << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("null date-time") << QVariant(QMetaType::fromType<QDateTime>()) << date
                                    << QVariant(QMetaType::fromType<QString>());
    // The type of the value picks the placeholder, not what the text looks like.
    QTest::newRow("text that looks like a date stays text")
        << QVariant(QStringLiteral("02/03/2026")) << "?" << QVariant(QStringLiteral("02/03/2026"));
    QTest::newRow("number unchanged") << QVariant(12.5) << "?" << QVariant(12.5);
}

// What the plant's Oracle driver is handed, without a server: DATA_ABATE keeps its index only when
// the parameter it is compared with is a DATE.
void tst_Query::oracleGetsDatesAsDate()
{
    QFETCH(QVariant, value);
    QFETCH(QString, placeholder);
    QFETCH(QVariant, driverValue);
    const db::OracleBackend oracle;
    // The keys are upper case while the SQL says :data_abate, so this also checks that the lookup
    // ignores the spelling used in the statement.
    const QHash<QString, QVariant> bindings{{"DATA_ABATE", value}, {"ID", QVariant(qlonglong(7))}};
    const db::DriverStatement driver = db::driverStatement(
        oracle, "SELECT 1 FROM ORVEN_PEC.REGISTRO_ABATE -- :x?\nWHERE DATA_ABATE = :data_abate AND ID = :ID",
        bindings);
    QCOMPARE(driver.text, "SELECT 1 FROM ORVEN_PEC.REGISTRO_ABATE --  x \nWHERE DATA_ABATE = " + placeholder +
                              " AND ID = ?");
    QCOMPARE(driver.values.size(), 2);
    QCOMPARE(driver.values.at(0).metaType(), driverValue.metaType());
    // A null QString compares equal to an empty one, so comparing the values would not tell a null
    // date from an empty text. The null state is compared separately for that reason.
    QCOMPARE(driver.values.at(0).isNull(), driverValue.isNull());
    QCOMPARE(driver.values.at(0), driverValue);
    QCOMPARE(driver.values.at(1), QVariant(qlonglong(7)));
}

namespace {

// Points the statement trace at a folder for one test and back where it was afterwards (the test
// run may trace the whole suite).
struct TraceInto
{
    // The old folder is read in the initializer list, before the body replaces it.
    explicit TraceInto(const QString &folder) : previous(db::StatementTrace::folder())
    {
        db::StatementTrace::setFolder(folder);
    }
    // Also runs when a failed QCOMPARE returns from the test early, so later tests do not go on
    // tracing into a deleted folder.
    ~TraceInto() { db::StatementTrace::setFolder(previous); }
    QString previous;
};

// A file that cannot be opened reads as empty text, which then fails the comparison with the
// expected content.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

void tst_Query::traceKeepsEachStatementOnceWithItsCaller()
{
    QTemporaryDir folder;
    // Declared after the temporary folder so that it is destroyed first: tracing points elsewhere
    // before the folder is deleted.
    TraceInto trace(folder.path());
    const QString byDate =
        "SELECT COUNT(*) FROM CAMARA /*PRG#1*/\nWHERE :DIA IS NOT NULL AND CODIGO > :codigo";
    // Two runs from the same place with different values must leave a single trace entry with a
    // single caller, so the values are no part of what identifies a statement.
    for (int codigo : {100, 200}) {
        db::Query q(*m_connection);
        q.setSql(byDate);
        q.bindDate("DIA", QDate(2026, 3, 2));
        q.bindInteger("CODIGO", codigo);
        q.open();
    }
    db::Query other(*m_connection);
    other.setSql("SELECT ID_CAMARA FROM CAMARA");
    // Has to stay directly below setSql: the expected caller is the line where the SQL was set,
    // not the line of open().
    const int otherLine = __LINE__ - 1;
    other.open();

    const QDir dir(folder.path());
    const QStringList statements = dir.entryList({"*.sql"}, QDir::Files, QDir::Name);
    QCOMPARE(statements.size(), 2);
    QString dated;
    for (const QString &name : statements) {
        const QString base = dir.filePath(name.chopped(4));
        const QString text = readText(base + ".sql");
        // The file name is the SHA-1 of the text as traced, after the date parameter has been
        // wrapped, and not of the SQL passed to setSql.
        const QByteArray sha1 = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
        QCOMPARE(name, QString::fromLatin1(sha1) + ".sql");
        const QStringList callers = readText(base + ".callers").split('\n', Qt::SkipEmptyParts);
        QCOMPARE(callers.size(), 1);
        QVERIFY2(callers.first().startsWith("tests/db/tst_query.cpp:"), qPrintable(callers.first()));
        if (text.contains("DIA")) {
            dated = base;
        } else {
            QCOMPARE(text, QString("SELECT ID_CAMARA FROM CAMARA"));
            QCOMPARE(callers.first(), QString("tests/db/tst_query.cpp:%1").arg(otherLine));
        }
    }
    // Although the statement ran on SQLite, the trace holds the TO_DATE form. The date parameter
    // is wrapped and the integer one is not; the .wire file has the same text with question marks
    // for the names.
    QCOMPARE(
        readText(dated + ".sql"),
        "SELECT COUNT(*) FROM CAMARA /*PRG#1*/\nWHERE TO_DATE(:DIA, 'YYYY-MM-DD HH24:MI:SS') IS NOT NULL "
        "AND CODIGO > :codigo");
    QCOMPARE(readText(dated + ".wire"),
             "SELECT COUNT(*) FROM CAMARA /*PRG#1*/\nWHERE TO_DATE(?, 'YYYY-MM-DD HH24:MI:SS') IS NOT NULL "
             "AND CODIGO > ?");
}

void tst_Query::traceNeverHoldsRolePassword_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("session script") << "SET ROLE ORVEN_USER IDENTIFIED BY S3GR3D0ROLE";
    QTest::newRow("lower case, new line") << "set role orven_user identified by\n  S3GR3D0ROLE";
    QTest::newRow("quoted") << "SET ROLE ORVEN_USER IDENTIFIED BY \"S3GR3D0ROLE\"";
    // Catches masking that stops after the first password in a statement.
    QTest::newRow("two roles")
        << "SET ROLE A IDENTIFIED BY S3GR3D0ROLE, ORVEN_USER IDENTIFIED BY S3GR3D0ROLE";
}

void tst_Query::traceNeverHoldsRolePassword()
{
    QFETCH(QString, statement);
    QTemporaryDir folder;
    TraceInto trace(folder.path());
    db::TempQuery q(*m_connection);
    q.setSql(statement);
    exceptionText([&] { q.exec(); }); // plain SQLite has no roles; the statement is traced before it fails
    const QDir dir(folder.path());
    const QStringList files = dir.entryList(QDir::Files);
    // One traced statement leaves a .sql, a .wire and a .callers file. The count also keeps the
    // loop below from passing on an empty folder.
    QCOMPARE(files.size(), 3);
    for (const QString &name : files) {
        const QString text = readText(dir.filePath(name));
        QVERIFY2(!text.contains("S3GR3D0ROLE", Qt::CaseInsensitive), qPrintable(name + ": " + text));
        // In the trace the mask stands in double quotes even where the password had none, unlike
        // the bare *** in error messages.
        if (name.endsWith(".sql"))
            QVERIFY2(text.contains("\"***\""), qPrintable(text));
    }
}

void tst_Query::explicitTypesReachTheDatabase()
{
    db::TempQuery create(*m_connection);
    // Columns declared without a type make SQLite store values as they are bound, so typeof()
    // below reports what the binding really sent.
    create.setSql("CREATE TABLE V (F, I, S, D, DT, N, E)");
    create.exec();

    db::Query q(*m_connection);
    q.setSql("INSERT INTO V VALUES (:f, :i, :s, :d, :dt, :n, :e)");
    q.bindFloat("f", 6.25);
    // Larger than 2147483647, so a binding cut down to 32 bits would show.
    q.bindInteger("i", 4000000000LL);
    q.bindString("s", "Câmara");
    q.bindDate("d", QDate(2026, 12, 15));
    q.bindDateTime("dt", QDateTime(QDate(2026, 12, 15), QTime(6, 30, 5)));
    q.bindNull("n", QMetaType::fromType<QDateTime>());
    // A null QString is stored as empty text, not as NULL; the expected "text" for column E
    // depends on it. A real null goes through bindNull.
    q.bindString("e", QString());
    QCOMPARE(q.exec(), 1);

    db::Query read(*m_connection);
    read.setSql("SELECT typeof(F) || '|' || typeof(I) || '|' || typeof(S) || '|' || typeof(N) || '|' || "
                "typeof(E) AS TIPOS, F, I, S, D, DT FROM V");
    const db::QueryResult r = read.open();
    QCOMPARE(r.rows.at(0).at(0).toString(), QString("real|integer|text|null|text"));
    QCOMPARE(r.rows.at(0).at(1).toDouble(), 6.25);
    QCOMPARE(r.rows.at(0).at(2).toLongLong(), 4000000000LL);
    QCOMPARE(r.rows.at(0).at(3).toString(), QString("Câmara"));
    // A bound date comes back as a date-time at midnight.
    QCOMPARE(r.rows.at(0).at(4).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    QCOMPARE(r.rows.at(0).at(5).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(6, 30, 5)));
    // The throw comes from bindValue itself, for an invalid value under a name the statement does
    // not contain; nothing is run.
    QVERIFY_THROWS_EXCEPTION(db::Error, q.bindValue("x", QVariant()));
}

void tst_Query::translatedStatementsRunInOrder()
{
    db::Query q(*m_connection);
    // One value serves every statement of the script whatever the case of its name, giving 21 and
    // 21 * 2 = 42. The rows returned are those of the final SELECT, and the temporary table
    // requires all four to run in one session.
    q.setSql("CREATE TEMP TABLE LISTA (X)\n;;\nINSERT INTO LISTA VALUES (:v)\n;;\n"
             "INSERT INTO LISTA VALUES (:V * 2)\n;;\nSELECT X FROM LISTA ORDER BY X");
    q.bindInteger("v", 21);
    const db::QueryResult r = q.open();
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows.at(0).at(0).toInt(), 21);
    QCOMPARE(r.rows.at(1).at(0).toInt(), 42);
}

void tst_Query::execReportsRowsAffected()
{
    db::TempQuery q(*m_connection);
    q.setSql("DELETE FROM CAMARA WHERE ID_CAMARA <> :keep");
    q.bindInteger("keep", 1);
    QCOMPARE(q.exec(), 2);
}

void tst_Query::editedLinesAreWhatRuns()
{
    db::Query q(*m_connection);
    q.setSql("SELECT ID_CAMARA FROM CAMARA\n/*FILTRO_ID_CAMARAS*/\nORDER BY ID_CAMARA");
    QCOMPARE(q.sql().size(), 3);
    // sql() gives access to the stored lines, so an edit made after setSql changes what open()
    // sends. Left alone, the marker would be a plain comment and all three chambers would come
    // back.
    q.sql()[1].replace("/*FILTRO_ID_CAMARAS*/", "WHERE ID_CAMARA IN (2, 3)");
    const db::QueryResult r = q.open();
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows.at(0).at(0).toInt(), 2);
}

void tst_Query::columnTypes()
{
    RawSqliteBackend::forcedTypes.insert("CODIGO", QMetaType::fromType<qint16>());
    db::Query q(*m_connection);
    // The descending order puts chamber 3 first, so the first row has code 300 and a null
    // description, and the type of the second column has to come from a later row. The third
    // column is text in SQLite and is read as a date-time because of its form.
    q.setSql(
        "SELECT CODIGO, DESCRICAO, '2026-12-15 00:00:00' AS DATA_ABATE FROM CAMARA ORDER BY ID_CAMARA DESC");
    const db::QueryResult r = q.open();
    QCOMPARE(r.fields.at(0).type, QMetaType::fromType<qint16>());
    QCOMPARE(r.rows.at(0).at(0).metaType(), QMetaType::fromType<qint16>());
    QCOMPARE(r.rows.at(0).at(0).toInt(), 300);
    // An expression column takes the type of its first non-null value; the null before it stays null.
    QCOMPARE(r.fields.at(1).type, QMetaType::fromType<QString>());
    QVERIFY(r.rows.at(0).at(1).isNull());
    QCOMPARE(r.fields.at(2).type, QMetaType::fromType<QDateTime>());
}

void tst_Query::expressionColumnWidensToFitItsValues_data()
{
    QTest::addColumn<QString>("values"); // the column's values, row by row, as SQL
    QTest::addColumn<QMetaType>("type");
    QTest::addColumn<QVariantList>("expected");
    // The first non-null value, 0, suggests whole numbers, but 5.8 further down makes the whole
    // column double, including the values already read.
    QTest::newRow("pH with a default of 0 before the readings")
        << "NULL, 0, 5.8, 7" << QMetaType::fromType<double>() << QVariantList{QVariant(), 0.0, 5.8, 7.0};
    QTest::newRow("whole numbers stay whole")
        << "3, NULL, 4" << QMetaType::fromType<qint64>() << QVariantList{3LL, QVariant(), 4LL};
    QTest::newRow("numbers and text become text")
        << "1, 'GRAX', 2.5" << QMetaType::fromType<QString>() << QVariantList{"1", "GRAX", "2.5"};
    // The first value alone would make a date-time column, as in columnTypes. The second is no
    // date, so both stay text and the first keeps its exact characters.
    QTest::newRow("date text and plain text stay text as stored")
        << "'2026-12-15 00:00:00', 'sem data'" << QMetaType::fromType<QString>()
        << QVariantList{"2026-12-15 00:00:00", "sem data"};
}

void tst_Query::expressionColumnWidensToFitItsValues()
{
    QFETCH(QString, values);
    QFETCH(QMetaType, type);
    QFETCH(QVariantList, expected);
    QStringList selects;
    // The values are split on a comma followed by a space, so no single value in the data rows may
    // contain that pair.
    const QStringList parts = values.split(", ");
    for (int i = 0; i < parts.size(); ++i)
        selects << QStringLiteral("SELECT %1 AS O, %2 AS V").arg(i).arg(parts.at(i));
    db::Query q(*m_connection);
    q.setSql("SELECT V FROM (" + selects.join(" UNION ALL ") + ") ORDER BY O");
    const db::QueryResult r = q.open();
    QCOMPARE(r.fields.at(0).type, type);
    QCOMPARE(r.rows.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QVariant v = r.rows.at(i).at(0);
        QCOMPARE(v.isNull(), expected.at(i).isNull());
        if (!v.isNull()) {
            QCOMPARE(v.metaType(), type);
            QCOMPARE(v.toString(), expected.at(i).toString());
        }
    }
}

void tst_Query::valueWiderThanItsColumnIsRefused()
{
    // An eight-bit type ends at 127. Cut to fit, 300 would silently turn into 300 - 256 = 44; the
    // error has to name the column and the value instead.
    RawSqliteBackend::forcedTypes.insert("CODIGO", QMetaType::fromType<qint8>());
    db::Query q(*m_connection);
    q.setSql("SELECT CODIGO FROM CAMARA WHERE ID_CAMARA = 3");
    const QString message = exceptionText([&] { q.open(); });
    QVERIFY2(message.contains("CODIGO") && message.contains("300"), qPrintable(message));
}

void tst_Query::tempQueryIsFreedWhenItFails()
{
    // Qt merely warns when a connection is removed while queries on it are alive, so the warning
    // is made a failure, and this must be set before close(). The inner block ends first to
    // destroy both queries, the open one and the failed one.
    QTest::failOnWarning(QRegularExpression("still in use"));
    {
        db::TempQuery q(*m_connection);
        q.setSql("SELECT * FROM CAMARA");
        q.openDataSet();
        db::TempQuery bad(*m_connection);
        bad.setSql("SELECT * FROM NADA");
        QVERIFY_THROWS_EXCEPTION(db::Error, bad.openDataSet());
    }
    m_connection->close();
}

void tst_Query::keptStatementsRunAgainWithTheirNewValues()
{
    // A staging list is the same insert run once per value: the connection keeps the statement, and
    // each run must bind its own values and leave nothing open behind it.
    for (int code : {7, 8, 9}) {
        db::TempQuery insert(*m_connection);
        insert.setSql("INSERT INTO CAMARA (ID_CAMARA, CODIGO) VALUES (:id, :codigo)");
        insert.bindInteger("id", code);
        insert.bindInteger("codigo", code * 100);
        QCOMPARE(insert.exec(), 1);
    }
    // Returns -1 when no row matches, which tells a missing chamber from a failed statement:
    // errors are not caught here and reach the caller. Repeated calls send the same text, so they
    // go through the kept statement with a new id each time.
    const auto codeOf = [this](int id) {
        db::TempQuery read(*m_connection);
        read.setSql("SELECT CODIGO FROM CAMARA WHERE ID_CAMARA = :id");
        read.bindInteger("id", id);
        const db::QueryResult r = read.open();
        return r.rows.isEmpty() ? -1 : r.rows.at(0).at(0).toInt();
    };
    QCOMPARE(codeOf(8), 800);
    QCOMPARE(codeOf(2), 102);
    QCOMPARE(codeOf(4), -1);

    // the kept reading holds no lock: the table it read can go, and the same text then fails cleanly
    db::TempQuery drop(*m_connection);
    drop.setSql("DROP TABLE CAMARA");
    drop.exec();
    QVERIFY(exceptionText([&] { codeOf(8); }).contains(QLatin1String("no such table")));
    // a statement that failed is not kept as a good one: it runs again once the table is back
    drop.setSql("CREATE TABLE CAMARA (ID_CAMARA INTEGER, CODIGO INTEGER)");
    drop.exec();
    // The new table is empty, so -1 means the statement ran and found nothing.
    QCOMPARE(codeOf(8), -1);

    // after a reconnect nothing of the old session's statements is used
    m_connection->close();
    // The connection opens again by itself on the next query. The recreated table is in the file,
    // so the answer is still -1 and not an error.
    QCOMPARE(codeOf(8), -1);
}

// Provides a main() without a GUI application, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_Query)
#include "tst_query.moc"

// What a report sends is measured by these counters (bench_r08, bench_r10): each of our statements is
// one round trip on the plant's Oracle, however the embedded database runs it.
void tst_Query::trafficCountsStatementsAndRowsSent()
{
    // init() has already sent statements on this connection, so the checks compare differences
    // from this snapshot and not absolute counts.
    const db::Connection::Traffic start = m_connection->traffic();
    // statements, INSERT statements, rows sent
    const auto sent = [&] {
        const db::Connection::Traffic now = m_connection->traffic();
        return QList<qint64>{now.statements - start.statements, now.insertStatements - start.insertStatements,
                             now.rowsSent - start.rowsSent};
    };
    db::TempQuery insert(*m_connection);
    // The leading comments and the lower-case keyword must not hide that this is an INSERT. Its
    // three value groups count as three rows sent in one statement.
    insert.setSql("/*PRG*/ -- three chambers in one statement\n"
                  "insert INTO CAMARA VALUES (4, 400, :d), (5, 500, :d), (6, 600, :d)");
    insert.bindString("d", "nova");
    insert.exec();
    QCOMPARE(sent(), (QList<qint64>{1, 1, 3}));

    db::Query select(*m_connection);
    // The column name begins like the keyword, yet the INSERT count must stay at 1. The result 6
    // is the three initial chambers plus the three just added.
    select.setSql("SELECT INSERTED FROM (SELECT COUNT(*) INSERTED FROM CAMARA)");
    QCOMPARE(select.open().rows.at(0).at(0).toInt(), 6);
    QCOMPARE(sent(), (QList<qint64>{2, 1, 3}));

    db::TempQuery block(*m_connection);
    // A script of three statements counts as one sent. It is not counted as an INSERT, and neither
    // the row it inserts nor the rows it deletes add to the rows sent.
    block.setSql(
        "CREATE TEMP TABLE LISTA (X NOT NULL)\n;;\nINSERT INTO LISTA VALUES (1)\n;;\nDELETE FROM CAMARA");
    block.exec();
    QCOMPARE(sent(), (QList<qint64>{3, 1, 3}));

    // refused by the database when it runs: it was sent all the same
    db::TempQuery refused(*m_connection);
    refused.setSql("INSERT INTO LISTA VALUES (NULL)");
    QVERIFY_THROWS_EXCEPTION(db::Error, refused.exec());
    // The refused statement raises both statement counts, but its row is not added to the rows
    // sent.
    QCOMPARE(sent(), (QList<qint64>{4, 2, 3}));
}
