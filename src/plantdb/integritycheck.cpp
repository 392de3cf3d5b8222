#include "integritycheck.h"

#include "plantdblogging.h"
#include "sqlitehandle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <optional>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plantdb {

namespace {

// The lines kept in the list: enough for the databases of one machine. Only the list's last
// MemoryBytes are ever read, so a list grown by hand or by another program costs no more than that.
constexpr qsizetype MemoryLines = 200;
constexpr qint64 MemoryBytes = 64 * 1024;
constexpr qsizetype LongestLine = 512;

// What the file system tells of a database file. identity names one file on this machine for as long
// as it exists, whatever its name: device, inode and, where the system tells it, the time it was made
// (an inode alone is soon given to another file). The rest moves with every write through the file
// system: the status-change time even where a program sets the modification time back.
struct Stamp
{
    QString identity; // empty: the file system told nothing, every connect reads the file
    bool born = false;
    bool settled = false; // no write can come within the same tick of the file system's clock
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    QString folder; // the folder's inode and times: SQLite makes and removes its journal there

    bool sameFileState(const Stamp &other) const
    {
        return identity == other.identity && size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs;
    }
};

struct LastSound
{
    quint32 changeCounter = 0;
    QByteArray digest;
    Stamp stamp;
};

struct Memory
{
    QMutex mutex;
    std::optional<QString> file; // unset: the default
    QSet<QByteArray> soundDigests;
    QHash<QString, LastSound> lastSoundOfFile; // by file identity
    QStringList order;                         // lines as written, oldest first
};

Memory &memory()
{
    static Memory m;
    return m;
}

QString memoryPath(Memory &m)
{
    return m.file ? *m.file : IntegrityCheck::defaultMemoryFile();
}

#if defined(Q_OS_LINUX) && defined(STATX_BTIME)
// What the file system tells of path, the birth time where it keeps one.
bool statOf(const QByteArray &path, struct statx &st, unsigned mask)
{
    return statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, mask | STATX_BTIME, &st) == 0 &&
           (st.stx_mask & mask) == mask;
}

qint64 nanoseconds(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A file's times come from a coarse clock (a few milliseconds; a second or two on some file systems):
// a write in the same tick as the stamp leaves the times as they were. A time is settled once that
// clock has passed it; till then the file is read at every connect.
bool isSettled(qint64 timeNs)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    constexpr qint64 Second = 1000000000;
    return timeNs % Second ? timeNs < nowNs : timeNs + 2 * Second <= nowNs;
}
#endif

Stamp stampOf(const QString &fileName)
{
    Stamp stamp;
#if defined(Q_OS_LINUX) && defined(STATX_BTIME)
    struct statx st;
    const unsigned basic = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;
    if (!statOf(QFile::encodeName(fileName), st, basic) || !S_ISREG(st.stx_mode))
        return stamp;
    stamp.born = st.stx_mask & STATX_BTIME;
    stamp.identity = QStringLiteral("%1.%2:%3:%4")
                         .arg(st.stx_dev_major)
                         .arg(st.stx_dev_minor)
                         .arg(quint64(st.stx_ino))
                         .arg(stamp.born ? QString::number(nanoseconds(st.stx_btime)) : QStringLiteral("-"));
    stamp.size = qint64(st.stx_size);
    stamp.modifiedNs = nanoseconds(st.stx_mtime);
    stamp.changedNs = nanoseconds(st.stx_ctime);
    stamp.settled = isSettled(stamp.changedNs);
    struct statx folder;
    if (statOf(QFile::encodeName(QFileInfo(fileName).absolutePath()), folder, basic))
        stamp.folder = QStringLiteral("%1:%2:%3")
                           .arg(quint64(folder.stx_ino))
                           .arg(nanoseconds(folder.stx_mtime))
                           .arg(nanoseconds(folder.stx_ctime));
#else
    Q_UNUSED(fileName);
#endif
    return stamp;
}

// The list is the user's own file; anything else found under its name (a pipe that would block the
// connect, a folder, a link to who knows what) is left alone, and the versions stay in this process.
std::optional<QByteArray> readTail(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        qCWarning(lcPlantDb) << "the list of sound databases" << path << "is no regular file: not read";
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
#else
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
#endif
    const qint64 size = file.size();
    const qint64 start = std::max<qint64>(0, size - MemoryBytes);
    if (!file.seek(start))
        return std::nullopt;
    QByteArray tail = file.read(MemoryBytes);
    if (start > 0) // the first line was cut
        tail.remove(0, tail.indexOf('\n') + 1);
    return tail;
}

bool mayReplace(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
#else
    const QFileInfo info(path);
    return !info.isSymLink() && (!info.exists() || info.isFile());
#endif
}

