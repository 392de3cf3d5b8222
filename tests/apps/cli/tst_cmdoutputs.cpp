// What orven-reports writes, and what it must never write over: the plant database, a file behind a
// link, a FIFO; and the demo database, which is replaced together with its password file.
#include "plantdb/fixturebuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using plantdb::FixtureBuilder;

namespace {

// The lot in initTestCase() is made for this day and render() passes the same day as --date, so
// the fixture and the command line must keep sharing it.
const QDate Dia(2026, 3, 2);

// What is left of one finished process. An exitCode of -1 stands for a start failure, a timeout or
// a crash; since the tests expect 0, 1 or 2, such a run can't pass for a refusal.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// password: the role password setting; a null string leaves it unset.
Run run(const QStringList &args, const QString &password = FixtureBuilder::RolePassword)
{
    // Starts the real program in a process of its own, so the tests judge what a user gets: exit
    // code, both output streams and the files on disk.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value inherited from the developer's shell is dropped first; without this, a null password
    // would not really mean "unset".
    env.remove(QStringLiteral("ORVEN_ROLE_PASSWORD"));
    // Null and empty differ here: QString() leaves the variable out, while an empty but non-null
    // string would set it to nothing.
    if (!password.isNull())
        env.insert(QStringLiteral("ORVEN_ROLE_PASSWORD"), password);
    // The offscreen platform lets the program draw its pages on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORVEN_REPORTS_EXE), args);
    // After two minutes the run counts as failed: the default Run is returned, and the QProcess
    // destructor kills a child that still hangs.
    if (!process.waitForFinished(120000))
        return {};
    // Qt gives no valid exit code for a crashed process, so a crash is turned into -1 before the
    // tests compare it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A missing or unreadable file gives the same empty array as an empty one. Callers use this to see
// that no password file exists, but must check existence in another way when the difference
// matters.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or truncates an existing one. QVERIFY returns from this helper alone: a failed
// open marks the test as failed, yet the caller goes on to its next statement.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The role password a demo database's password file holds.
QString envPassword(const QString &database)
{
    // The whole file is read as one line. "ORVEN_ROLE_PASSWORD=" is 20 characters long, so mid(20)
    // starts at the password, and trimmed() drops the line end. Any other content gives a null
    // string, which run() takes as "leave the setting unset".
    const QByteArray line = contents(database + QStringLiteral(".env"));
    return line.startsWith("ORVEN_ROLE_PASSWORD=") ? QString::fromLatin1(line.mid(20).trimmed()) : QString();
}

// Lets the program itself decide whether the password fits: the smallest query must connect, run
// and exit with 0.
bool opens(const QString &database, const QString &password)
{
    return run({"sql", "--db", database, "SELECT COUNT(*) N FROM DUAL"}, password).exitCode == 0;
}

} // namespace

// The render tests share one plant database, built once by initTestCase() and compared byte for
// byte where a run could touch it. The demo-db tests create their own databases, because they
// replace them.
class tst_CmdOutputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesNeverLandOnTheDatabase_data();
    void pagesNeverLandOnTheDatabase();
    void failedPageWriteSpeaksPortuguese();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void forceKeepsThePasswordFile();
    void forceRefusesAPairItCannotKeep_data();
    void forceRefusesAPairItCannotKeep();

private:
    // Needs m_line, so it gives a usable command line only after initTestCase() has run to its
    // end.
    QStringList render(const QString &database, const QString &out) const;

    // Lives as long as the test object and holds plant.db and kept.db; the other tests put their
    // output in temporary folders of their own, so that folder listings stay predictable.
    QTemporaryDir m_dir;
    QString m_database;
    // Id of the line "Abate 12", kept as the builder returned it and turned into text for --line.
    QVariant m_line;
};

// Builds the smallest plant that still gives a report of two pages. The builder is a local object,
// so it is gone before the first test starts a process on the database.
void tst_CmdOutputs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath(QStringLiteral("plant.db"));
    FixtureBuilder fb(m_database);
    auto ue = fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"));
    auto normal = fb.typification(QStringLiteral("N"), QStringLiteral("Normal"));
    auto co = fb.company(12).halfCarcass(true);
    auto line = fb.line(co, QStringLiteral("Abate 12"));
    auto lot = fb.lot(fb.order(line), 1, Dia).destination(ue);
    // two chambers: two pages
    fb.carcass(lot, 1).typification(normal).typificationB(normal).chamber(
        fb.chamber(co, 1, QStringLiteral("Câmara 1")));
    fb.carcass(lot, 2).typification(normal).typificationB(normal).chamber(
        fb.chamber(co, 2, QStringLiteral("Câmara 2")));
    m_line = line.id();
}

// The caller picks the output through the extension of `out`: the tests pass .png for a set of
// pages, .pdf for a document and .json for a page dump.
QStringList tst_CmdOutputs::render(const QString &database, const QString &out) const
{
    return {"render",          "--db",   database,
            "--report",        "r08v8",  "--line",
            m_line.toString(), "--date", Dia.toString(QStringLiteral("dd/MM/yyyy")),
            "--out",           out};
}

