/*
 * Reads the password from the environment at each call and returns it only after the form check;
 * either failure throws.
 */
#include "rolepasswordsetting.h"

#include "db/error.h"

#include <QtGlobal>

namespace library {

QString RolePasswordSetting::value()
{
    const QString password = qEnvironmentVariable(EnvironmentVariable);
    // An unset variable and an empty one both end here.
    if (password.isEmpty()) {
        throw db::Error(QStringLiteral("A senha do papel ORVEN_USER não está configurada: defina a variável "
                                       "de ambiente %1.")
                            .arg(QLatin1String(EnvironmentVariable)));
    }
    if (!isWellFormed(password)) {
        throw db::Error(
            QStringLiteral("A senha do papel ORVEN_USER configurada em %1 é inválida: deve ter 29 "
                           "caracteres, letras maiúsculas e dígitos, começando por uma letra.")
                .arg(QLatin1String(EnvironmentVariable)));
    }
    return password;
}

bool RolePasswordSetting::isWellFormed(const QString &password)
{
    if (password.size() != 29)
        return false;
    for (qsizetype i = 0; i < password.size(); ++i) {
        const char16_t c = password.at(i).unicode();
        const bool letter = c >= u'A' && c <= u'Z';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit fails only in first place: "A1..." gets past this test, "1A..." does not. The
        // ranges are plain ASCII, so accented and lower-case letters fail too.
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}

} // namespace library
