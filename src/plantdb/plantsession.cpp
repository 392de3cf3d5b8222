/*
 * Keeps the per-connection state, chiefly a cache of prepared statements that are compiled on
 * first use, reset on each later request and finalised with the session.
 */
#include "plantsession.h"

#include "db/error.h"
#include "plantauthorizer.h"

#include <sqlite3.h>

namespace plantdb {

std::atomic<int> PlantSession::s_live{0};

PlantSession::PlantSession(sqlite3 *db) : m_db(db)
{
    ++s_live;
}

PlantSession::~PlantSession()
{
    PlantAuthorizer::forget(this);
    releaseStatements();
    --s_live;
}

sqlite3_stmt *PlantSession::statement(const char *sql)
{
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        throw db::Error(message);
    }
    // Only a statement that compiled is cached, so a failed one is prepared again at the next
    // call.
    m_statements.insert(sql, stmt);
    return stmt;
}

void PlantSession::releaseStatements()
{
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
}

} // namespace plantdb
