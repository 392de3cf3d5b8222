#include "oraclebackend.h"

#include "typemapping.h"

#include <QDate>
#include <QDateTime>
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

bool OracleBackend::isDate(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

QString OracleBackend::placeholder(const QVariant &value) const
{
    return isDate(value) ? DateParameter : QStringLiteral("?");
}

QVariant OracleBackend::toDriver(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                              : QVariant(QMetaType::fromType<QString>());
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? QVariant(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                  : QVariant(QMetaType::fromType<QString>());
    }
    default:
        return value;
    }
}

QMetaType OracleBackend::columnType(const QSqlQuery &query, int column) const
{
    // QOCI reports a NUMBER's precision as the field's length (38 when undeclared) and its scale as
    // the field's precision; QODBC reports column size and decimal digits the same way.
    const QSqlField field = query.record().field(column);
    return mapColumnType(field.length(), field.precision(), field.metaType());
}

} // namespace db
