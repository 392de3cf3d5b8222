// The argument rules of orven-reports, the same in every subcommand and every locale.
#include "plantdb/fixturebuilder.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using plantdb::FixtureBuilder;

namespace {

// Runs the two built programs as child processes and checks what a user sees of them: exit code,
// standard output, standard error and the PDF left behind. initTestCase fills one temporary folder
// with a fixture database, two demo databases and a text file. The tests after it read these
// through the member paths. The _data slots hold the cases as rows of arguments and expected
// results, and the slot of the same name runs once per row. Most of them go through run(), which
// returns a Run. hostWithoutDisplay starts its own process because it needs a different
// environment.
struct Run
{
    // Stays -1 when the program did not start, did not finish in time or crashed, so a comparison
    // with an expected code of 0 or more fails.
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts orven-reports with the arguments as a list, without a shell, so spaces and line breaks
// inside a value reach the program unchanged. An empty lang keeps the locale of the test's own
// environment.
Run run(const QStringList &args, const QString &lang = QString())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment, so no row has to carry it among its arguments.
    env.insert(QStringLiteral("ORVEN_ROLE_PASSWORD"), FixtureBuilder::RolePassword);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!lang.isEmpty()) {
        // LC_ALL and LC_NUMERIC take precedence over LANG. If either stayed set, the requested
        // locale would not govern how numbers are read.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_NUMERIC"));
        env.insert(QStringLiteral("LANG"), lang);
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORVEN_REPORTS_EXE), args);
    // The limit is two minutes. The result is also false when the program could not be started.
    // The default Run then has empty texts, so a failure message built from err says nothing more.
    if (!process.waitForFinished(120000))
        return {};
    // After a crash exitCode() has no valid meaning, so the exit status is asked first. The texts
    // are decoded as UTF-8 because the expected messages contain accented Portuguese.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, with initTestCase before the
// others, and fills each test's table from its _data slot. Adding a test takes a slot here, plus a
// _data slot if it has rows.
class tst_CmdArguments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void badArgumentsExitTwo_data();
    void badArgumentsExitTwo();
    void companyReadsTheSameInEveryLocale_data();
    void companyReadsTheSameInEveryLocale();
    void helpSaysWhatEachOptionMeans_data();
    void helpSaysWhatEachOptionMeans();
    void listAndVersion_data();
    void listAndVersion();
    void exitCodes_data();
    void exitCodes();
    void hostWithoutDisplay_data();
    void hostWithoutDisplay();

private:
    // Removes the folder and its contents when the test object is destroyed. The databases and
    // expected output files are placed below it.
    QTemporaryDir m_dir;
    // The fixture database with companies 2 and 12, used by the argument and locale rows.
    QString m_database;
    QString m_demoToday;
    QString m_demoYesterday;
    // Yesterday as DD/MM/YYYY, worked out once so that the demo and the rows asking for its last
    // day use the same text.
    QString m_yesterday;
    // The lowest company code of yesterday's demo, kept as the text the sql command printed so it
    // can go back in as an argument.
    QString m_demoCompany;
    QString m_notADatabase;
};

// A failed check here returns at once and Qt Test then skips the other tests, so none of them runs
// on half-made databases.
void tst_CmdArguments::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath(QStringLiteral("plant.db"));
    FixtureBuilder fb(m_database);
    // The rows count on these two codes existing and on 5 and 2.5 not existing. Another company
    // added here must not take one of those.
    fb.company(2).name(QStringLiteral("Frigorífico Dois"));
    fb.company(12).name(QStringLiteral("Frigorífico Doze"));
    // The copy makes the path with the line feed a real file, so a refusal of it cannot be put
    // down to a missing file.
    QVERIFY(QFile::copy(m_database, m_database + QStringLiteral("\nUSER NAME=SYS")));

    // two small demos as demo.sh makes them, one today and one the day before
    m_yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    m_demoToday = m_dir.filePath(QStringLiteral("demo-hoje.db"));
    m_demoYesterday = m_dir.filePath(QStringLiteral("demo-ontem.db"));
    // Shared by both demos, which keeps them quick to make and leaves the last day as the only
    // option that differs.
    const QStringList small{"--days", "1", "--heads-per-day", "40"};
    Run made = run(QStringList{"demo-db", m_demoToday} + small);
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    made = run(QStringList{"demo-db", m_demoYesterday, "--last-day", m_yesterday} + small);
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    // The exit code alone would not show that --last-day was obeyed. The rows expecting no data
    // for today depend on this date.
    QVERIFY2(made.out.contains("Último dia de abate: " + m_yesterday), qPrintable(made.out));
    made = run({"sql", "--db", m_demoYesterday, "SELECT MIN(CODIGO_EMPRESA) FROM ORVEN_FIS.EMPRESA"});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    // The output is a header line followed by the values, and section counts from 0. For
    // "MIN\n7\n", part 1 is "7".
    m_demoCompany = made.out.section(QLatin1Char('\n'), 1, 1);
    QVERIFY(!m_demoCompany.isEmpty());
    m_notADatabase = m_dir.filePath(QStringLiteral("texto.db"));
    QFile text(m_notADatabase);
    QVERIFY(text.open(QIODevice::WriteOnly));
    // A zero-length file would open as an empty SQLite database, so the file gets real text: the
    // sentence 200 times. It is flushed and closed when text goes out of scope.
    text.write(QByteArray("isto não é um banco de dados\n").repeated(200));
}

