#pragma once

#include <QMap>
#include <QStringList>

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
};

} // namespace plantdb
