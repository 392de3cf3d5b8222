#pragma once

#include "db/backend.h"
#include "plantdb/dialect/oracletranslator.h"

namespace plantdb {

// The embedded plant database behind "SERVER NAME" values "sqlite:<file>": QSQLITE on an existing
// file, with the plant's routines, the Oracle built-ins and the session's own staging table set up on
// every connect, statements translated from the plant's Oracle dialect, dates kept as text.
class EmbeddedBackend : public db::Backend
{
public:
    static inline const QString Prefix = QStringLiteral("sqlite:");

    QString driverName() const override;
    // Refuses a missing file (only the demo generator and test fixtures create databases).
    void configure(QSqlDatabase &database, const QString &serverName, const QString &userName,
                   const QString &password) const override;
    void sessionOpened(QSqlDatabase &database) const override;
    QStringList translate(const QString &oracleSql) const override;
    QVariant toDriver(const QVariant &value) const override;
    QMetaType columnType(const QSqlQuery &query, int column) const override;
    QVariant fromDriver(const QVariant &value, QMetaType columnType) const override;
    // SQLite's failures in Portuguese (plantdb::describeFailure).
    db::DriverFailure describeFailure(const QSqlDatabase &database, const QSqlError &error) const override;

    // The session's type for a column declared as declaredType ("NUMBER(8,0)", "DATE", "VARCHAR2(60)");
    // invalid for an empty or unknown declaration.
    static QMetaType typeOfDeclaration(const QString &declaredType);

private:
    OracleTranslator m_translator;
};

// Makes "sqlite:" names open the embedded database. Call once at start; further calls do nothing.
void registerEmbeddedBackend();

} // namespace plantdb