// Each is refused before the database is opened, with exit 2 and a message naming the option.
void tst_CmdArguments::badArgumentsExitTwo_data()
{
    // Values are streamed into a row in the order of these columns: first the arguments, then a
    // part of the expected message.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    // A valid render command with the extra options appended. Because --report is already in it,
    // passing another --report in more makes a duplicate.
    const auto render = [this](const QString &report, const QStringList &more) {
        return QStringList{
                   "render", "--db", m_database, "--report", report, "--out", m_dir.filePath("r.pdf")} +
               more;
    };
    // The rows pass "12, 7x", yet the message quotes only "7x": the good 12 is not blamed, and the
    // space after the comma is not part of the quoted item.
    const QString lotes = QStringLiteral("--lotes leva números inteiros separados por vírgula, não \"7x\"");
    const QString camaras =
        QStringLiteral("--camaras leva números inteiros separados por vírgula, não \"C3\"");
    QTest::newRow("R08 lot that is not a whole number") << render("r08v8", {"--lotes", "12, 7x"}) << lotes;
    QTest::newRow("R10 lot that is not a whole number") << render("r10v11", {"--lotes", "12, 7x"}) << lotes;
    QTest::newRow("R08 v6 chamber that is not a whole number")
        << render("r08v6", {"--camaras", "C3"}) << camaras;
    QTest::newRow("R10 v6 chamber that is not a whole number")
        << render("r10v6", {"--camaras", "C3"}) << camaras;
    QTest::newRow("lots given twice")
        << render("r08v8", {"--lotes", "1", "--lotes", "2"}) << "--lotes foi dada duas vezes";
    QTest::newRow("report given twice")
        << render("r08v8", {"--report", "r10v11"}) << "--report foi dada duas vezes";
    // Both values are the same, which shows that the repetition itself is refused and not just a
    // conflict between two values.
    QTest::newRow("sql database given twice")
        << QStringList{"sql", "--db", m_database, "--db", m_database, "SELECT 1 FROM DUAL"}
        << "--db foi dada duas vezes";
    QTest::newRow("sql user given twice")
        << QStringList{"sql", "--db", m_database, "--user", "A", "--user", "B", "SELECT 1 FROM DUAL"}
        << "--user foi dada duas vezes";
    QTest::newRow("demo-db days given twice")
        << QStringList{"demo-db", m_dir.filePath("new.db"), "--days", "1", "--days", "2"}
        << "--days foi dada duas vezes";
    // One seed is given as two arguments and the other with an equals sign, so both spellings must
    // count as the same option.
    QTest::newRow("demo-db seed given twice")
        << QStringList{"demo-db", m_dir.filePath("new.db"), "--seed", "1", "--seed=2"}
        << "--seed foi dada duas vezes";

    // a line break would add a setting of its own to the connection settings text; this file exists,
    // and its name's first line names another database
    // (every command refuses it the same way, whatever the value is for)
    const QString sneaked = m_database + QStringLiteral("\nUSER NAME=SYS");
    // The common end of the messages. Each row puts the option's name in front, so a message
    // blaming another option fails the row.
    const QString lineEnd = QStringLiteral("tem uma quebra de linha (CR ou LF)");
    QTest::newRow("render database path with a line feed")
        << QStringList{"render", "--db", sneaked, "--report", "r08v8", "--out", m_dir.filePath("r.pdf")}
        << "--db " + lineEnd;
    // The joined form carries the same value in a single argument and must not get past the check.
    QTest::newRow("render database path with a line feed, as --db=")
        << QStringList{"render", "--db=" + sneaked, "--report", "r08v8", "--out", m_dir.filePath("r.pdf")}
        << "--db " + lineEnd;
    QTest::newRow("sql database path with a line feed")
        << QStringList{"sql", "--db", sneaked, "SELECT 1 FROM DUAL"} << "--db " + lineEnd;
    QTest::newRow("archive database path with a line feed")
        << QStringList{"archive", "--db", sneaked, "--date", "02/03/2026", "--to", m_dir.filePath("arq")}
        << "--db " + lineEnd;
    QTest::newRow("sql database path with a carriage return")
        << QStringList{"sql", "--db", m_database + QStringLiteral("\rX"), "SELECT 1 FROM DUAL"}
        << "--db " + lineEnd;
    // Read as settings text, this value would end the user name at ORVEN_APP and begin a second
    // line that sets the default company to 13.
    QTest::newRow("sql user with a line break") << QStringList{"sql",
                                                               "--db",
                                                               m_database,
                                                               "--user",
                                                               "ORVEN_APP\r\nDEFAULT COMPANY=13",
                                                               "SELECT 1 FROM DUAL"}
                                                << "--user " + lineEnd;
    QTest::newRow("sql bound value with a line feed")
        << QStringList{"sql", "--db", m_database, "--bind", "X=1\n2", "SELECT :X FROM DUAL"}
        << "--bind " + lineEnd;
    QTest::newRow("render destination list with a line feed")
        << render("r08v8", {"--destinos", "UE\nCN"}) << "--destinos " + lineEnd;
    QTest::newRow("archive folder with a line feed")
        << QStringList{"archive", "--db", m_database, "--date", "02/03/2026", "--to", m_dir.filePath("a\nb")}
        << "--to " + lineEnd;
    QTest::newRow("archive report list with a carriage return") << QStringList{"archive",
                                                                               "--db",
                                                                               m_database,
                                                                               "--date",
                                                                               "02/03/2026",
                                                                               "--to",
                                                                               m_dir.filePath("arq"),
                                                                               "--reports",
                                                                               "r08v8\r"}
                                                                << "--reports " + lineEnd;
    // Without the line feed the seed would be a plain 1, so only the line break can be the reason
    // for the refusal.
    QTest::newRow("demo-db seed with a line feed")
        << QStringList{"demo-db", m_dir.filePath("new.db"), "--seed", "1\n"} << "--seed " + lineEnd;
    // The file is a positional argument with no option name, so the message uses ARQUIVO, its
    // placeholder in the help.
    QTest::newRow("demo-db file name with a line feed")
        << QStringList{"demo-db", m_dir.filePath("new.db\nx")} << "ARQUIVO " + lineEnd;

    // the same words for the same mistakes in every command
    for (const QStringList &command :
         {render("r08v8", {}), QStringList{"sql", "--db", m_database, "SELECT 1 FROM DUAL"},
          QStringList{"archive", "--db", m_database, "--date", "02/03/2026", "--to", m_dir.filePath("arq")},
          QStringList{"demo-db", m_dir.filePath("new.db")}}) {
        // The row name starts with the command's own name, which keeps the eight rows of this loop
        // apart: four commands with two mistakes each.
        QTest::addRow("%s: unknown option", qPrintable(command.first()))
            << command + QStringList{"--bogus", "1"} << "opção desconhecida \"--bogus\"";
        // The option is put last so that nothing follows it. demo-db takes its file without --db,
        // hence --days. The other three already contain --db, so the missing value has to be
        // reported and not the repetition.
        QTest::addRow("%s: option without its value", qPrintable(command.first()))
            << command + QStringList{command.first() == "demo-db" ? "--days" : "--db"}
            << "precisa de um valor";
    }
    QTest::newRow("archive: folder given twice")
        << QStringList{"archive", "--db", m_database, "--date", "02/03/2026", "--to", "a", "--to", "b"}
        << "--to foi dada duas vezes";
    QTest::newRow("archive: database missing")
        << QStringList{"archive", "--date", "02/03/2026", "--to", m_dir.filePath("arq")}
        << "falta --db ARQUIVO";

    // Without the line feed this would be company 2, which exists, so the row isolates the line
    // break.
    QTest::newRow("render company with a line feed")
        << render("r08v8", {"--company", "2\n"}) << "--company " + lineEnd;
    QTest::newRow("sql company with a line feed")
        << QStringList{"sql", "--db", m_database, "--company", "2\n", "SELECT 1 FROM DUAL"}
        << "--company " + lineEnd;

    // a well-formed code that no company of the database has
    QTest::newRow("render company no company has")
        << render("r08v8", {"--company", "5"})
        << "--company 5: o banco de dados não tem empresa com esse código";
    // Decimals are a valid form for a code. The value must not be cut down to 2, a company that
    // exists, and the message has to repeat it as 2.5.
    QTest::newRow("render company with decimals no company has")
        << render("r10v11", {"--company", "2.5"})
        << "--company 2.5: o banco de dados não tem empresa com esse código";
    QTest::newRow("sql company no company has")
        << QStringList{"sql", "--db", m_database, "--company", "5", "SELECT 1 FROM DUAL"}
        << "--company 5: o banco de dados não tem empresa com esse código";

    // Only the start of the message, so that one text serves all the malformed values below.
    const QString company = QStringLiteral("--company leva um código de empresa");
    // "2,5" and "1.234,5" use a comma for decimals. "1e3", "nan", "inf" and "0x10" are forms some
    // number parsers accept. "10000" and "-10000" are plain whole numbers, refused for their size.
    // Each value is tried with render and with sql, which makes 18 rows.
    for (const char *bad : {"2,5", "1e3", "1.234,5", "nan", "inf", "10000", "-10000", "1e308", "0x10"}) {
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

// Runs one row and checks three things: exit code 2, the expected words on standard error, and no
// output file.
void tst_CmdArguments::badArgumentsExitTwo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const Run r = run(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // Expects that no earlier test left these files. exitCodes, which does write r.pdf, is
    // declared later and so runs later.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("r.pdf"))));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("new.db"))));
}

// "2.0" is company 2 whatever the user's locale says about decimal and group separators.
void tst_CmdArguments::companyReadsTheSameInEveryLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("session");
    // The baseline, in which the dot is the decimal separator. The last column is the company as
    // the database session reports it.
    QTest::newRow("C locale") << "C.UTF-8"
                              << "2.0"
                              << "2";
    QTest::newRow("Brazilian locale, comma decimals") << "pt_BR.UTF-8"
                                                      << "2.0"
                                                      << "2";
    // Here the dot separates groups of digits. Dropping it as a group separator would turn "2.0"
    // into 20.
    QTest::newRow("German locale, dot groups") << "de_DE.UTF-8"
                                               << "2.0"
                                               << "2";
    // A whole number has no separator to misread. Company 12 also shows that the value comes from
    // the option and is not always 2.
    QTest::newRow("German locale, whole number") << "de_DE.UTF-8"
                                                 << "12"
                                                 << "12";
}

void tst_CmdArguments::companyReadsTheSameInEveryLocale()
{
    QFETCH(QString, lang);
    QFETCH(QString, company);
    QFETCH(QString, session);
    // Asks the session itself which company it works for, so the test covers the option's whole
    // way into the database and not just its parsing.
    const Run r = run({"sql", "--db", m_database, "--company", company,
                       "SELECT ORVEN.PKG_ORVEN.GET_EMPRESA EMPRESA FROM DUAL"},
                      lang);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Compares the complete output, a header line from the column alias and one value. For company
    // 2 that is "EMPRESA\n2\n".
    QCOMPARE(r.out, QStringLiteral("EMPRESA\n%1\n").arg(session));
}

void tst_CmdArguments::helpSaysWhatEachOptionMeans_data()
{
    QTest::addColumn<QString>("command");
    // The codes the help must list, in this order and with none left over. A new exit code in a
    // command needs adding here too.
    QTest::addColumn<QList<int>>("exitCodes");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("render") << "render" << QList<int>{0, 1, 2, 3}
                            << QStringList{"Sem ela: a data de hoje", "Sem ela: a primeira linha da lista",
                                           "relatórios: r08v6 r08v8 r10v11 r10v6"};
    QTest::newRow("archive") << "archive" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7}
                             << QStringList{"Sem ela: r08v8,r10v11."};
    QTest::newRow("sql") << "sql" << QList<int>{0, 1, 2} << QStringList{"Sem ela: ORVEN_APP"};
    QTest::newRow("demo-db") << "demo-db" << QList<int>{0, 1, 2}
                             << QStringList{"--last-day DD/MM/AAAA", "Sem ela: 5."};
}

