/*
 * Loads a statement from the application's resources at each call, without caching, decodes it as
 * UTF-8 and strips the line feeds at its end.
 */
#include "storedsql.h"

#include "db/error.h"

#include <QFile>

QString StoredSql::text(const QString &report, const QString &queryName)
{
    QFile file(QStringLiteral(":/reports/%1/%2.sql").arg(report, queryName));
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(
            QStringLiteral("Consulta %1 não encontrada nos recursos do relatório.").arg(queryName));
    QString text = QString::fromUtf8(file.readAll());
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}
