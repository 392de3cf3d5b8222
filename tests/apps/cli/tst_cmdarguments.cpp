// The argument rules of orven-reports, the same in every subcommand and every locale.
#include "plantdb/fixturebuilder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using plantdb::FixtureBuilder;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QStringList &args, const QString &lang = QString())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEN_ROLE_PASSWORD"), FixtureBuilder::RolePassword);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!lang.isEmpty()) {
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_NUMERIC"));
        env.insert(QStringLiteral("LANG"), lang);
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORVEN_REPORTS_EXE), args);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class tst_CmdArguments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void badArgumentsExitTwo_data();
    void badArgumentsExitTwo();
    void companyReadsTheSameInEveryLocale_data();
    void companyReadsTheSameInEveryLocale();
    void helpPrintsTheUsage_data();
    void helpPrintsTheUsage();

private:
    QTemporaryDir m_dir;
    QString m_database;
};

void tst_CmdArguments::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath(QStringLiteral("plant.db"));
    FixtureBuilder fb(m_database);
    fb.company(2).name(QStringLiteral("Frigorífico Dois"));
    fb.company(12).name(QStringLiteral("Frigorífico Doze"));
    QVERIFY(QFile::copy(m_database, m_database + QStringLiteral("\nUSER NAME=SYS")));
}

// Each is refused before the database is opened, with exit 2 and a message naming the option.
void tst_CmdArguments::badArgumentsExitTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    const auto render = [this](const QString &report, const QStringList &more) {
        return QStringList{
                   "render", "--db", m_database, "--report", report, "--out", m_dir.filePath("r.pdf")} +
               more;
    };
    const QString lotes = QStringLiteral("--lotes takes whole numbers separated by commas, not \"7x\"");
    const QString camaras = QStringLiteral("--camaras takes whole numbers separated by commas, not \"C3\"");
    QTest::newRow("R08 lot that is not a whole number") << render("r08v8", {"--lotes", "12, 7x"}) << lotes;
    QTest::newRow("R10 lot that is not a whole number") << render("r10v11", {"--lotes", "12, 7x"}) << lotes;
    QTest::newRow("R08 v6 chamber that is not a whole number")
        << render("r08v6", {"--camaras", "C3"}) << camaras;
    QTest::newRow("R10 v6 chamber that is not a whole number")
        << render("r10v6", {"--camaras", "C3"}) << camaras;
    QTest::newRow("lots given twice")
        << render("r08v8", {"--lotes", "1", "--lotes", "2"}) << "--lotes given twice";
    QTest::newRow("report given twice") << render("r08v8", {"--report", "r10v11"}) << "--report given twice";
    QTest::newRow("sql database given twice")
        << QStringList{"sql", "--db", m_database, "--db", m_database, "SELECT 1 FROM DUAL"}
        << "--db given twice";
    QTest::newRow("sql user given twice")
        << QStringList{"sql", "--db", m_database, "--user", "A", "--user", "B", "SELECT 1 FROM DUAL"}
        << "--user given twice";
    QTest::newRow("demo-db days given twice")
        << QStringList{"demo-db", m_dir.filePath("new.db"), "--days", "1", "--days", "2"}
        << "--days given twice";
    QTest::newRow("demo-db seed given twice")
        << QStringList{"demo-db", m_dir.filePath("new.db"), "--seed", "1", "--seed=2"}
        << "--seed given twice";

    // a line break would add a setting of its own to the connection settings text; this file exists,
    // and its name's first line names another database
    const QString sneaked = m_database + QStringLiteral("\nUSER NAME=SYS");
    QTest::newRow("render database path with a line feed")
        << QStringList{"render", "--db", sneaked, "--report", "r08v8", "--out", m_dir.filePath("r.pdf")}
        << "--db takes one line";
    QTest::newRow("sql database path with a line feed")
        << QStringList{"sql", "--db", sneaked, "SELECT 1 FROM DUAL"} << "--db takes one line";
    QTest::newRow("sql database path with a carriage return")
        << QStringList{"sql", "--db", m_database + QStringLiteral("\rX"), "SELECT 1 FROM DUAL"}
        << "--db takes one line";
    QTest::newRow("sql user with a line break") << QStringList{"sql",
                                                               "--db",
                                                               m_database,
                                                               "--user",
                                                               "ORVEN_APP\r\nDEFAULT COMPANY=13",
                                                               "SELECT 1 FROM DUAL"}
                                                << "--user takes one line";

    const QString company = QStringLiteral("--company takes a company code");
    for (const char *bad :
         {"2,5", "1e3", "1.234,5", "nan", "inf", "10000", "-10000", "1e308", "0x10", "2\n"}) {
        QTest::addRow("render company \"%s\"", bad)
            << render("r08v8", {"--company", QString::fromLatin1(bad)}) << company;
        QTest::addRow("sql company \"%s\"", bad) << QStringList{"sql",
                                                                "--db",
                                                                m_database,
                                                                "--company",
                                                                QString::fromLatin1(bad),
                                                                "SELECT 1 FROM DUAL"}
                                                 << company;
    }
}

void tst_CmdArguments::badArgumentsExitTwo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const Run r = run(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("r.pdf"))));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("new.db"))));
}

// "2.0" is company 2 whatever the user's locale says about decimal and group separators.
void tst_CmdArguments::companyReadsTheSameInEveryLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("session");
    QTest::newRow("C locale") << "C.UTF-8"
                              << "2.0"
                              << "2";
    QTest::newRow("Brazilian locale, comma decimals") << "pt_BR.UTF-8"
                                                      << "2.0"
                                                      << "2";
    QTest::newRow("German locale, dot groups") << "de_DE.UTF-8"
                                               << "2.0"
                                               << "2";
    QTest::newRow("German locale, whole number") << "de_DE.UTF-8"
                                                 << "12"
                                                 << "12";
}

void tst_CmdArguments::companyReadsTheSameInEveryLocale()
{
    QFETCH(QString, lang);
    QFETCH(QString, company);
    QFETCH(QString, session);
    const Run r = run({"sql", "--db", m_database, "--company", company,
                       "SELECT ORVEN.PKG_ORVEN.GET_EMPRESA EMPRESA FROM DUAL"},
                      lang);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("EMPRESA\n%1\n").arg(session));
}

void tst_CmdArguments::helpPrintsTheUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("--help") << QStringList{"--help"} << "orven-reports render ";
    QTest::newRow("-h") << QStringList{"-h"} << "orven-reports demo-db ";
    QTest::newRow("render --help") << QStringList{"render", "--help"} << "reports: r08v6 r08v8 r10v11 r10v6";
    QTest::newRow("demo-db --help") << QStringList{"demo-db", "--help"}
                                    << "usage: orven-reports demo-db FILE";
    QTest::newRow("sql --help") << QStringList{"sql", "--help"} << "usage: orven-reports sql --db FILE";
}

void tst_CmdArguments::helpPrintsTheUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const Run r = run(args);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(says), qPrintable(r.out + r.err));
    QCOMPARE(r.err, QString());
}

QTEST_GUILESS_MAIN(tst_CmdArguments)

#include "tst_cmdarguments.moc"
