/*
 * Keeps two caches keyed by text: translations of statements, and prepared queries lent to one
 * holder at a time. The holder of a lease prepares its query when prepared() is false, reports
 * that with setPrepared(), then binds and runs it; ending the lease makes a kept query available
 * again. Both caches hold shared pointers, so an evicted item lives on while someone uses it.
 */
#include "statementcache.h"

#include "backend.h"
#include "parameterscanner.h"

namespace db {

struct StatementCache::Lease::Entry
{
    QSqlQuery query;
    bool busy = false;
    bool prepared = false;
};

StatementCache::StatementCache() : m_translations(TranslationCapacity), m_prepared(PreparedCapacity) {}

StatementCache::~StatementCache() = default;

std::shared_ptr<const StatementCache::Translation> StatementCache::translation(const Backend &backend,
                                                                               const QString &sql, bool keep)
{
    // The key is the text alone, so one cache must serve a single backend.
    if (const auto *hit = m_translations.object(sql))
        return *hit;
    auto translation = std::make_shared<Translation>();
    for (const QString &statement : backend.translate(sql)) {
        DriverStatement driver;
        driver.text = ParameterScanner::toPositional(statement, &driver.names);
        translation->push_back(std::move(driver));
    }
    std::shared_ptr<const Translation> shared = std::move(translation);
    // The cache may drop an item as soon as it is inserted; the local pointer keeps the result
    // valid.
    if (keep)
        m_translations.insert(sql, new std::shared_ptr<const Translation>(shared));
    return shared;
}

StatementCache::Lease::Lease(Lease &&other) noexcept
    : m_entry(std::move(other.m_entry)), m_own(std::move(other.m_own)), m_query(other.m_query),
      m_prepared(other.m_prepared)
{
    // A null m_query marks an empty lease, whose release() does nothing.
    other.m_query = nullptr;
}

StatementCache::Lease &StatementCache::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        // Without this the entry held so far would stay busy for good.
        release();
        m_entry = std::move(other.m_entry);
        m_own = std::move(other.m_own);
        m_query = other.m_query;
        m_prepared = other.m_prepared;
        other.m_query = nullptr;
    }
    return *this;
}

StatementCache::Lease::~Lease()
{
    release();
}

void StatementCache::Lease::release()
{
    if (!m_query)
        return;
    // resets the driver's statement: no read stays open between runs
    m_query->finish();
    if (m_entry)
        m_entry->busy = false;
    m_entry.reset();
    m_own.reset();
    m_query = nullptr;
}

void StatementCache::Lease::setPrepared()
{
    m_prepared = true;
    // The entry's flag outlasts the lease and spares the next one the preparing. After a failed
    // prepare it stays false, and lease() replaces the entry.
    if (m_entry)
        m_entry->prepared = true;
}

StatementCache::Lease StatementCache::lease(const QSqlDatabase &database, const QString &text, bool keep)
{
    const auto setUp = [](QSqlQuery &query) {
        // Must precede preparing; rows can then only be read in order.
        query.setForwardOnly(true);
        // Numbers arrive as doubles (exact for every whole NUMBER up to 15 digits) and are then
        // narrowed to the column's mapped type; text numbers would hide NUMBER columns from the mapping.
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    };
    Lease lease;
    auto *kept = m_prepared.object(text);
    if (kept && !(*kept)->busy && (*kept)->prepared) {
        lease.m_entry = *kept;
        lease.m_entry->busy = true;
        lease.m_query = &lease.m_entry->query;
        lease.m_prepared = true;
        return lease;
    }
    // When the same text is already running, a separate query leaves the outer run's rows
    // undisturbed.
    if (!keep || (kept && (*kept)->busy)) {
        lease.m_own = std::make_unique<QSqlQuery>(database);
        setUp(*lease.m_own);
        lease.m_query = lease.m_own.get();
        return lease;
    }
    auto entry = std::make_shared<Lease::Entry>();
    entry->query = QSqlQuery(database);
    setUp(entry->query);
    entry->busy = true;
    // Replaces an idle entry of the same text that was never prepared.
    m_prepared.insert(text, new std::shared_ptr<Lease::Entry>(entry));
    lease.m_entry = std::move(entry);
    lease.m_query = &lease.m_entry->query;
    return lease;
}

void StatementCache::clear()
{
    m_prepared.clear();
    m_translations.clear();
}

} // namespace db
