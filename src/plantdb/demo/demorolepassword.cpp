#include "demorolepassword.h"

#include "db/error.h"

#include <QFile>
#include <QRandomGenerator>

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

void DemoRolePassword::writeEnvFile(const QString &path, const QString &password)
{
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QFile file(path);
    // Open with owner-only permissions so the secret is never readable by others, not even briefly;
    // an existing file keeps its old permissions on open, hence the explicit set before writing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !file.setPermissions(ownerOnly))
        throw db::Error(
            QStringLiteral("Cannot write the role password file %1: %2").arg(path, file.errorString()));
    const QByteArray line = QByteArray(SettingName) + '=' + password.toLatin1() + '\n';
    if (file.write(line) != line.size() || !file.flush())
        throw db::Error(
            QStringLiteral("Cannot write the role password file %1: %2").arg(path, file.errorString()));
}

} // namespace plantdb
