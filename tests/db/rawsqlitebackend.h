#pragma once

#include "db/backend.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

// Plain SQLite behind the db layer, for tests: statements pass through, except that a line holding
// only ";;" separates statements the backend runs one after the other. Dates travel as
// "yyyy-MM-dd HH:mm:ss" text, as on the embedded plant database. Column types are unknown unless a
// test forces one by column name, so the data set takes the type of the first value.
class RawSqliteBackend : public db::Backend
{
public:
    static inline QHash<QString, QMetaType> forcedTypes;
    static inline int sessionsOpened = 0;

    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    void configure(QSqlDatabase &database, const QString &serverName, const QString &,
                   const QString &) const override
    {
        database.setDatabaseName(serverName);
    }

    void sessionOpened(QSqlDatabase &) const override { ++sessionsOpened; }

    QStringList translate(const QString &sql) const override
    {
        static const QRegularExpression separator(QStringLiteral("\\n;;\\n"));
        return sql.split(separator, Qt::SkipEmptyParts);
    }

    QVariant toDriver(const QVariant &value) const override
    {
        if (value.metaType().id() == QMetaType::QDate && !value.isNull())
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        if (value.metaType().id() == QMetaType::QDateTime && !value.isNull())
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return value;
    }

    QMetaType columnType(const QSqlQuery &query, int column) const override
    {
        return forcedTypes.value(query.record().fieldName(column).toUpper());
    }

    QVariant fromDriver(const QVariant &value, QMetaType) const override
    {
        if (value.metaType().id() == QMetaType::QString) {
            const QDateTime dt =
                QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (dt.isValid())
                return dt;
        }
        return value;
    }
};
