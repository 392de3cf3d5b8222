/*
 * Masks the word or quoted text after IDENTIFIED BY, in any letter case.
 */
#include "secrets.h"

#include <QRegularExpression>

namespace db {

QString withoutSecrets(const QString &text, const QString &mask)
{
    static const QRegularExpression secret(QStringLiteral("(IDENTIFIED\\s+BY\\s+)(\"[^\"]*\"?|\\S+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    // Backslashes in the mask are doubled, or "\1" in it would insert captured text.
    out.replace(secret,
                QStringLiteral("\\1") + QString(mask).replace(QLatin1Char('\\'), QLatin1String("\\\\")));
    return out;
}

} // namespace db
