#pragma once

#include "db/backend.h"
#include "db/error.h"

#include <QString>

class QSqlDatabase;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

namespace plantdb {

// The SQLite handle behind an open QSQLITE connection; throws db::Error for any other connection.
sqlite3 *sqliteHandle(const QSqlDatabase &database);

// The same, or nullptr where sqliteHandle() throws (a connection that never opened).
sqlite3 *sqliteHandleOrNull(const QSqlDatabase &database);

// The prepared statement behind an active QSQLITE query, or nullptr.
sqlite3_stmt *sqliteStatement(const QSqlQuery &query);

// Why the database file could not be opened or read, for the user: a lock held by another program, a
// damaged file, a file that is no database, a full disk; with SQLite's own text otherwise.
db::Error openFailure(sqlite3 *db, int code);

// What the user is told about a failure SQLite reported with result code code and its English text
// original, on db (nullptr when the open failed) and the database file: in Portuguese, SQLite's and
// the system's own text following in parentheses. Oracle's errors raised by the plant routines
// ("ORA-01476: ...") pass unchanged.
db::DriverFailure describeFailure(sqlite3 *db, const QString &file, int code, const QString &original);

// Runs a script of several statements; throws db::Error with SQLite's message.
void execScript(sqlite3 *db, const QString &script);

} // namespace plantdb