// Every option in the usage line has its own entry with a meaning; every optional one says what
// happens without it; the exit codes are listed; all of it in Portuguese.
void tst_CmdArguments::helpSaysWhatEachOptionMeans()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, exitCodes);
    QFETCH(QStringList, says);
    const Run r = run({command, "--help"});
    QCOMPARE(r.exitCode, 0);
    // Requested help is a normal result, so it belongs on standard output and standard error stays
    // empty.
    QCOMPARE(r.err, QString());
    // The space after the command makes sure the name ends there and is not the start of a longer
    // one.
    QVERIFY2(r.out.startsWith("uso: orven-reports " + command + ' '), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QLatin1String("usage")), qPrintable(r.out));

    // the usage line (wrapped over the lines before the blank one)
    const QString usage = r.out.section(QStringLiteral("\n\n"), 0, 0).simplified();
    // The first group tells optional from required. "[--date DD/MM/AAAA]" gives "[" and "date",
    // while "--db ARQUIVO" gives an empty group and "db".
    static const QRegularExpression option(QStringLiteral("(\\[?)--([a-z-]+)"));
    int options = 0;
    for (const QRegularExpressionMatch &m : option.globalMatch(usage)) {
        ++options;
        const QString name = m.captured(2);
        // An entry starts on a new line with two spaces and the option. Lines indented by at least
        // 20 spaces continue it, so a "Sem ela:" that wrapped onto a later line still counts as
        // part of this entry.
        const QRegularExpression entry(QStringLiteral("\n  --%1\\b[^\n]*\\S[^\n]*((\n {20,}[^\n]+)*)")
                                           .arg(QRegularExpression::escape(name)));
        const QRegularExpressionMatch found = entry.match(r.out);
        QVERIFY2(found.hasMatch(), qPrintable(QStringLiteral("no entry for --%1:\n%2").arg(name, r.out)));
        const QString text = found.captured(0).simplified();
        // A bracket in the usage line calls for a stated default, and its absence for the word
        // "Obrigatória.". Usage line and entries therefore cannot disagree about what may be left
        // out.
        if (m.captured(1) == QLatin1String("["))
            QVERIFY2(text.contains(QLatin1String("Sem ela:")), qPrintable(name + ": " + text));
        else
            QVERIFY2(text.contains(QStringLiteral("Obrigatória.")), qPrintable(name + ": " + text));
    }
    // If the pattern found nothing, the loop would check nothing and pass. This minimum prevents
    // that.
    QVERIFY(options >= 3);

    // Keeps the block between the heading and the next blank line, so numbers elsewhere in the
    // help are not taken for exit codes.
    const QString codes =
        r.out.section(QStringLiteral("Códigos de saída:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QList<int> listed;
    // Multiline mode lets ^ match at each line. A line such as "  2  texto" gives 2, while a
    // continuation line indented further has no digit in the third column and is passed over.
    static const QRegularExpression code(QStringLiteral("^  ([0-9]+) +\\S"),
                                         QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &m : code.globalMatch(codes))
        listed.append(m.captured(1).toInt());
    QCOMPARE(listed, exitCodes);
    // The expected phrases are searched in the text with its white space collapsed, so rewrapping
    // the help does not break them.
    for (const QString &text : says)
        QVERIFY2(r.out.simplified().contains(text), qPrintable(text + "\n" + r.out));
}

void tst_CmdArguments::listAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("pattern");
    // The dots are matched across line breaks, so this fixes the order of the parts (usage,
    // render, --version, exit codes) and leaves room for other text between them.
    const QString list = QStringLiteral("^uso: orven-reports COMANDO .*\n  render +gera um relatório.*\n"
                                        "  orven-reports --version .*Códigos de saída.*");
    QTest::newRow("--help lists the commands") << QStringList{"--help"} << list;
    QTest::newRow("-h lists the commands") << QStringList{"-h"} << list;
    // Pins the whole output to three lines. The Qt and SQLite major versions are fixed as 6 and 3,
    // but the numbers after them are free, so an update within those does not fail the test.
    QTest::newRow("--version names Qt and SQLite")
        << QStringList{"--version"}
        << "^orven-reports [0-9]+\\.[0-9]+(\\.[0-9]+)?\nQt 6\\.[0-9]+\\.[0-9]+ \\(compilado com "
           "6\\.[0-9]+\\.[0-9]+\\)\nSQLite 3\\.[0-9]+\\.[0-9]+\n$";
}

