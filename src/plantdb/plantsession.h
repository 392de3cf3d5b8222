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

    // The role enabled by the last successful SET ROLE; empty until then.
    QString role() const { return m_role; }
    void setRole(const QString &role) { m_role = role; }

    // While a plant routine runs, its statements have the owner's rights (the authorizer lets them be).
    bool inRoutine() const { return m_routineDepth > 0; }
    class RoutineScope
    {
    public:
        explicit RoutineScope(PlantSession &session) : m_session(session) { ++m_session.m_routineDepth; }
        ~RoutineScope() { --m_session.m_routineDepth; }
        RoutineScope(const RoutineScope &) = delete;
        RoutineScope &operator=(const RoutineScope &) = delete;

    private:
        PlantSession &m_session;
    };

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
    QString m_role;
    int m_routineDepth = 0;
    QHash<const char *, sqlite3_stmt *> m_statements;
    static std::atomic<int> s_live;
};

} // namespace plantdb