// A file the render would write or remove that is the database, by any name: refused (exit 2), the
// database keeps its bytes. Loose pages of the old naming beside the output are not written at all.
void tst_CmdOutputs::pagesNeverLandOnTheDatabase_data()
{
    // Each row fills either "link" or "database" and leaves the other empty; the test branches on
    // which one it is.
    QTest::addColumn<QString>("link");     // a link to the database, planted here
    QTest::addColumn<QString>("database"); // where the render's database is, when not the fixture
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    // For --out p.png the pages go to p/p-1.png, p/p-2.png and so on. A link named p-1.png beside
    // the output is therefore not in the way, and the render succeeds.
    QTest::newRow("old loose page name linked to the database") << "p-1.png"
                                                                << "" << 0 << "";
    // Here the link sits exactly where page 1 belongs, so writing through it would overwrite the
    // database.
    QTest::newRow("page of the set linked to the database") << "p/p-1.png"
                                                            << "" << 2 << "\"p-1.png\"";
    // The folder name has the form of a temporary page folder left behind by an earlier run, which
    // makes the database inside it look like a leftover page.
    QTest::newRow("database inside the folder of a killed run")
        << ""
        << "p.0a1b2c3d.tmp/p-2.png" << 2 << "gravaria por cima do banco de dados";
}

void tst_CmdOutputs::pagesNeverLandOnTheDatabase()
{
    QFETCH(QString, link);
    QFETCH(QString, database);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir out;
    QString db = m_database;
    if (!link.isEmpty()) {
        // The parent folder must exist before the link can be made. For "p-1.png" that is the
        // output folder itself, and mkpath() also succeeds on a folder that is already there.
        QVERIFY(QDir(out.path()).mkpath(QFileInfo(out.filePath(link)).path()));
        QVERIFY(QFile::link(m_database, out.filePath(link)));
    } else {
        // This row needs the database itself inside the output folder, so it works on a copy and
        // the shared fixture stays out of reach.
        db = out.filePath(database);
        QVERIFY(QDir(out.path()).mkpath(QFileInfo(db).path()));
        QVERIFY(QFile::copy(m_database, db));
    }
    // Taken after the link or copy is in place and before the program runs, so any difference
    // later comes from the render.
    const QByteArray before = contents(db);

    const Run r = run(render(db, out.filePath(QStringLiteral("p.png"))));
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    // The row that succeeds has an empty "says", and every string contains the empty string, so
    // this check has no effect there.
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    QCOMPARE(contents(db), before);
    // Equal bytes are not enough: replacing the link with a new file would spare the database but
    // destroy the user's link.
    if (!link.isEmpty())
        QVERIFY(QFileInfo(out.filePath(link)).isSymLink());
    if (exitCode == 0) {
        const QStringList pages = QDir(out.filePath(QStringLiteral("p"))).entryList(QDir::Files);
        QVERIFY2(pages.size() >= 2, qPrintable(pages.join(' ')));
        // The number of files is the upper bound for the page numbers, so a gap or a stray file
        // fails: with 3 files, p-1, p-2 and p-3 must all load as images.
        for (int page = 1; page <= pages.size(); ++page)
            QVERIFY(!QImage(out.filePath(QStringLiteral("p/p-%1.png").arg(page))).isNull());
    }
}

// The PNG pages do not fit (the process may not grow a file beyond 8 KB, as on a full disk): the
// user reads our Portuguese message, not the PNG library's "libpng error: Write Error".
void tst_CmdOutputs::failedPageWriteSpeaksPortuguese()
{
    QTemporaryDir out;
    // run() has no place for a child modifier, so this test sets up its process by hand with the
    // same environment settings.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEN_ROLE_PASSWORD"), FixtureBuilder::RolePassword);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // Runs in the child between fork and exec, so the limit binds the program under test and not
    // the test itself. Code here must keep to calls that are allowed after a fork.
    process.setChildProcessModifier([] {
        // By default SIGXFSZ kills a process that passes the limit. An ignored signal stays
        // ignored across exec, so the write fails with an error the program can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 8192 bytes, which keeps an unprivileged child from raising
        // the limit again.
        const rlimit small{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &small);
    });
    process.start(QStringLiteral(ORVEN_REPORTS_EXE),
                  render(m_database, out.filePath(QStringLiteral("p.png"))));
    QVERIFY(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // A failed write ends with 1, unlike the refusals in the other tests, which end with 2 before
    // anything is written.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("Não foi possível gravar")) &&
                 !err.contains(QLatin1String("libpng")),
             qPrintable(err));
    // Nothing may remain of the broken set, neither a cut-off page nor a temporary folder; Hidden
    // makes names that start with a dot count too.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void tst_CmdOutputs::specialFilesAreRefused_data()
{
    // "out" is the name given to --out, "kind" tells the test what to plant there, and "says" is
    // the part of the message that must reach the user.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("FIFO as the PDF") << "r.pdf"
                                     << "fifo"
                                     << "não é um arquivo comum";
    QTest::newRow("FIFO as the page dump") << "r.json"
                                           << "fifo"
                                           << "não é um arquivo comum";
    QTest::newRow("folder as the PDF") << "r.pdf"
                                       << "folder"
                                       << "não é um arquivo comum";
    QTest::newRow("link to a device as the PDF") << "r.pdf"
                                                 << "device-link"
                                                 << "é um link";
    QTest::newRow("link to another file as the page dump") << "r.json"
                                                           << "file-link"
                                                           << "é um link";
    // The obstacle is not at r.png but at "r", the folder that the pages of r.png would go into.
    QTest::newRow("FIFO where the PNG pages go") << "r.png"
                                                 << "fifo-folder"
                                                 << "é um arquivo";
}

// Plants the obstacle, lists the folder, renders onto the obstacle and expects the folder to look
// the same afterwards.
void tst_CmdOutputs::specialFilesAreRefused()
{
    QFETCH(QString, out);
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(out);
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    // Present in every row, though it is the link's target in "file-link" alone; there, changed
    // bytes would show that the render wrote through the link.
    write(other, "someone else's");
    // Opening a FIFO for writing blocks until somebody reads it. A program that skipped the check
    // would hang here until run() gives up and returns -1 instead of 2.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("fifo-folder"))
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("r"))).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(out));
    else
        QVERIFY(
            QFile::link(kind == QLatin1String("device-link") ? QStringLiteral("/dev/null") : other, path));
    // System is needed because entryList() otherwise leaves out FIFOs and device files, and a
    // removed FIFO would go unnoticed.
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    const Run r = run(render(m_database, path));
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // The same filter as before the run, so the lists differ if the obstacle was removed or a
    // visible new file was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    QCOMPARE(contents(other), QByteArray("someone else's"));
}

