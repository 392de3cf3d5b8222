#pragma once

#include <QMap>
#include <QStringList>
#include <functional>

class QSqlDatabase;

struct sqlite3;

namespace plantdb {

class PlantSession;

// What a library session may do on the embedded database, as the plant's Oracle lets the library's
// user do it: before "SET ROLE ORVEN_USER" succeeds, nothing but that statement (and DUAL and the
// built-in functions, which hold no plant data); with the role, exactly what
// src/plantdb/oracle/orven_grants.sql grants to ORVEN_USER. The plant routines run with their owner's
// rights, as Oracle packages do. Connections that build or maintain the database (the demo generator,
// the fixture builder) are the owner's and have no authorizer.
class PlantAuthorizer
{
public:
    static inline const QString Role = QStringLiteral("ORVEN_USER");

    // The role's grants: object in Oracle spelling ("ORVEN_PEC.DIA") -> privileges in alphabetical
    // order ("DELETE", "EXECUTE", "INSERT", "SELECT").
    static QMap<QString, QStringList> roleGrants();

    // Installs the authorizer on a library connection. session must outlive the handle's statements.
    static void install(sqlite3 *db, PlantSession *session);
    // Called as the session goes.
    static void forget(PlantSession *session);

    // Runs body with the owner's rights on an open library connection: for tests that plant a fault
    // in a session's own tables, as the plant's DBA could. Throws db::Error for another connection.
    static void asOwner(const QSqlDatabase &database, const std::function<void()> &body);
};

} // namespace plantdb
