#pragma once

#include "plantdb/dialect/oraclesession.h"

#include <QHash>
#include <QVariant>
#include <atomic>

struct sqlite3;
struct sqlite3_stmt;

namespace plantdb {

// What one embedded connection remembers between statements: the Oracle session settings the
// built-ins read, the company chosen with ORVEN.PKG_ORVEN.SET_EMPRESA, and the statements the plant
// routines run, prepared once per connection. Lives exactly as long as the sqlite3 handle's
// routines (their destructors release it); cached statements are finalised before the handle closes.
class PlantSession
{
public:
    explicit PlantSession(sqlite3 *db);
    ~PlantSession();
    PlantSession(const PlantSession &) = delete;
    PlantSession &operator=(const PlantSession &) = delete;

    sqlite3 *handle() const { return m_db; }
    OracleSession &oracle() { return m_oracle; }

    // Null until the first SET_EMPRESA; the company code as the caller gave it.
    QVariant company() const { return m_company; }
    void setCompany(const QVariant &company) { m_company = company; }

    // A prepared statement for sql (a string literal: its address is the cache key), reset and with
    // bindings cleared. Throws db::Error when it does not prepare.
    sqlite3_stmt *statement(const char *sql);
    // Finalises every cached statement; the handle can then close.
    void releaseStatements();

    // Sessions alive in this process (for leak checks).
    static int liveCount() { return s_live.load(); }

private:
    sqlite3 *m_db;
    OracleSession m_oracle;
    QVariant m_company;
    QHash<const char *, sqlite3_stmt *> m_statements;
    static std::atomic<int> s_live;
};

} // namespace plantdb
