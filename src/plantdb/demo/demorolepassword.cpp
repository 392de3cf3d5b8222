/*
 * Makes and checks the password of the demo database's role and puts it on disk in a private file.
 * generate() and isWellFormed() work to one form, so what the first makes the second accepts.
 * writeTemporaryEnvFile() writes the complete file under a name from temporaryTag(), which the
 * caller then renames into place; isLeftoverOf() recognises such names when a run ended before
 * that step.
 */
#include "demorolepassword.h"

#include "db/error.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace plantdb {

static constexpr int PasswordLength = 29;

bool DemoRolePassword::isWellFormed(const QString &password)
{
    if (password.size() != PasswordLength)
        return false;
    for (qsizetype i = 0; i < password.size(); ++i) {
        const QChar c = password.at(i);
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString DemoRolePassword::generate()
{
    static const QLatin1StringView letters("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QLatin1StringView alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    auto *random = QRandomGenerator::system();
    QString password;
    password.reserve(PasswordLength);
    password.append(QLatin1Char(letters.at(random->bounded(int(letters.size())))));
    while (password.size() < PasswordLength)
        password.append(QLatin1Char(alphabet.at(random->bounded(int(alphabet.size())))));
    return password;
}

QString DemoRolePassword::envFilePath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".env");
}

QString DemoRolePassword::temporaryTag()
{
    // Setting bit 28 keeps the number at or above 0x10000000, so its hexadecimal form has eight
    // digits: a draw of 0x2a becomes 1000002a. isLeftoverOf() counts on that width.
    return QString::number(QRandomGenerator::system()->generate() | 0x10000000u, 16).right(8);
}

bool DemoRolePassword::isLeftoverOf(const QString &target, const QString &fileName)
{
    // The whole tail must match: for the target x.env, x.env.1000002a.tmp is a leftover and
    // x.env.bak is not. The optional endings are the side files SQLite keeps beside a database.
    static const QRegularExpression tail(QStringLiteral("^\\.[0-9a-f]{8}\\.tmp(-journal|-wal|-shm)?$"));
    return fileName.startsWith(target) && tail.match(QStringView(fileName).mid(target.size())).hasMatch();
}

QString DemoRolePassword::writeTemporaryEnvFile(const QString &path, const QString &password)
{
    const QString temporary = path + QLatin1Char('.') + temporaryTag() + QStringLiteral(".tmp");
    const QByteArray line = QByteArray(SettingName) + '=' + password.toLatin1() + '\n';
    auto failed = [&](const QString &reason) {
        return db::Error(
            QStringLiteral("Não foi possível gravar o arquivo da senha do papel %1: %2").arg(path, reason));
    };
#ifdef Q_OS_WIN
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        throw failed(file.errorString());
    if (file.write(line) != line.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(temporary);
        throw failed(reason);
    }
#else
    // O_EXCL and O_NOFOLLOW: a name planted in the folder (a link to another file) is never written
    // through; the secret is owner-only from the first byte.
    const QByteArray native = QFile::encodeName(temporary);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw failed(QString::fromLocal8Bit(std::strerror(errno)));
    qsizetype done = 0;
    int error = 0;
    while (done < line.size()) {
        // write() may take only part of the line, so each turn goes on after the bytes already
        // done; a call interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so it counts as a full disk and ends the loop.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed even after a failure, but the first error is the one reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(native.constData());
        throw failed(error == ENOSPC ? QStringLiteral("disco cheio; libere espaço no disco")
                                     : QString::fromLocal8Bit(std::strerror(error)));
    }
#endif
    return temporary;
}

} // namespace plantdb
