/*
 * Starts the orven-reports program as a child process and judges its render command by exit code,
 * captured output and the files left on disk. initTestCase must come first: it has the program
 * build a demo plant database and picks the slaughter day out of the printed text, and the later
 * tests render from that pair. The tests cover output targets and options that must be refused,
 * disks that are full or read-only, and remains of interrupted spreadsheet writes. The disk tests
 * mount their small file systems in a namespace of their own through unshare, and skip where that
 * cannot be had.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Building the database and rendering from it get the same value, because both children are
// started through run().
const QString Password = QStringLiteral("REZYRR5YNLEMPOV0NGR0XELJQ3601");

struct Run
{
    // -1 means there was no normal exit: it stays when the wait fails and is set for a crash, so
    // it cannot be mistaken for the 0, 1, 2 or 77 that the tests look for.
    int exitCode = -1;
    // Holds standard output followed by standard error, so one search finds both what a shell
    // script echoes and what the program complains about. The order is not the order in time.
    QString err;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEN_ROLE_PASSWORD"), Password);
    // The offscreen platform lets a child that uses Qt's GUI classes run on a machine without a
    // display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    // The wait is at most two minutes. It also fails when the program could not be started, and
    // the caller then gets -1 and an empty text; a child still running is killed when process goes
    // out of scope.
    if (!process.waitForFinished(120000))
        return {};
    // exitCode() only means something after a normal exit, hence the check before it is used.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// orven-reports render, run as a user runs it, where its output can go wrong.
class tst_RenderCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedBeforeAnythingIsWritten_data();
    void refusedBeforeAnythingIsWritten();
    void fullDiskSaysSoAndKeepsTheOldFile();
    void spreadsheetFailuresSpeakPortuguese_data();
    void spreadsheetFailuresSpeakPortuguese();
    void leftoversOfKilledSpreadsheetWritesGo();

private:
    QStringList renderArgs(const QString &out) const;

    // Holds the database and the outputs of all tests, and is deleted with the test object.
    QTemporaryDir m_dir;
    QString m_database;
    // Kept just as demo-db printed it and handed back to --date without conversion.
    QString m_day;
};

void tst_RenderCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath(QStringLiteral("plant.db"));
    const Run demo = run(QStringLiteral(ORVEN_REPORTS_CLI),
                         {QStringLiteral("demo-db"), m_database, QStringLiteral("--days"),
                          QStringLiteral("1"), QStringLiteral("--heads-per-day"), QStringLiteral("20")});
    QCOMPARE(demo.exitCode, 0);
    // The capture ends at the first white space after the label. Changing the wording of that
    // message in demo-db makes initTestCase fail, and the tests after it do not run.
    const QRegularExpressionMatch day =
        QRegularExpression(QStringLiteral("Último dia de abate: (\\S+)")).match(demo.err);
    QVERIFY2(day.hasMatch(), qPrintable(demo.err));
    m_day = day.captured(1);
}

// Only the output path varies. It reads m_database and m_day, so it is of use only after
// initTestCase, and callers may append further options to the list.
QStringList tst_RenderCommand::renderArgs(const QString &out) const
{
    return {QStringLiteral("render"),
            QStringLiteral("--db"),
            m_database,
            QStringLiteral("--report"),
            QStringLiteral("r08v8"),
            QStringLiteral("--date"),
            m_day,
            QStringLiteral("--out"),
            out};
}

// The out column is a name inside m_dir, and says is the option that the refusal has to mention.
void tst_RenderCommand::refusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("says");
    QTest::newRow("the database itself") << "plant.db" << QStringList() << "--out";
    QTest::newRow("a link to the database") << "link.pdf" << QStringList() << "--out";
    // A hard link has a path of its own and no link target to follow, so comparing resolved paths
    // does not reveal that it is the database.
    QTest::newRow("a hard link to the database") << "hard.json" << QStringList() << "--out";
    QTest::newRow("PNG pages that would land on the database") << "plant.png" << QStringList() << "--out";
    QTest::newRow("company that is not a number")
        << "r.pdf" << QStringList{"--company", "nan"} << "--company";
    QTest::newRow("company beyond every number") << "r.pdf" << QStringList{"--company", "inf"} << "--company";
}

void tst_RenderCommand::refusedBeforeAnythingIsWritten()
{
    QFETCH(QString, out);
    QFETCH(QStringList, extra);
    QFETCH(QString, says);
    // The body runs once for each row in the same folder. From the second row on this link already
    // exists, the call fails and the first link stays, so the result is not checked.
    QFile::link(m_database, m_dir.filePath(QStringLiteral("link.pdf")));
    // The link system call refuses a name that exists, so the hard link of the previous row has to
    // go first.
    QFile::remove(m_dir.filePath(QStringLiteral("hard.json")));
    QVERIFY(::link(QFile::encodeName(m_database).constData(),
                   QFile::encodeName(m_dir.filePath(QStringLiteral("hard.json"))).constData()) == 0);
    QDir(m_dir.path()).mkpath(QStringLiteral("plant"));
    // QFile::copy does not overwrite, so the copy made for the first row serves the later ones
    // too.
    QFile::copy(m_database, m_dir.filePath(QStringLiteral("plant/plant-1.png")));
    const QString pngPage = m_dir.filePath(QStringLiteral("plant/plant-1.png"));
    const QByteArray before = contents(m_database);

    const QString target = m_dir.filePath(out);
    QStringList args = renderArgs(target) + extra;
    if (out == QLatin1String("plant.png")) // the database is the first page, "plant/plant-1.png", here
        args = QStringList{QStringLiteral("render"),
                           QStringLiteral("--db"),
                           pngPage,
                           QStringLiteral("--report"),
                           QStringLiteral("r08v8"),
                           QStringLiteral("--date"),
                           m_day,
                           QStringLiteral("--out"),
                           target};
    // Compared apart from m_database, since in the plant.png row this copy is the database that
    // the command reads.
    const QByteArray pngBefore = contents(pngPage);
    const Run r = run(QStringLiteral(ORVEN_REPORTS_CLI), args);
    // 2 is the code for a refused command line; a write that fails later gives 1, as the disk
    // tests expect.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    QCOMPARE(contents(m_database), before);
    QCOMPARE(contents(pngPage), pngBefore);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("r.pdf"))));
}

// The output folder is a tiny file system of its own that the report does not fit in.
void tst_RenderCommand::fullDiskSaysSoAndKeepsTheOldFile()
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("unshare is not installed");
    const QString mountPoint = m_dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir(m_dir.path()).mkpath(mountPoint));
    // With sh -c the first argument after the script becomes $0, so the mount point is passed
    // twice: $1 is used for mounting and dropped by shift, $0 still names the folder afterwards.
    // What remains in "$@" is the program with its arguments. Exit code 77 reports that the mount
    // was refused.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=16k none \"$1\" || exit 77; printf yesterday > \"$1/r08.pdf\"; shift; "
        "\"$@\"; echo \"exit=$?\"; echo \"kept=$(cat \"$0/r08.pdf\")\"; ls -a \"$0\"");
    // -U and -r make the caller root in a new user namespace, which mounting needs, and -m keeps
    // the mount out of sight of the rest of the system.
    const Run r =
        run(unshare, QStringList{QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                 mountPoint, mountPoint, QStringLiteral(ORVEN_REPORTS_CLI)} +
                         renderArgs(mountPoint + QStringLiteral("/r08.pdf")));
    if (r.exitCode == 77 || r.err.contains(QLatin1String("unshare: ")))
        QSKIP("no private mount namespace here");
    // The script ends with ls, so r.exitCode is not the program's code; that one is read from the
    // echoed line.
    QVERIFY2(r.err.contains(QLatin1String("exit=1")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("Disco cheio")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("kept=yesterday")), qPrintable(r.err));
    // The ls -a listing is part of the text, so a temporary named with a leading dot or a further
    // suffix would show up here.
    QVERIFY2(!r.err.contains(QLatin1String(".r08.pdf")) && !r.err.contains(QLatin1String("r08.pdf.")),
             qPrintable(r.err));
}

void tst_RenderCommand::spreadsheetFailuresSpeakPortuguese_data()
{
    QTest::addColumn<QString>("setUp");      // run before yesterday's file is written ($1: the folder)
    QTest::addColumn<QString>("afterwards"); // run after it
    QTest::addColumn<QString>("says");
    const QString tmpfs = QStringLiteral("mount -t tmpfs -o size=%1 none \"$1\" || exit 77");
    // tmpfs hands out whole pages. Where these are 4 KiB, the file holding "yesterday" takes the
    // only one and nothing is left for the spreadsheet.
    QTest::newRow("full disk") << tmpfs.arg(QLatin1String("4k")) << ""
                               << "Disco cheio";
    // 1m leaves room enough, so that space is not the cause. The remount has to wait until
    // yesterday's file is written, which is why it stands in the second column.
    QTest::newRow("read-only file system")
        << tmpfs.arg(QLatin1String("1m")) << "mount -o remount,ro \"$1\" || exit 77"
        << "o sistema de arquivos só permite leitura";
}

// A spreadsheet that cannot be written: a message in Portuguese that names the file asked for, none of
// the spreadsheet library's own lines, no hidden temporary left, and yesterday's file as it was.
void tst_RenderCommand::spreadsheetFailuresSpeakPortuguese()
{
    QFETCH(QString, setUp);
    QFETCH(QString, afterwards);
    QFETCH(QString, says);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("unshare is not installed");
    // Each row gets a fresh folder to mount on.
    QTemporaryDir dir(m_dir.filePath(QStringLiteral("xlsx-XXXXXX")));
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    const QString script =
        setUp + QStringLiteral("\nprintf yesterday > \"$1/r08.xlsx\"\n") + afterwards +
        QStringLiteral(
            "\nshift; \"$@\"; echo \"exit=$?\"; echo \"kept=$(cat \"$0/r08.xlsx\")\"; ls -a \"$0\"");
    const Run r = run(unshare, QStringList{QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                           script, folder, folder, QStringLiteral(ORVEN_REPORTS_CLI)} +
                                   renderArgs(folder + QStringLiteral("/r08.xlsx")));
    if (r.exitCode == 77 || r.err.contains(QLatin1String("unshare: ")))
        QSKIP("no private mount namespace here");
    QVERIFY2(r.err.contains(QLatin1String("exit=1")), qPrintable(r.err));
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // The closing quote is part of the search: a message naming a temporary such as
    // r08.xlsx.AbC123 has no quote right after .xlsx and would not match.
    QVERIFY2(r.err.contains(folder + QStringLiteral("/r08.xlsx\"")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QLatin1String("kept=yesterday")), qPrintable(r.err));
    for (const char *english : {"[ERROR]", "[WARNING]", "System error", "Read-only", "No space", "tmpfile"})
        QVERIFY2(!r.err.contains(QLatin1String(english)), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QLatin1String(".r08.xlsx.")), qPrintable(r.err));
}

// Hidden `.NAME.XXXXXX` files are what a write killed before its rename leaves: the next spreadsheet of
// that name removes its own, and nothing else.
void tst_RenderCommand::leftoversOfKilledSpreadsheetWritesGo()
{
    QTemporaryDir dir(m_dir.filePath(QStringLiteral("leftovers-XXXXXX")));
    QVERIFY(dir.isValid());
    const QDir folder(dir.path());
    // A name to be removed is a dot, the target's name, a dot and exactly six characters.
    const QStringList gone = {QStringLiteral(".r08.xlsx.AbC123"), QStringLiteral(".r08.xlsx.zzzzzz")};
    // Each of these breaks the pattern in one place: suffix too short, text after the suffix,
    // another target's name, no leading dot.
    const QStringList kept = {QStringLiteral(".r08.xlsx.zz"), QStringLiteral(".r08.xlsx.AbC123.old"),
                              QStringLiteral(".outro.xlsx.AbC123"), QStringLiteral("r08.xlsx.AbC123")};
    for (const QString &name : gone + kept) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK");
    }
    // The name fits the pattern but it is a link to the database, so it must neither be removed
    // nor written through.
    QVERIFY(QFile::link(m_database, folder.filePath(QStringLiteral(".r08.xlsx.Lnk001"))));
    const QByteArray database = contents(m_database);

    const Run r =
        run(QStringLiteral(ORVEN_REPORTS_CLI), renderArgs(folder.filePath(QStringLiteral("r08.xlsx"))));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    for (const QString &name : gone)
        QVERIFY2(!QFile::exists(folder.filePath(name)), qPrintable(name));
    // QFile::exists follows links, so isSymLink is asked first to accept the link for itself.
    for (const QString &name : kept + QStringList{QStringLiteral(".r08.xlsx.Lnk001")})
        QVERIFY2(QFileInfo(folder.filePath(name)).isSymLink() || QFile::exists(folder.filePath(name)),
                 qPrintable(name));
    QCOMPARE(contents(m_database), database);
    // Names with a leading dot are listed only with QDir::Hidden. The count also shows that the
    // render left no temporary of its own.
    const QStringList hidden =
        folder.entryList({QStringLiteral(".r08.xlsx.*")}, QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(hidden.size(), 3); // .zz, .AbC123.old and the link
}

QTEST_GUILESS_MAIN(tst_RenderCommand)
#include "tst_rendercommand.moc"
