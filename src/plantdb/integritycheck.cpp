#include "integritycheck.h"

#include "plantdblogging.h"
#include "sqlitehandle.h"

#include <QCryptographicHash>
#include <QDateTime>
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

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace plantdb {

namespace {

// The versions kept in the list: enough for the databases of one machine, small to read at a connect.
constexpr qsizetype MemoryLines = 200;

struct LastSound
{
    quint32 changeCounter = 0;
    QByteArray digest;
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

QString defaultMemoryFile()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/orven-reports/bancos-verificados");
}

QString memoryPath(Memory &m)
{
    return m.file ? *m.file : defaultMemoryFile();
}

// One file on this machine for as long as it exists, whatever its name: device, inode and the time it
// was made. Empty where the system tells no birth time (an inode alone is soon given to another file);
// there only the versions' digests count.
QString identityOf(const QString &fileName)
{
#if defined(Q_OS_LINUX) && defined(STATX_BTIME)
    struct statx st;
    if (statx(AT_FDCWD, QFile::encodeName(fileName).constData(), 0, STATX_INO | STATX_BTIME, &st) != 0 ||
        !(st.stx_mask & STATX_BTIME))
        return {};
    return QStringLiteral("%1.%2:%3:%4.%5")
        .arg(st.stx_dev_major)
        .arg(st.stx_dev_minor)
        .arg(quint64(st.stx_ino))
        .arg(qint64(st.stx_btime.tv_sec))
        .arg(st.stx_btime.tv_nsec);
#else
    Q_UNUSED(fileName);
    return {};
#endif
}

// Lines "S <digest>" (a sound version) and "F <identity> <change counter> <digest>" (a file's last
// sound version), hex digests.
// Read again at every connect: another program may have checked a version meanwhile.
void load(Memory &m)
{
    const QString path = memoryPath(m);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m.soundDigests.clear();
    m.lastSoundOfFile.clear();
    m.order.clear();
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2 && parts.at(0) == QLatin1String("S")) {
            m.soundDigests.insert(QByteArray::fromHex(parts.at(1).toLatin1()));
        } else if (parts.size() == 4 && parts.at(0) == QLatin1String("F")) {
            bool ok = false;
            const quint32 counter = parts.at(2).toUInt(&ok);
            if (!ok)
                continue;
            m.lastSoundOfFile.insert(parts.at(1), {counter, QByteArray::fromHex(parts.at(3).toLatin1())});
        } else {
            continue;
        }
        m.order.append(line);
    }
}

void remember(Memory &m, const QByteArray &digest, const QString &identity, quint32 changeCounter)
{
    QStringList lines{QStringLiteral("S ") + QString::fromLatin1(digest.toHex())};
    m.soundDigests.insert(digest);
    if (!identity.isEmpty()) {
        m.lastSoundOfFile.insert(identity, {changeCounter, digest});
        lines.append(QStringLiteral("F %1 %2 %3")
                         .arg(identity)
                         .arg(changeCounter)
                         .arg(QString::fromLatin1(digest.toHex())));
    }
    m.order.append(lines);
    if (m.order.size() > MemoryLines)
        m.order.remove(0, m.order.size() - MemoryLines);
    const QString path = memoryPath(m);
    if (path.isEmpty())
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

struct Version
{
    QByteArray digest;
    quint32 changeCounter = 0;
    bool wal = false;
};

// Reads the whole file through SQLite's own handle: a second handle on the file, once closed, would
// drop the locks SQLite holds on it.
Version versionOf(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        throw openFailure(db, SQLITE_CANTOPEN);
    sqlite3_int64 size = 0;
    if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK)
        throw openFailure(db, rc);
    constexpr sqlite3_int64 Chunk = 1 << 20;
    QByteArray buffer(int(Chunk), Qt::Uninitialized);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Version version;
    for (sqlite3_int64 offset = 0; offset < size; offset += Chunk) {
        const int n = int(std::min(Chunk, size - offset));
        if (const int rc = file->pMethods->xRead(file, buffer.data(), n, offset); rc != SQLITE_OK)
            throw openFailure(db, rc);
        if (offset == 0 && n >= 100) {
            const auto *header = reinterpret_cast<const uchar *>(buffer.constData());
            version.changeCounter = quint32(header[24]) << 24 | quint32(header[25]) << 16 |
                                    quint32(header[26]) << 8 | quint32(header[27]);
            version.wal = header[18] == 2;
        }
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    version.digest = hash.result();
    return version;
}

// SQLite's own verdict: empty when sound, else what it found first.
QString quickCheck(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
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

void IntegrityCheck::verify(sqlite3 *db)
{
    const QString fileName = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    const ReadTransaction lock(db);
    const Version version = versionOf(db);
    const QString identity = version.wal ? QString() : identityOf(fileName);

    Memory &m = memory();
    const QMutexLocker locker(&m.mutex);
    load(m);
    const auto last = m.lastSoundOfFile.constFind(identity);
    if (m.soundDigests.contains(version.digest)) {
        // a sound version, maybe first seen under another file (a copy): this file's last one now
        if (!identity.isEmpty() && (last == m.lastSoundOfFile.constEnd() || last->digest != version.digest))
            remember(m, version.digest, identity, version.changeCounter);
        return;
    }
    if (!identity.isEmpty() && last != m.lastSoundOfFile.constEnd() &&
        last->changeCounter == version.changeCounter)
        throw damaged(db, QStringLiteral("o arquivo mudou sem que o SQLite o gravasse"));
    const QString verdict = quickCheck(db);
    if (!verdict.isEmpty())
        throw damaged(db, verdict.left(200));
    remember(m, version.digest, identity, version.changeCounter);
    qCDebug(lcPlantDb) << "checked" << fileName << "sound";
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

} // namespace plantdb
