// The integrity check of the embedded database at a connect, on demo databases of about 5 MB and
// 18 MB: SQLite's quick_check and integrity_check and the whole file's SHA-256 on their own, then the
// check as a connect runs it on a file seen for the first time, seen again unchanged and touched (same
// bytes, new times), and a whole library connect of an unchanged file. Last, a list of sound versions
// grown to 200 MB by another program. CPU seconds, least of three runs; prints figures, never fails.
#include "../common/processmeter.h"

#include "db/connection.h"
#include "db/error.h"
#include "db/query.h"
#include "plantdb/demo/demogenerator.h"
#include "plantdb/embeddedbackend.h"
#include "plantdb/integritycheck.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using plantdb::IntegrityCheck;

const QString Password = QStringLiteral("BENCHROLEPASSWORD000000000001");

double leastCpuSeconds(const std::function<void()> &run, int times = 3)
{
    double least = 1e9;
    for (int i = 0; i < times; ++i) {
        bench::Stopwatch watch;
        watch.start();
        run();
        least = std::min(least, watch.lapSeconds().cpu);
    }
    return least;
}

void generate(const QString &path, int days, int heads)
{
    plantdb::DemoGenerator::Options options;
    options.days = days;
    options.headsPerDay = heads;
    options.seed = 42;
    options.lastDay = QDate(2026, 6, 1);
    options.rolePassword = Password;
    plantdb::DemoGenerator(options).generate(path);
}

sqlite3 *openHandle(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    return db;
}

void pragma(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
}

// New times, same bytes: the check reads and hashes the file again.
void touch(const QString &path)
{
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
}

void measureDatabase(QTextStream &out, const QString &dir, const char *name, int days, int heads)
{
    const QString path = QStringLiteral("%1/%2.db").arg(dir, QLatin1String(name));
    generate(path, days, heads);
    IntegrityCheck::setMemoryFile(QStringLiteral("%1/%2.sound").arg(dir, QLatin1String(name)));
    sqlite3 *db = openHandle(path);

    const double hash = leastCpuSeconds([&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QCryptographicHash sha(QCryptographicHash::Sha256);
        sha.addData(&file);
    });
    const double quick = leastCpuSeconds([&] { pragma(db, "PRAGMA quick_check"); });
    const double integrity = leastCpuSeconds([&] { pragma(db, "PRAGMA integrity_check"); });
    // A version seen for the first time: every run on an empty list of its own.
    int firstRun = 0;
    const double first = leastCpuSeconds([&] {
        const QString list = QStringLiteral("%1/%2.sound%3").arg(dir, QLatin1String(name)).arg(++firstRun);
        QFile(list).open(QIODevice::WriteOnly);
        IntegrityCheck::setMemoryFile(list);
        IntegrityCheck::verify(db);
    });
    const double unchanged = leastCpuSeconds([&] { IntegrityCheck::verify(db); });
    const double touched = leastCpuSeconds([&] {
        touch(path);
        IntegrityCheck::verify(db);
    });
    sqlite3_close(db);

    const double connect = leastCpuSeconds([&] {
        db::Connection connection;
        connection.setDatabase(plantdb::EmbeddedBackend::Prefix + path);
        connection.setUserName(QStringLiteral("ORVEN"));
        connection.open();
        connection.close();
    });
    out << name << ": " << QString::number(QFileInfo(path).size() / 1e6, 'f', 1) << " MB (" << days
        << " days of " << heads << " head)\n"
        << "  sha256 of the file " << hash << " s, quick_check " << quick << " s, integrity_check "
        << integrity << " s\n"
        << "  check at a connect: first sight " << first << " s, unchanged " << unchanged << " s, touched "
        << touched << " s\n"
        << "  library connect of the unchanged file " << connect << " s\n";
    out.flush();
}

// Another program appended to the list until it held 200 MB: a connect reads only its end.
void measureLongList(QTextStream &out, const QString &dir)
{
    const QString path = dir + QStringLiteral("/small.db");
    generate(path, 1, 50);
    const QString list = dir + QStringLiteral("/long.sound");
    {
        QFile file(list);
        file.open(QIODevice::WriteOnly);
        QByteArray chunk;
        for (int i = 0; chunk.size() < (1 << 20); ++i)
            chunk += "S " +
                     QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex() +
                     '\n';
        for (int written = 0; written < 200; ++written)
            file.write(chunk);
    }
    IntegrityCheck::setMemoryFile(list);
    const qint64 listBytes = QFileInfo(list).size();
    sqlite3 *db = openHandle(path);
    const qint64 peakBefore = bench::statusKb("VmHWM");
    const double seconds = leastCpuSeconds([&] {
        touch(path);
        IntegrityCheck::verify(db);
    });
    sqlite3_close(db);
    out << "list of sound versions of " << listBytes / (1024 * 1024) << " MB: check " << seconds
        << " s, peak memory grew " << (bench::statusKb("VmHWM") - peakBefore) << " kB, list now "
        << QFileInfo(list).size() / 1024 << " kB\n";
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    plantdb::registerEmbeddedBackend();
    QTemporaryDir dir;
    QTextStream out(stdout);
    try {
        measureLongList(out, dir.path());
        measureDatabase(out, dir.path(), "5MB", 5, 850);
        measureDatabase(out, dir.path(), "18MB", 8, 2000);
    } catch (const db::Error &e) {
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
    return 0;
}