// Lines "S <digest>" (a sound version) and "F <identity> <change counter> <digest> <size> <modified>
// <changed> <folder>" (a file's last sound version), hex digests, times in nanoseconds.
std::optional<LastSound> parseFileLine(const QList<QByteArray> &parts)
{
    if (parts.size() != 8)
        return std::nullopt;
    bool ok[4] = {};
    LastSound last;
    last.changeCounter = parts.at(2).toUInt(&ok[0]);
    last.digest = QByteArray::fromHex(parts.at(3));
    last.stamp.identity = QString::fromLatin1(parts.at(1));
    last.stamp.born = !parts.at(1).endsWith(":-");
    last.stamp.size = parts.at(4).toLongLong(&ok[1]);
    last.stamp.modifiedNs = parts.at(5).toLongLong(&ok[2]);
    last.stamp.changedNs = parts.at(6).toLongLong(&ok[3]);
    last.stamp.folder = QString::fromLatin1(parts.at(7));
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || last.digest.size() != 32)
        return std::nullopt;
    return last;
}

QString fileLine(const LastSound &last)
{
    return QStringLiteral("F %1 %2 %3 %4 %5 %6 %7")
        .arg(last.stamp.identity)
        .arg(last.changeCounter)
        .arg(QString::fromLatin1(last.digest.toHex()))
        .arg(last.stamp.size)
        .arg(last.stamp.modifiedNs)
        .arg(last.stamp.changedNs)
        .arg(last.stamp.folder.isEmpty() ? QStringLiteral("-") : last.stamp.folder);
}

// Read again at every connect: another program may have checked a version meanwhile.
void load(Memory &m)
{
    const QString path = memoryPath(m);
    if (path.isEmpty())
        return;
    const std::optional<QByteArray> tail = readTail(path);
    if (!tail)
        return;
    m.soundDigests.clear();
    m.lastSoundOfFile.clear();
    m.order.clear();
    const QList<QByteArray> lines = tail->split('\n');
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - MemoryLines); i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty() || line.size() > LongestLine)
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts.at(0) == "S") {
            const QByteArray digest = QByteArray::fromHex(parts.at(1));
            if (digest.size() != 32)
                continue;
            m.soundDigests.insert(digest);
        } else if (parts.at(0) == "F") {
            const std::optional<LastSound> last = parseFileLine(parts);
            if (!last)
                continue;
            m.lastSoundOfFile.insert(last->stamp.identity, *last);
        } else {
            continue;
        }
        m.order.append(QString::fromLatin1(line));
    }
}

void remember(Memory &m, const QByteArray &digest, const std::optional<LastSound> &last)
{
    const QString soundLine = QStringLiteral("S ") + QString::fromLatin1(digest.toHex());
    m.order.removeAll(soundLine);
    m.order.append(soundLine);
    m.soundDigests.insert(digest);
    if (last) {
        const QString prefix = QStringLiteral("F %1 ").arg(last->stamp.identity);
        m.order.removeIf([&prefix](const QString &line) { return line.startsWith(prefix); });
        m.order.append(fileLine(*last));
        m.lastSoundOfFile.insert(last->stamp.identity, *last);
    }
    if (m.order.size() > MemoryLines)
        m.order.remove(0, m.order.size() - MemoryLines);
    const QString path = memoryPath(m);
    if (path.isEmpty() || !mayReplace(path))
        return;
    // A list that cannot be written only costs the next connect another check.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write(m.order.join(QLatin1Char('\n')).toLatin1() + '\n');
    if (!file.commit())
        qCWarning(lcPlantDb) << "could not keep the list of sound databases in" << path;
}

// Holds SQLite's read lock while it lives: no writer changes the file meanwhile.
class ReadTransaction
{
public:
    explicit ReadTransaction(sqlite3 *db) : m_db(db)
    {
        execScript(db, QStringLiteral("BEGIN"));
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master", -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        const int code = rc == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
        sqlite3_finalize(stmt);
        if (code != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw openFailure(db, code);
        }
    }
    ~ReadTransaction() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    sqlite3 *m_db;
};

// The file SQLite holds open: a second handle on the file, once closed, would drop the locks SQLite
// holds on it.
sqlite3_file *mainFile(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        throw openFailure(db, SQLITE_CANTOPEN);
    return file;
}

struct Header
{
    quint32 changeCounter = 0;
    bool wal = false;
    sqlite3_int64 size = 0;
};

Header headerOf(sqlite3 *db)
{
    sqlite3_file *file = mainFile(db);
    Header header;
    if (const int rc = file->pMethods->xFileSize(file, &header.size); rc != SQLITE_OK)
        throw openFailure(db, rc);
    uchar bytes[100] = {};
    if (header.size < qint64(sizeof bytes))
        return header;
    if (const int rc = file->pMethods->xRead(file, bytes, sizeof bytes, 0); rc != SQLITE_OK)
        throw openFailure(db, rc);
    header.changeCounter =
        quint32(bytes[24]) << 24 | quint32(bytes[25]) << 16 | quint32(bytes[26]) << 8 | quint32(bytes[27]);
    header.wal = bytes[18] == 2;
    return header;
}

