#include "db/connection.h"
#include "db/error.h"
#include "plantdb/embeddedbackend.h"
#include "plantdb/fixturebuilder.h"
#include "plantdb/integritycheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using plantdb::FixtureBuilder;
using plantdb::IntegrityCheck;
using Verdict = IntegrityCheck::Verdict;

// The integrity check of the embedded plant database at a connect: damage it must see, files it must
// recognise without reading them again, and the list of sound versions it keeps.
class tst_IntegrityCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void damageIsRefused_data();
    void damageIsRefused();
    void changesBetweenConnects_data();
    void changesBetweenConnects();
    void listThatIsNoRegularFile_data();
    void listThatIsNoRegularFile();
    void longListIsReadFromItsEnd_data();
    void longListIsReadFromItsEnd();
    void defaultList_data();
    void defaultList();

private:
    QString copyOfFixture(const QString &name);
    // A list of sound versions of its own for the current row: the copies of the fixture are all one
    // version.
    void emptyList();
    // The check as a connect runs it, on a handle of its own: "unchanged", "known", "checked", or
    // "refused: <message>".
    static QString check(const QString &path);
    static QString connectFailure(const QString &path);
    static void ownerWrites(const QString &path, const QString &companyName);
    static void flipBit(const QString &path, qint64 offset, char mask);
    static qint64 slaughterDateIndexKey(const QString &path);
    static QString quickCheck(const QString &path);

    QTemporaryDir m_dir;
    QString m_fixture;
    QString m_list;
};

namespace {

// Waits for the next tick of the clock the file system stamps files with, so that a change made after
// this returns never carries the times of one made before.
void nextFileSystemTick()
{
    timespec start{};
    clock_gettime(CLOCK_REALTIME_COARSE, &start);
    for (timespec now = start; now.tv_sec == start.tv_sec && now.tv_nsec == start.tv_nsec;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
    }
}

// What `cp` does over an existing file: same file, new contents.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

timespec modificationTime(const QString &path)
{
    struct stat st
    {
    };
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

} // namespace

void tst_IntegrityCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    plantdb::registerEmbeddedBackend();
    // The list in a folder of its own: writing it must not look like a change beside the databases.
    QVERIFY(QDir(m_dir.path()).mkpath("cache"));
    QVERIFY(QDir(m_dir.path()).mkpath("copies"));
    m_list = m_dir.filePath("cache/sound-versions");
    IntegrityCheck::setMemoryFile(m_list);
    m_fixture = m_dir.filePath("copies/plant.db");
    FixtureBuilder fb(m_fixture);
    auto co = fb.company(12).name("Frigorífico Modelo");
    auto lot = fb.lot(fb.order(fb.line(co, "Abate Bovino")), 1, QDate(2026, 3, 2));
    for (int sequence = 1; sequence <= 40; ++sequence)
        fb.carcass(lot, sequence);
    fb.destination("UE", "União Européia");
}

QString tst_IntegrityCheck::copyOfFixture(const QString &name)
{
    const QString path = m_dir.filePath(QString(name).replace(' ', '-').remove(',') + ".db");
    QFile::remove(path);
    if (!QFile::copy(m_fixture, path))
        qFatal("cannot copy the fixture to %s", qPrintable(path));
    return path;
}

void tst_IntegrityCheck::emptyList()
{
    const QString list = m_dir.filePath(QStringLiteral("cache/list of ") + QTest::currentDataTag());
    overwrite(list, {});
    IntegrityCheck::setMemoryFile(list);
}

QString tst_IntegrityCheck::check(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open");
    }
    QString result;
    try {
        switch (IntegrityCheck::verify(db)) {
        case Verdict::Unchanged:
            result = QStringLiteral("unchanged");
            break;
        case Verdict::KnownVersion:
            result = QStringLiteral("known");
            break;
        case Verdict::Checked:
            result = QStringLiteral("checked");
            break;
        }
    } catch (const db::Error &error) {
        result = QStringLiteral("refused: ") + error.message();
    }
    sqlite3_close(db);
    return result;
}

