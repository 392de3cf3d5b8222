#pragma once

#include "backend.h"

namespace db {

// The plant's Oracle through QOCI, or QODBC when ORVEN_ORACLE_DRIVER=QODBC. Statements pass
// through unchanged, except that a date parameter reaches the server as a DATE: Qt's Oracle driver
// would bind a QDate or QDateTime as a timestamp with time zone, and a DATE column compared with one
// is converted row by row (its index unused) in the session's time zone. The parameter travels as
// text "YYYY-MM-DD HH24:MI:SS" (the wall-clock date and time, seconds truncated, as the embedded
// database stores it) inside DateParameter.
class OracleBackend : public Backend
{
public:
    static inline const QString DateMask = QStringLiteral("YYYY-MM-DD HH24:MI:SS");
    static inline const QString DateParameter = QStringLiteral("TO_DATE(?, 'YYYY-MM-DD HH24:MI:SS')");

    QString driverName() const override;
    void configure(QSqlDatabase &database, const QString &serverName, const QString &userName,
                   const QString &password) const override;
    QString placeholder(const QVariant &value) const override;
    QVariant toDriver(const QVariant &value) const override;
    QMetaType columnType(const QSqlQuery &query, int column) const override;

    // A QDate or QDateTime value, null or not.
    static bool isDate(const QVariant &value);
};

} // namespace db
