#pragma once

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

// Runs a script of several statements; throws db::Error with SQLite's message.
void execScript(sqlite3 *db, const QString &script);

} // namespace plantdb