QString tst_IntegrityCheck::connectFailure(const QString &path)
{
    try {
        db::Connection connection;
        connection.setDatabase(plantdb::EmbeddedBackend::Prefix + path);
        connection.setUserName(FixtureBuilder::User);
        connection.open();
    } catch (const db::Error &error) {
        return error.message();
    }
    return {};
}

void tst_IntegrityCheck::ownerWrites(const QString &path, const QString &companyName)
{
    sqlite3 *owner = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &owner), SQLITE_OK);
    const QByteArray sql = "UPDATE ORVEN_FIS__EMPRESA SET RAZAO_SOCIAL = '" + companyName.toUtf8() + "'";
    QCOMPARE(sqlite3_exec(owner, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(owner);
}

void tst_IntegrityCheck::flipBit(const QString &path, qint64 offset, char mask)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    char byte = 0;
    QVERIFY(file.getChar(&byte));
    QVERIFY(file.seek(offset));
    QVERIFY(file.putChar(char(byte ^ mask)));
}

// The last digit of the first slaughter date in the leaf page of the index on the carcasses' slaughter
// date: the index entry of that carcass then names another day.
qint64 tst_IntegrityCheck::slaughterDateIndexKey(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    qint64 page = -1;
    if (sqlite3_prepare_v2(db,
                           "SELECT (M.ROOTPAGE - 1) * P.PAGE_SIZE, P.PAGE_SIZE FROM sqlite_master M, "
                           "pragma_page_size P WHERE M.NAME = 'ORVEN_PEC__REGISTRO_ABATE_DATA'",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        page = sqlite3_column_int64(stmt, 0);
    const qint64 pageSize = sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const QByteArray bytes = contents(path);
    if (page < 0 || bytes.at(page) != 0x0A) // one page, a leaf of an index
        return -1;
    const qsizetype date = bytes.mid(page, pageSize).indexOf("2026-03-02");
    return date < 0 ? -1 : page + date + 9;
}

QString tst_IntegrityCheck::quickCheck(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    QString verdict;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return verdict;
}

// One bit flipped on the disk; the connect refuses the file whatever the library saw of it before and
// whatever SQLite wrote after. The index flip passes SQLite's quick_check: a day read through that
// index would silently lose carcasses.
void tst_IntegrityCheck::damageIsRefused_data()
{
    QTest::addColumn<QString>("place"); // "index", "value", "none"
    QTest::addColumn<QString>(
        "history"); // "first sight", "seen", "seen, then written", "seen, time set back"
    QTest::addColumn<bool>("refused");
    QTest::newRow("date in the slaughter-date index, first sight") << "index"
                                                                   << "first sight" << true;
    QTest::newRow("date in the slaughter-date index, file seen sound") << "index"
                                                                       << "seen" << true;
    QTest::newRow("date in the slaughter-date index, then a write by SQLite") << "index"
                                                                              << "seen, then written" << true;
    QTest::newRow("stored value, file seen sound") << "value"
                                                   << "seen" << true;
    QTest::newRow("stored value, modification time set back") << "value"
                                                              << "seen, time set back" << true;
    QTest::newRow("no damage, a write by SQLite") << "none"
                                                  << "seen, then written" << false;
}

void tst_IntegrityCheck::damageIsRefused()
{
    QFETCH(QString, place);
    QFETCH(QString, history);
    QFETCH(bool, refused);
    emptyList();
    const QString path = copyOfFixture(QStringLiteral("damage ") + QTest::currentDataTag());
    if (history != "first sight") {
        QCOMPARE(check(path), "checked");
        nextFileSystemTick();
    }
    const timespec before = modificationTime(path);
    if (place == "index") {
        const qint64 offset = slaughterDateIndexKey(path);
        QVERIFY(offset > 0);
        flipBit(path, offset, 0x01);
        QCOMPARE(quickCheck(path), "ok");
    } else if (place == "value") {
        const qint64 offset = contents(path).indexOf(QStringLiteral("União Européia").toUtf8());
        QVERIFY(offset > 0);
        flipBit(path, offset + 1, 0x01);
    }
    if (history == "seen, then written")
        ownerWrites(path, "Frigorífico Central");
    if (history == "seen, time set back") {
        const timespec times[2] = {before, before};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    const QString failure = connectFailure(path);
    if (refused)
        QVERIFY2(failure.contains("está corrompido"),
                 qPrintable(failure.isEmpty() ? "read as sound" : failure));
    else
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Between two connects the file stays as it was, or changes: a file the file system shows unchanged is
// not read again, one that moved is hashed, a new version checked. Every row starts from a file seen
// sound, an older copy of it taken, a write by SQLite and a connect after it.
void tst_IntegrityCheck::changesBetweenConnects_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected"); // "unchanged", "known", "checked", "refused"
    QTest::newRow("nothing") << "nothing"
                             << "unchanged";
    QTest::newRow("times set anew, same bytes") << "touch"
                                                << "known";
    QTest::newRow("written by SQLite") << "write"
                                       << "checked";
    QTest::newRow("copied over from a copy of itself") << "same copy"
                                                       << "known";
    QTest::newRow("restored in place from an older copy") << "restore"
                                                          << "known";
    QTest::newRow("restored in place from an older copy, then written once") << "restore, write"
                                                                             << "checked";
    QTest::newRow("another file moved in under its name") << "rename"
                                                          << "checked";
    QTest::newRow("a stored value changed in place by another program") << "value"
                                                                        << "refused";
}

void tst_IntegrityCheck::changesBetweenConnects()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    emptyList();
    const QString path = copyOfFixture(QStringLiteral("change ") + QTest::currentDataTag());
    QCOMPARE(check(path), "checked");
    const QByteArray older = contents(path);
    ownerWrites(path, "Frigorífico Central");
    nextFileSystemTick();
    QCOMPARE(check(path), "checked");
    nextFileSystemTick();

    if (change == "touch") {
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0), 0);
    } else if (change == "write") {
        ownerWrites(path, "Frigorífico Leste");
    } else if (change == "same copy") {
        overwrite(path, contents(path));
    } else if (change.startsWith("restore")) {
        overwrite(path, older);
        if (change.endsWith("write"))
            ownerWrites(path, "Frigorífico Leste");
    } else if (change == "rename") {
        const QString other = copyOfFixture(QStringLiteral("other ") + QTest::currentDataTag());
        ownerWrites(other, "Frigorífico Oeste");
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    } else if (change == "value") {
        flipBit(path, contents(path).indexOf(QStringLiteral("União Européia").toUtf8()) + 1, 0x01);
    }

    const QString got = check(path);
    if (expected == "refused")
        QVERIFY2(got.contains("está corrompido"), qPrintable(got));
    else
        QCOMPARE(got, expected);
}

