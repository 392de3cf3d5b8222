// The demo-db command as a user runs it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Has 29 characters, the same length the generated password is checked for below.
const QString Password = QStringLiteral("DESE4MARRMPVA9URM4DHLUA835397");

struct Run
{
    // Stands for a run that did not exit normally; it matches neither 0 nor 2, the codes the tests
    // expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real program as a child process and collects its exit code and both outputs. A null
// password means the variable is not set at all, which is how tests ask for a run without a
// configured password.
Run demoDb(const QStringList &args, const QString &password)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropped first so that a value in the developer's own environment cannot reach the child.
    env.remove(QStringLiteral("ORVEN_ROLE_PASSWORD"));
    if (!password.isNull())
        env.insert(QStringLiteral("ORVEN_ROLE_PASSWORD"), password);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORVEN_REPORTS_EXE), QStringList{QStringLiteral("demo-db")} + args);
    // Waits up to two minutes. The call also returns false when the program could not be started,
    // and qFatal then aborts the whole test program.
    if (!process.waitForFinished(120000))
        qFatal("orven-reports did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A file that cannot be opened reads as empty, the same as an empty one, so an equality check on
// two results means little unless one is known to hold bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_DemoDb : public QObject
{
    Q_OBJECT

private slots:
    void createsThenRefusesToOverwrite();
    void generatedPasswordGoesToAPrivateFileOnly();
    void passwordFileIsNeverWrittenThroughALink();
    void failedPasswordFileLeavesTheOldDatabase();
    void leftoversOfAKilledRunAreRemoved();
    void badArguments_data();
    void badArguments();

private:
    // One directory serves the whole suite. Tests stay apart by using different database names,
    // and files left by one are still there for the next.
    QTemporaryDir m_dir;
};

void tst_DemoDb::createsThenRefusesToOverwrite()
{
    const QString db = m_dir.filePath(QStringLiteral("plant.db"));
    // Uses both option spellings, a separate value and one joined with "=". Two days of 60 heads
    // give the 120 carcasses matched in the output below.
    const QStringList small = {db, QStringLiteral("--days"), QStringLiteral("2"),
                               QStringLiteral("--heads-per-day=60")};
    Run run = demoDb(small + QStringList{QStringLiteral("--seed"), QStringLiteral("3")}, Password);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("carcaças")) &&
                 run.out.contains(QStringLiteral("Último dia de abate: ")),
             qPrintable(run.out));
    QVERIFY(run.out.contains(QRegularExpression(QStringLiteral("carcaças\\s+120\\n"))));
    const QByteArray first = contents(db);
    QVERIFY(!first.isEmpty());

    // Only the seed differs from the first run, so an overwrite would show up as changed bytes.
    run = demoDb(small + QStringList{QStringLiteral("--seed"), QStringLiteral("4")}, Password);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QLatin1String("--force")), qPrintable(run.err));
    QCOMPARE(contents(db), first);

    run =
        demoDb(small + QStringList{QStringLiteral("--seed"), QStringLiteral("4"), QStringLiteral("--force")},
               Password);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(contents(db) != first);
    // Lists the whole shared directory, so it must run before leftoversOfAKilledRunAreRemoved(),
    // which leaves again.db.notes.tmp behind. Qt Test runs the slots in declaration order.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
}