void tst_CmdArguments::listAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QString, pattern);
    const Run r = run(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QVERIFY2(
        QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(r.out).hasMatch(),
        qPrintable(r.out));
}

// The README's commands on the day after the demo was made: render without --date takes today.
void tst_CmdArguments::exitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    const QString out = m_dir.filePath(QStringLiteral("r.pdf"));
    // Holds out by reference, which is valid because the lambda is used only inside this function.
    // Unlike the helper in badArgumentsExitTwo_data, it takes the database as a parameter.
    const auto render = [&out](const QString &database, const QString &report, const QStringList &more) {
        return QStringList{"render", "--db", database, "--report", report, "--out", out} + more;
    };
    // Depends on the date still being the one on which initTestCase made the demo. Rows expecting
    // no message pass an empty text, which any output contains.
    QTest::newRow("demo made today, no --date: written")
        << render(m_demoToday, "r08v8", {}) << 0 << QString();
    // Having nothing to report has its own code, 3, which a script can tell from an error (1) and
    // a bad argument (2).
    QTest::newRow("demo made yesterday, no --date: no data")
        << render(m_demoYesterday, "r08v8", {}) << 3 << "Nenhum Mapeamento Encontrado Nesta Data!";
    QTest::newRow("demo made yesterday, pH register, no --date: no data")
        << render(m_demoYesterday, "r10v11", {}) << 3 << "Nenhum Mapeamento Encontrado Nesta Data!";
    QTest::newRow("demo made yesterday, --date of its last day: written")
        << render(m_demoYesterday, "r08v8", {"--date", m_yesterday}) << 0 << QString();
    QTest::newRow("demo made yesterday, pH register, --date of its last day: written")
        << render(m_demoYesterday, "r10v6", {"--date", m_yesterday}) << 0 << QString();
    QTest::newRow("a company the demo has: written")
        << render(m_demoYesterday, "r08v8", {"--date", m_yesterday, "--company", m_demoCompany}) << 0
        << QString();
    // The arguments are well formed and the file exists. The failure comes from its content, hence
    // 1 and not 2.
    QTest::newRow("a file that is no database: other error")
        << render(m_notADatabase, "r08v8", {"--date", m_yesterday}) << 1 << QString();
    // The text has the right shape, but February has no 31st day, so matching the pattern
    // DD/MM/AAAA is not enough.
    QTest::newRow("bad argument") << render(m_demoYesterday, "r08v8", {"--date", "31/02/2026"}) << 2
                                  << "--date leva uma data DD/MM/AAAA";
}