QByteArray digestOf(sqlite3 *db, sqlite3_int64 size)
{
    sqlite3_file *file = mainFile(db);
    constexpr sqlite3_int64 Chunk = 1 << 20;
    QByteArray buffer(int(Chunk), Qt::Uninitialized);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (sqlite3_int64 offset = 0; offset < size; offset += Chunk) {
        const int n = int(std::min(Chunk, size - offset));
        if (const int rc = file->pMethods->xRead(file, buffer.data(), n, offset); rc != SQLITE_OK)
            throw openFailure(db, rc);
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    return hash.result();
}

// The stamp of the file SQLite reads, or an empty one: the name may meanwhile name another file, and
// in WAL mode the commits go to another file than the one stamped.
Stamp stampOfOpenFile(sqlite3 *db, const QString &fileName, const Header &header)
{
    if (header.wal)
        return {};
    Stamp stamp = stampOf(fileName);
    int moved = 1;
    if (stamp.size != header.size ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return {};
    return stamp;
}

// SQLite's own verdict: empty when sound, else what it found first. integrity_check and not
// quick_check: only the former compares every index with its table, and a flipped bit in an index
// silently drops rows from what a report reads through it.
QString integrityCheck(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &stmt, nullptr);
    QString verdict;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            if (text && qstrcmp(text, "ok") != 0 && verdict.isEmpty())
                verdict = QString::fromUtf8(text);
        }
    }
    const int code = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt);
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
        return QString::fromUtf8(sqlite3_errstr(code));
    if (code != SQLITE_OK)
        throw openFailure(db, code);
    return verdict;
}

db::Error damaged(sqlite3 *db, const QString &detail)
{
    return db::Error(openFailure(db, SQLITE_CORRUPT).message() + QStringLiteral(" (") + detail +
                     QLatin1Char(')'));
}

} // namespace

IntegrityCheck::Verdict IntegrityCheck::verify(sqlite3 *db)
{
    const QString fileName = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    const ReadTransaction lock(db);
    const Header header = headerOf(db);
    const Stamp stamp = stampOfOpenFile(db, fileName, header);

    Memory &m = memory();
    const QMutexLocker locker(&m.mutex);
    load(m);
    const auto last =
        stamp.identity.isEmpty() ? m.lastSoundOfFile.constEnd() : m.lastSoundOfFile.constFind(stamp.identity);
    const bool seen = last != m.lastSoundOfFile.constEnd();
    if (seen && last->stamp.sameFileState(stamp) && last->changeCounter == header.changeCounter)
        return Verdict::Unchanged;

    const QByteArray digest = digestOf(db, header.size);
    std::optional<LastSound> now;
    if (!stamp.identity.isEmpty()) {
        now = LastSound{header.changeCounter, digest, stamp};
        if (!stamp.settled)
            now->stamp.changedNs = -1; // never the same state: the next connect reads the file again
    }
    if (m.soundDigests.contains(digest)) {
        // a sound version, maybe first seen under another name (a copy): this file's last one now
        remember(m, digest, now);
        return Verdict::KnownVersion;
    }
    // Every commit raises the counter and, in SQLite's usual journal mode, makes and removes a journal
    // beside the file, which changes the folder. A file restored in place from an older copy and then
    // written may come back to the counter it had: then its folder changed.
    if (seen && stamp.born && last->changeCounter == header.changeCounter && !stamp.folder.isEmpty() &&
        last->stamp.folder == stamp.folder)
        throw damaged(db, QStringLiteral("o arquivo mudou sem que o SQLite o gravasse"));
    const QString verdict = integrityCheck(db);
    if (!verdict.isEmpty())
        throw damaged(db, verdict.left(200));
    remember(m, digest, now);
    qCDebug(lcPlantDb) << "checked" << fileName << "sound";
    return Verdict::Checked;
}

void IntegrityCheck::setMemoryFile(const QString &path)
{
    const QMutexLocker locker(&memory().mutex);
    memory().file = path;
}

QString IntegrityCheck::memoryFile()
{
    const QMutexLocker locker(&memory().mutex);
    return memoryPath(memory());
}

QString IntegrityCheck::defaultMemoryFile()
{
#ifndef Q_OS_WIN
    // Qt makes "/.cache" of an unset HOME, a folder of the whole machine, and a folder under the
    // working one of a relative HOME.
    if (!qEnvironmentVariable("XDG_CACHE_HOME").startsWith(QLatin1Char('/')) &&
        !qEnvironmentVariable("HOME").startsWith(QLatin1Char('/')))
        return {};
#endif
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/orven-reports/bancos-verificados");
}

} // namespace plantdb
