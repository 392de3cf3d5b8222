/*
 * Keeps one process-wide trace state behind a mutex and, while a folder is set, saves what each
 * database statement looks like on its way to Oracle. record() masks the secrets first, then
 * builds a named and a positional text, hashes the named one and uses that hash as the base name
 * of three files. A set of hash and origin pairs remembers what this process has already saved, so
 * a repeated statement costs no file access. The folder comes from setFolder() or, failing that,
 * from the environment on first use.
 */
#include "statementtrace.h"

#include "logging.h"
#include "oraclebackend.h"
#include "parameterscanner.h"
#include "secrets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>

namespace db {

namespace {

struct TraceState
{
    QMutex mutex;
    bool initialised = false;
    QString folder;
    bool failureReported = false;
    // The origin is part of the key so that one text sent from two places gets a callers line for
    // each.
    QSet<QByteArray> written; // sha1 + '\n' + origin
};

TraceState &state()
{
    static TraceState s;
    return s;
}

// The caller holds the mutex. The environment is read at most once, so later changes to the
// variable have no effect.
void ensureInitialised(TraceState &s)
{
    if (s.initialised)
        return;
    s.initialised = true;
    s.folder = qEnvironmentVariable(StatementTrace::EnvironmentVariable);
}

// Another process of the same test run may write the same statement at the same moment: a file is
// created only when absent, and its content is the same either way.
bool writeOnce(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.exists())
        return true;
    // NewOnly makes the open fail if another process created the file after the check above;
    // finding it there then counts as success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.exists();
    // Flushing brings a late write error, such as a full disk, into the result.
    return file.write(content) == content.size() && file.flush();
}

bool append(const QString &path, const QByteArray &line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(line) == line.size();
}

} // namespace

bool StatementTrace::isEnabled()
{
    // folder() takes the mutex, which is not recursive, so this must not be called with it held.
    return !folder().isEmpty();
}

QString StatementTrace::folder()
{
    TraceState &s = state();
    QMutexLocker lock(&s.mutex);
    ensureInitialised(s);
    return s.folder;
}

void StatementTrace::setFolder(const QString &folder)
{
    TraceState &s = state();
    QMutexLocker lock(&s.mutex);
    // Stops a later first use from replacing this folder, even an empty one, with the
    // environment's.
    s.initialised = true;
    s.folder = folder;
    s.failureReported = false;
    // The new folder may hold none of the files yet, so every statement has to be written again.
    s.written.clear();
}

QString StatementTrace::originTag(const char *fileName, unsigned line)
{
    // The added slash lets a relative "src/db/query.cpp" match "/src/" too.
    const QString path = QLatin1Char('/') + QDir::fromNativeSeparators(QString::fromUtf8(fileName));
    qsizetype from = -1;
    for (const char *folder : {"/src/", "/apps/", "/tests/", "/bench/", "/fuzz/"})
        from = std::max(from, path.lastIndexOf(QLatin1String(folder)));
    const QString relative = from < 0 ? path.section(QLatin1Char('/'), -1) : path.mid(from + 1);
    return relative + QLatin1Char(':') + QString::number(line);
}

void StatementTrace::record(const QString &statement, const QHash<QString, QVariant> &bindings,
                            const QString &origin)
{
    TraceState &s = state();
    QMutexLocker lock(&s.mutex);
    ensureInitialised(s);
    if (s.folder.isEmpty())
        return;

    // The statement as OracleBackend would hand it to the driver.
    const OracleBackend oracle;
    const auto oraclePlaceholder = [&](const QString &name) {
        const auto it = bindings.constFind(name.toUpper());
        return it == bindings.constEnd() ? QStringLiteral("?") : oracle.placeholder(*it);
    };
    const QString text = withoutSecrets(statement, QStringLiteral("\"***\""));
    // The '?' inside the Oracle placeholder becomes the parameter's name, so a TO_DATE wrapper
    // stays around it.
    const QString named = ParameterScanner::replacePlaceholders(text, [&](const QString &name) {
        return oraclePlaceholder(name).replace(QLatin1Char('?'), QLatin1Char(':') + name);
    });
    const QByteArray content = named.toUtf8();
    const QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex();
    const QByteArray key = hash + '\n' + origin.toUtf8();
    if (s.written.contains(key))
        return;

    const QDir dir(s.folder);
    const QString base = dir.filePath(QString::fromLatin1(hash));
    // The chain stops at the first failure, so a caller is listed only once both texts exist. A
    // failed statement is not remembered and is tried again next time.
    const bool ok = QDir().mkpath(s.folder) && writeOnce(base + QLatin1String(".sql"), content) &&
                    writeOnce(base + QLatin1String(".wire"),
                              ParameterScanner::toPositional(text, nullptr, oraclePlaceholder).toUtf8()) &&
                    append(base + QLatin1String(".callers"), origin.toUtf8() + '\n');
    if (ok) {
        s.written.insert(key);
    } else if (!s.failureReported) {
        s.failureReported = true;
        qCWarning(lcDb) << "cannot write the statement trace into" << s.folder;
    }
}

} // namespace db