void tst_CmdArguments::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, says);
    const QString out = m_dir.filePath(QStringLiteral("r.pdf"));
    // All rows write to the same path. A PDF left by the row before would fail a row that expects
    // none, or hide that a row expecting one wrote nothing.
    QFile::remove(out);
    const Run r = run(args);
    QVERIFY2(r.exitCode == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // The size of a missing file is 0, so one comparison covers both directions: success must
    // leave a file with content, and any other code must not.
    QCOMPARE(QFileInfo(out).size() > 0, code == 0);
}

// orven-host answers --help and argument errors without a display, and says when it needs one.
void tst_CmdArguments::hostWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "uso: orven-host [--library ARQUIVO] [BANCO]";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Códigos de saída:";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "opção desconhecida \"--bogus\"";
    QTest::newRow("library without its value")
        << QStringList{"--library"} << 2 << "--library precisa de um valor";
    // The arguments are in order and only the display is missing, so the code is 1 and not the 2
    // of an argument error.
    QTest::newRow("a database, no display") << QStringList{m_database} << 1 << "não há tela";
}

void tst_CmdArguments::hostWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, says);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these removed the program finds neither a display nor a substitute platform. run() does
    // the opposite and sets the offscreen platform, which would hide what is tested here.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORVEN_HOST_EXE), args);
    QVERIFY(process.waitForFinished(60000));
    // A program that aborts for want of a display would end in a crash. It has to exit by itself,
    // with its own code and message.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), code);
    // Help is expected on standard output and errors on standard error, so the row's code decides
    // which stream is searched.
    const QString text =
        QString::fromUtf8(code == 0 ? process.readAllStandardOutput() : process.readAllStandardError());
    QVERIFY2(text.contains(says), qPrintable(text));
}

// Gives the test a main without a GUI application, so it runs without a display itself. The
// generated moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(tst_CmdArguments)

#include "tst_cmdarguments.moc"
