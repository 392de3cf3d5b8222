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
    // A number turns the shuffled order on (OracleTranslator::setShuffleOrder) with that seed: rows
    // the statements leave in no fixed order come out in another order for every seed.
    static inline const QString ShuffleOrderVariable = QStringLiteral("ORVEN_SHUFFLE_ORDER");
    // The plant server's clock against this PC's, "+HH:MM" or "-HH:MM": SYSDATE is the local time
    // moved by it (the server may run in another time zone, or simply be wrong).
    static inline const QString ServerClockVariable = QStringLiteral("ORVEN_SERVER_CLOCK_OFFSET");

    // Reads both settings; a value that is not valid throws db::Error naming the variable.
    EmbeddedBackend();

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

    // "+HH:MM" / "-HH:MM" as seconds; throws db::Error for anything else.
    static qint64 parseClockOffset(const QString &text);

private:
    // Learns the plant's column types when the session opens.
    mutable OracleTranslator m_translator;
    quint64 m_shuffleSeed = 0;
    qint64 m_serverClockOffsetSecs = 0;
};

// Makes "sqlite:" names open the embedded database. Call once at start; further calls do nothing.
void registerEmbeddedBackend();

} // namespace plantdb
