#pragma once

#include "db/error.h"

#include <QString>

class QSqlDatabase;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

namespace plantdb {

// The SQLite handle behind an open QSQLITE connection; throws db::Error for any other connection.
sqlite3 *sqliteHandle(const QSqlDatabase &database);

// The prepared statement behind an active QSQLITE query, or nullptr.
sqlite3_stmt *sqliteStatement(const QSqlQuery &query);

// Why the database file could not be opened or read, for the user: a lock held by another program, a
// damaged file, a file that is no database, a full disk; with SQLite's own text otherwise.
db::Error openFailure(sqlite3 *db, int code);

// Runs a script of several statements; throws db::Error with SQLite's message.
void execScript(sqlite3 *db, const QString &script);

} // namespace plantdb