void tst_DemoDb::generatedPasswordGoesToAPrivateFileOnly()
{
    const QString db = m_dir.filePath(QStringLiteral("fresh.db"));
    const Run run = demoDb({db, QStringLiteral("--days"), QStringLiteral("1"),
                            QStringLiteral("--heads-per-day"), QStringLiteral("20")},
                           QString());
    QCOMPARE(run.exitCode, 0);
    const QString env = db + QStringLiteral(".env");
    QVERIFY2(run.err.contains(env), qPrintable(run.err));
    // Qt can report the current user's rights as well as the owner's, so the user bits are masked
    // out. What remains must be exactly owner read and write, with nothing for group or others.
    QCOMPARE(QFile::permissions(env) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray line = contents(env);
    QVERIFY(line.startsWith("ORVEN_ROLE_PASSWORD=") && line.endsWith('\n'));
    // The prefix "ORVEN_ROLE_PASSWORD=" is 20 characters long; chopped(1) removes the line break.
    const QString password = QString::fromLatin1(line.mid(20).chopped(1));
    QCOMPARE(password.size(), 29);
    // The error output names the file, as checked above, but neither stream may show the password
    // itself.
    QVERIFY(!run.out.contains(password) && !run.err.contains(password));
}

namespace {

// The smallest useful run: one day of 10 heads. With --force, a database that already exists does
// not stop it.
const QStringList Tiny = {QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--heads-per-day"),
                          QStringLiteral("10"), QStringLiteral("--force")};

} // namespace

// A link planted where the password file goes: the file it points to keeps its bytes, and the
// password lands in a new private file of its own.
void tst_DemoDb::passwordFileIsNeverWrittenThroughALink()
{
    const QString db = m_dir.filePath(QStringLiteral("linked.db"));
    const QString victim = m_dir.filePath(QStringLiteral("victim.txt"));
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("keep me\n");
    v.close();
    QVERIFY(QFile::link(victim, db + QStringLiteral(".env")));

    const Run run = demoDb(QStringList{db} + Tiny, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(contents(victim), QByteArray("keep me\n"));
    const QFileInfo env(db + QStringLiteral(".env"));
    // isFile() follows links, so a link to a regular file would pass it; isSymLink() is what shows
    // that the link was replaced.
    QVERIFY(!env.isSymLink() && env.isFile());
    QCOMPARE(env.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(contents(env.filePath()).startsWith("ORVEN_ROLE_PASSWORD="));
}

// The old database's password is in no password file (a folder holds its name) and no setting gives
// one: the run is refused before anything is written, and leaves no temporary file.
void tst_DemoDb::failedPasswordFileLeavesTheOldDatabase()
{
    const QString db = m_dir.filePath(QStringLiteral("kept.db"));
    // The password comes from the environment here and no kept.db.env is written, which leaves the
    // name free for the folder made below.
    QCOMPARE(demoDb(QStringList{db} + Tiny, Password).exitCode, 0);
    const QByteArray old = contents(db);
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("kept.db.env")));

    const Run run = demoDb(
        QStringList{db} + Tiny + QStringList{QStringLiteral("--seed"), QStringLiteral("9")}, QString());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(contents(db), old);
    QVERIFY(QFileInfo(db + QStringLiteral(".env")).isDir());
    // QDir::Files leaves out the folder kept.db.env, which matches the pattern too. The database
    // itself does not match, as the pattern wants a dot after "kept.db".
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept.db.*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void tst_DemoDb::leftoversOfAKilledRunAreRemoved()
{
    const QString db = m_dir.filePath(QStringLiteral("again.db"));
    const QStringList leftovers = {QStringLiteral("again.db.0a1b2c3d.tmp"),
                                   QStringLiteral("again.db.0a1b2c3d.tmp-journal"),
                                   QStringLiteral("again.db.env.99887766.tmp")};
    // Near misses that must survive: "notes" is not an eight-digit hex part like those above, and
    // ".bak" follows the .tmp ending.
    const QStringList kept = {QStringLiteral("again.db.notes.tmp"),
                              QStringLiteral("again.db.0a1b2c3d.tmp.bak")};
    for (const QString &name : leftovers + kept) {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(demoDb(QStringList{db} + Tiny, QString()).exitCode, 0);
    QStringList left = QDir(m_dir.path()).entryList({QStringLiteral("again.db*")}, QDir::Files, QDir::Name);
    // The .env file is expected because the run had no password set and generated one. The list is
    // in name order, as entryList() was asked to sort it.
    QCOMPARE(left, QStringList({QStringLiteral("again.db"), QStringLiteral("again.db.0a1b2c3d.tmp.bak"),
                                QStringLiteral("again.db.env"), QStringLiteral("again.db.notes.tmp")}));
}

void tst_DemoDb::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("says");
    const QString db = QStringLiteral("x.db");
    QTest::newRow("no file") << QStringList{} << Password << "falta ARQUIVO";
    QTest::newRow("two files") << QStringList{db, QStringLiteral("y.db")} << Password << "leva um só ARQUIVO";
    QTest::newRow("zero days") << QStringList{db, QStringLiteral("--days"), QStringLiteral("0")} << Password
                               << "--days";
    QTest::newRow("days not a number")
        << QStringList{db, QStringLiteral("--days"), QStringLiteral("five")} << Password << "five";
    QTest::newRow("days without a value")
        << QStringList{db, QStringLiteral("--days")} << Password << "--days";
    QTest::newRow("negative seed") << QStringList{db, QStringLiteral("--seed"), QStringLiteral("-1")}
                                   << Password << "--seed";
    // "--heads" is the start of --heads-per-day and must not be taken as a short form of it.
    QTest::newRow("unknown option") << QStringList{db, QStringLiteral("--heads")} << Password << "--heads";
    // A well-formed number that is refused for its size, unlike "five" above.
    QTest::newRow("too many days") << QStringList{db, QStringLiteral("--days"), QStringLiteral("100000")}
                                   << Password << "days";
    QTest::newRow("malformed role password, not echoed")
        << QStringList{db} << QStringLiteral("secret-pass") << "ORVEN_ROLE_PASSWORD";
}

void tst_DemoDb::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, password);
    QFETCH(QString, says);
    // The child inherits this working directory, so the relative x.db would be created in m_dir,
    // where the last check looks for it.
    QDir::setCurrent(m_dir.path());
    const Run run = demoDb(args, password);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // Checked for every row, though only the malformed password row passes this text in.
    QVERIFY(!run.err.contains(QLatin1String("secret-pass")));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.db"))));
}

// No GUI application is needed here, as the program under test runs in its own process.
QTEST_GUILESS_MAIN(tst_DemoDb)
#include "tst_demodb.moc"
