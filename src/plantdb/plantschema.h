#pragma once

#include <QString>

class QSqlDatabase;

namespace plantdb {

// Version of the embedded database's tables, kept in the file's PRAGMA user_version.
constexpr int SchemaVersion = 1;

// The SQLite script that creates every table, view and index of the plant (and DUAL).
QString schemaScript();
// The script that creates the per-session tables (ORVEN__CLAUSULA_IN) in a connection's TEMP schema.
QString sessionTablesScript();

// Creates the plant's tables on an open, empty QSQLITE connection. Throws db::Error.
void createSchema(QSqlDatabase &database);

// Creates a new database file at path holding the empty plant schema. Refuses a path that already
// exists. Throws db::Error.
void createDatabase(const QString &path);

} // namespace plantdb
