#include "oraclebackend.h"

#include "typemapping.h"

#include <QSqlField>
#include <QSqlRecord>

namespace db {

QString OracleBackend::driverName() const
{
    if (qEnvironmentVariable("ORVEN_ORACLE_DRIVER").compare(QLatin1String("QODBC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("QODBC");
    return QStringLiteral("QOCI");
}

void OracleBackend::configure(QSqlDatabase &database, const QString &serverName, const QString &userName,
                              const QString &password) const
{
    database.setDatabaseName(serverName);
    database.setUserName(userName);
    database.setPassword(password);
}

QMetaType OracleBackend::columnType(const QSqlQuery &query, int column) const
{
    // QOCI reports a NUMBER's precision as the field's length (38 when undeclared) and its scale as
    // the field's precision; QODBC reports column size and decimal digits the same way.
    const QSqlField field = query.record().field(column);
    return mapColumnType(field.length(), field.precision(), field.metaType());
}

} // namespace db
