#pragma once

#include "backend.h"

namespace db {

// The plant's Oracle through QOCI, or QODBC when ORVEN_ORACLE_DRIVER=QODBC. Statements pass
// through unchanged.
class OracleBackend : public Backend
{
public:
    QString driverName() const override;
    void configure(QSqlDatabase &database, const QString &serverName, const QString &userName,
                   const QString &password) const override;
    QMetaType columnType(const QSqlQuery &query, int column) const override;
};

} // namespace db