// --force without the setting: the new database takes the password of the file beside it, which
// stays as it was; the database and its password file never disagree.
void tst_CmdOutputs::forceKeepsThePasswordFile()
{
    const QString db = m_dir.filePath(QStringLiteral("kept.db"));
    // One day with ten heads keeps the database small, since the test generates it twice.
    const QStringList tiny = {"demo-db", db, "--days", "1", "--heads-per-day", "10"};
    // The null password makes the program work without the setting, which is the case where it
    // writes a password file beside the database.
    QCOMPARE(run(tiny, QString()).exitCode, 0);
    const QByteArray env = contents(db + QStringLiteral(".env"));
    const QByteArray first = contents(db);

    // Another seed gives other data. With the same seed, an unchanged database could not be told
    // from a replaced one.
    const Run r = run(tiny + QStringList{"--seed", "9", "--force"}, QString());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(contents(db) != first);
    QCOMPARE(contents(db + QStringLiteral(".env")), env);
    QVERIFY2(r.err.contains(QStringLiteral("mantém a senha de papel")), qPrintable(r.err));
    // The untouched password file must also open the new database; comparing the file alone would
    // not show that the pair still fits together.
    QVERIFY(opens(db, envPassword(db)));
}

// The old pair's password cannot move into the new pair in one step: refused, both kept.
void tst_CmdOutputs::forceRefusesAPairItCannotKeep_data()
{
    // A null string in either password column means that the setting is absent for that run; run()
    // handles it.
    QTest::addColumn<QString>("madeWith");
    QTest::addColumn<QString>("replacedWith");
    QTest::addColumn<QString>("says");
    const QString set = QStringLiteral("SESSWJE1PVPMYUOS4KZR0FJEFK991");
    // The first pair has no password file, so a replacement without the setting has no password to
    // carry over.
    QTest::newRow("made with the setting, replaced without it") << set << QString() << "não está em";
    // The reverse case: the password lies in the file beside the database, and the setting brings
    // a different one.
    QTest::newRow("made with a password file, replaced with another setting")
        << QString() << set << "tem a senha do papel";
}

void tst_CmdOutputs::forceRefusesAPairItCannotKeep()
{
    QFETCH(QString, madeWith);
    QFETCH(QString, replacedWith);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("pair.db"));
    const QStringList tiny = {"demo-db", db, "--days", "1", "--heads-per-day", "10"};
    QCOMPARE(run(tiny, madeWith).exitCode, 0);
    const QByteArray first = contents(db);
    // Empty when the pair was made with the setting, because no password file is written then.
    const QByteArray env = contents(db + QStringLiteral(".env"));

    const Run r = run(tiny + QStringList{"--seed", "9", "--force"}, replacedWith);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    QCOMPARE(contents(db), first);
    QCOMPARE(contents(db + QStringLiteral(".env")), env);
    // contents() can't tell a missing file from an empty one, so the files are counted as well: 1
    // for a database alone, 2 with its password file. A leftover temporary file would raise the
    // count.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             env.isEmpty() ? 1 : 2);
    // The old password must still work, taken from the setting or from the file, depending on how
    // the pair was made.
    QVERIFY(opens(db, madeWith.isNull() ? envPassword(db) : madeWith));
}

// A core application is enough here: the pages are drawn in the child process, and QImage loads
// files without a GUI application.
QTEST_GUILESS_MAIN(tst_CmdOutputs)

#include "tst_cmdoutputs.moc"
