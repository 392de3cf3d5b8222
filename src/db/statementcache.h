#pragma once

#include <QCache>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace db {

class Backend;

// What one connection keeps between statements: the driver statements each of our statements became
// (translation and positional placeholders), and the driver's prepared statements. A report run sends
// the same texts again and again (a staging insert per value, a query per group), so neither the
// translation nor the prepare is paid twice. Both are bounded: texts assembled at run time (an IN-list
// of codes) come and go.
class StatementCache
{
public:
    struct DriverStatement
    {
        QString text;      // positional ('?') text the driver prepares
        QStringList names; // parameter names, in order of the placeholders
    };
    using Translation = std::vector<DriverStatement>;

    StatementCache();
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The driver statements of `sql`, translated by `backend` on the first call. A statement the
    // backend refuses throws every time and is not kept; nor is one with `keep` false (a statement
    // that carries a password).
    std::shared_ptr<const Translation> translation(const Backend &backend, const QString &sql,
                                                   bool keep = true);

    // A prepared statement for `text` (prepared now, or kept from an earlier run and not in use).
    // `release()` gives it back once its rows are read; an entry still in use (a statement run while
    // the same text's rows are being read) is never handed out twice: the second caller gets a
    // statement of its own that is not kept.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept;
        Lease &operator=(Lease &&other) noexcept;
        ~Lease();
        QSqlQuery &query() { return *m_query; }
        bool prepared() const { return m_prepared; }
        // The caller prepared the statement successfully: it may be kept for the next run.
        void setPrepared();
        // Ends the statement's reading (the database holds no read lock for it) and makes it free.
        void release();

    private:
        friend class StatementCache;
        struct Entry;
        std::shared_ptr<Entry> m_entry;
        std::unique_ptr<QSqlQuery> m_own; // a statement that is not kept
        QSqlQuery *m_query = nullptr;
        bool m_prepared = false;
    };
    // The query is set to forward-only with numbers as doubles. `prepared()` tells whether it is
    // already prepared; otherwise the caller prepares it and calls setPrepared() (a statement that
    // failed to prepare is not kept).
    Lease lease(const QSqlDatabase &database, const QString &text, bool keep = true);

    // Drops every prepared statement (before the connection closes) and every translation.
    void clear();
    // Drops the prepared statements only: what the session may do changed (its role), and every
    // statement must be prepared, and so checked, again.
    void clearPrepared() { m_prepared.clear(); }

    static constexpr int TranslationCapacity = 512;
    static constexpr int PreparedCapacity = 128;

private:
    QCache<QString, std::shared_ptr<const Translation>> m_translations;
    QCache<QString, std::shared_ptr<Lease::Entry>> m_prepared;
};

} // namespace db