// The list kept under its name is no regular file: the connect neither blocks on it nor writes
// through it, and checks the file as if there were no list.
void tst_IntegrityCheck::listThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link to another file") << "link";
}

void tst_IntegrityCheck::listThatIsNoRegularFile()
{
    QFETCH(QString, kind);
    const QString list = m_dir.filePath(QStringLiteral("cache/list-") + kind);
    const QString target = m_dir.filePath("copies/linked");
    overwrite(target, "not a list\n");
    if (kind == "pipe")
        QCOMPARE(mkfifo(QFile::encodeName(list).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(list));
    else
        QVERIFY(QFile::link(target, list));
    IntegrityCheck::setMemoryFile(list);
    const QString path = copyOfFixture(QStringLiteral("list ") + kind);
    const auto first = check(path);
    ownerWrites(path, "Frigorífico Central");
    const auto second = check(path);
    IntegrityCheck::setMemoryFile(m_list);

    // known or checked: this process may have seen the fixture's versions already
    QVERIFY2(first == "known" || first == "checked", qPrintable(first));
    QVERIFY2(second == "known" || second == "checked", qPrintable(second));
    const QFileInfo info(list);
    if (kind == "pipe") {
        struct stat st
        {
        };
        QCOMPARE(lstat(QFile::encodeName(list).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    } else if (kind == "folder") {
        QVERIFY(info.isDir());
        QVERIFY(QDir(list).isEmpty());
    } else {
        QVERIFY(info.isSymLink());
    }
    QCOMPARE(contents(target), QByteArray("not a list\n"));
}

// A list grown by another program to megabytes: a connect reads only its end, so a version named at
// its start is forgotten (checked again) and one named at its end is known; the list written back is
// short again.
void tst_IntegrityCheck::longListIsReadFromItsEnd_data()
{
    QTest::addColumn<bool>("atTheEnd");
    QTest::newRow("version named at the start") << false;
    QTest::newRow("version named at the end") << true;
}

void tst_IntegrityCheck::longListIsReadFromItsEnd()
{
    QFETCH(bool, atTheEnd);
    const QString path = copyOfFixture(QStringLiteral("long list ") + QTest::currentDataTag());
    const QByteArray ours =
        "S " + QCryptographicHash::hash(contents(path), QCryptographicHash::Sha256).toHex() + '\n';
    QByteArray others;
    for (int i = 0; others.size() < (1 << 20); ++i)
        others +=
            "S " + QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex() + '\n';
    const QString list = m_dir.filePath(QStringLiteral("cache/long-%1").arg(atTheEnd));
    {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!atTheEnd)
            file.write(ours);
        for (int i = 0; i < 20; ++i)
            file.write(others);
        if (atTheEnd)
            file.write(ours);
    }
    IntegrityCheck::setMemoryFile(list);
    const auto result = check(path);
    IntegrityCheck::setMemoryFile(m_list);

    QCOMPARE(result, atTheEnd ? "known" : "checked");
    QVERIFY2(QFileInfo(list).size() < 64 * 1024, qPrintable(QString::number(QFileInfo(list).size())));
    QVERIFY(contents(list).contains(ours));
}

// Where the list lives by default: in the user's cache folder, and nowhere when the user has none.
void tst_IntegrityCheck::defaultList_data()
{
    QTest::addColumn<QByteArray>("home"); // "<unset>" for no variable at all
    QTest::addColumn<QByteArray>("xdgCacheHome");
    QTest::addColumn<QString>("expected");
    const QString tail = QStringLiteral("/orven-reports/bancos-verificados");
    QTest::newRow("HOME set") << QByteArray("/home/abate") << QByteArray("<unset>")
                              << "/home/abate/.cache" + tail;
    QTest::newRow("XDG_CACHE_HOME set")
        << QByteArray("/home/abate") << QByteArray("/var/cache/abate") << "/var/cache/abate" + tail;
    QTest::newRow("XDG_CACHE_HOME without HOME")
        << QByteArray("<unset>") << QByteArray("/var/cache/abate") << "/var/cache/abate" + tail;
    QTest::newRow("HOME unset") << QByteArray("<unset>") << QByteArray("<unset>") << QString();
    QTest::newRow("HOME empty") << QByteArray("") << QByteArray("<unset>") << QString();
    QTest::newRow("HOME relative") << QByteArray("abate") << QByteArray("<unset>") << QString();
    QTest::newRow("HOME unset, XDG_CACHE_HOME relative")
        << QByteArray("<unset>") << QByteArray("cache") << QString();
}

void tst_IntegrityCheck::defaultList()
{
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, xdgCacheHome);
    QFETCH(QString, expected);
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedXdg = qgetenv("XDG_CACHE_HOME");
    const bool hadHome = qEnvironmentVariableIsSet("HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    const auto set = [](const char *name, const QByteArray &value) {
        if (value == "<unset>")
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("HOME", home);
    set("XDG_CACHE_HOME", xdgCacheHome);
    const QString got = IntegrityCheck::defaultMemoryFile();
    set("HOME", hadHome ? savedHome : QByteArray("<unset>"));
    set("XDG_CACHE_HOME", hadXdg ? savedXdg : QByteArray("<unset>"));
    QCOMPARE(got, expected);
}

QTEST_MAIN(tst_IntegrityCheck)
#include "tst_integritycheck.moc"
