/*
 * Runs the sql command of orven-reports as a child process against a small database and compares
 * exit code, standard output and standard error. initTestCase writes two companies, 12 and 13,
 * which the queries look up by code or by name. Successful queries must match the printed table to
 * the last character, while failing ones must explain themselves on standard error and print
 * nothing else.
 */
#include "plantdb/fixturebuilder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using plantdb::FixtureBuilder;

// orven-reports sql, run as a user runs it.
class tst_SqlCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void output_data();
    void output();
    void failures_data();
    void failures();

private:
    int run(const QStringList &args, QString *out, QString *err);

    QTemporaryDir m_dir;
    QString m_database;
};

// The builder is local, so it is destroyed before the first command opens the file.
void tst_SqlCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath(QStringLiteral("plant.db"));
    FixtureBuilder fb(m_database);
    fb.company(12).name(QStringLiteral("Frigorífico Doze")).halfCarcass(true);
    fb.company(13).name(QStringLiteral("Frigorífico Treze"));
}

// Returns the exit code, or -1 when the program does not start or finish within a minute; out and
// err are then left as they were. Both pointers must be valid. The word sql is put in front of
// args here, so the tables leave it out.
int tst_SqlCommand::run(const QStringList &args, QString *out, QString *err)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEN_ROLE_PASSWORD"), FixtureBuilder::RolePassword);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORVEN_REPORTS_CLI), QStringList{QStringLiteral("sql")} + args);
    if (!process.waitForFinished(60000))
        return -1;
    *out = QString::fromUtf8(process.readAllStandardOutput());
    *err = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

void tst_SqlCommand::output_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    // The NULL shows as two tabs in a row, which keeps the date in the fourth column.
    QTest::newRow("header, tab-separated fields, NULL empty, date with time")
        << QStringList{"SELECT 12 N, 'a b' T, NULL X, TO_DATE('02/03/2026 10:20:30', 'DD/MM/YYYY "
                       "HH24:MI:SS') D "
                       "FROM DUAL"}
        << "N\tT\tX\tD\n12\ta b\t\t02/03/2026 10:20:30\n";
    // A date without a time must not be shortened: 00:00:00 is printed as well.
    QTest::newRow("midnight date keeps its time")
        << QStringList{"SELECT TO_DATE('02/03/2026', 'DD/MM/YYYY') D FROM DUAL"}
        << "D\n02/03/2026 00:00:00\n";
    // --bind passes 13 as a number and --bind-text passes its value as text, so the two rows cover
    // both kinds of column.
    QTest::newRow("bound whole number")
        << QStringList{"--bind", "codigo=13",
                       "SELECT RAZAO_SOCIAL FROM ORVEN_FIS.EMPRESA WHERE CODIGO_EMPRESA = :codigo"}
        << "RAZAO_SOCIAL\nFrigorífico Treze\n";
    QTest::newRow("bound text")
        << QStringList{"--bind-text", "nome=Frigorífico Doze",
                       "SELECT CODIGO_EMPRESA FROM ORVEN_FIS.EMPRESA WHERE RAZAO_SOCIAL = :nome"}
        << "CODIGO_EMPRESA\n12\n";
    // No table is read: the number given on the command line has to come back from the session's
    // package function.
    QTest::newRow("company from --company")
        << QStringList{"--company", "13", "SELECT ORVEN.PKG_ORVEN.GET_EMPRESA E FROM DUAL"} << "E\n13\n";
    QTest::newRow("one-digit flag prints as a number, not a character")
        << QStringList{"SELECT UTILIZA_DESCLASSIFICACAO_BANDA B FROM ORVEN_PEC.PARAMETROS WHERE "
                       "CODIGO_EMPRESA = 12"}
        << "B\n1\n";
    QTest::newRow("no rows prints the header")
        << QStringList{"SELECT CODIGO_EMPRESA FROM ORVEN_FIS.EMPRESA WHERE 1 = 0"} << "CODIGO_EMPRESA\n";
}

void tst_SqlCommand::output()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QString out, err;
    QCOMPARE(run(QStringList{"--db", m_database} + args, &out, &err), 0);
    QCOMPARE(out, expected);
}

void tst_SqlCommand::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("no database") << QStringList{"SELECT 1 FROM DUAL"} << 2 << "--db";
    // DB is taken as the value of --db, which leaves no argument for the statement.
    QTest::newRow("no statement") << QStringList{"--db", "DB"} << 2 << "falta \"COMANDO\"";
    QTest::newRow("binding without a name")
        << QStringList{"--db", "DB", "--bind", "=3", "SELECT 1 FROM DUAL"} << 2 << "--bind";
    // The command line is in order and the database does the refusing, hence 1 instead of the 2
    // for wrong usage.
    QTest::newRow("statement the database refuses")
        << QStringList{"--db", "DB", "SELECT * FROM NADA"} << 1 << "NADA";
}

void tst_SqlCommand::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, errorPart);
    // DB in the table stands for the real path. The anchors restrict the replacement to an
    // argument that is exactly DB, so "--db" and the statements stay as they are.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^DB$")), m_database);
    QString out, err;
    QCOMPARE(run(args, &out, &err), exitCode);
    QVERIFY2(err.contains(errorPart), qPrintable(err));
    // Not even a header line may reach standard output when the command fails.
    QVERIFY(out.isEmpty());
}

QTEST_GUILESS_MAIN(tst_SqlCommand)
#include "tst_sqlcommand.moc"
