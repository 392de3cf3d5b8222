#pragma once

#include "queryresult.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <source_location>

namespace db {

class Connection;

// One statement in the plant's Oracle dialect, kept as lines so that callers can edit lines and
// markers in place, with named parameters (":name", case-insensitive) bound with explicit types.
// Runs on a Connection, which opens on first use. The query remembers where its text was set (its
// construction or the last setSql/setOrigin), which the statement trace records.
class Query
{
public:
    explicit Query(Connection &connection, std::source_location origin = std::source_location::current());
    virtual ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Connection &connection() const { return *m_connection; }

    QStringList &sql() { return m_sql; }
    const QStringList &sql() const { return m_sql; }
    // Replaces the text; line breaks split it into lines.
    void setSql(const QString &text, std::source_location origin = std::source_location::current());
    // Where the statement's text comes from, when the code that sets it only passes it on (a lookup
    // dialog running its caller's statement).
    void setOrigin(std::source_location origin) { m_origin = origin; }
    // "src/reports/r08/R08DataModule.cpp:51".
    QString origin() const;
    QString text() const { return m_sql.join(QLatin1Char('\n')); }

    void bindFloat(const QString &name, double value);
    void bindInteger(const QString &name, qint64 value);
    void bindString(const QString &name, const QString &value);
    void bindDate(const QString &name, QDate value);
    void bindDateTime(const QString &name, const QDateTime &value);
    // A typed null, e.g. bindNull("DATA", QMetaType::fromType<QDateTime>()).
    void bindNull(const QString &name, QMetaType type);
    // Binds with the variant's own type; an invalid variant throws.
    void bindValue(const QString &name, const QVariant &value);
    bool isBound(const QString &name) const;
    QVariant boundValue(const QString &name) const;
    void clearBindings() { m_bindings.clear(); }

    // Runs the statement; returns the rows affected by the last driver statement.
    int exec();
    // Runs the statement and reads every row of its (last) result.
    QueryResult open();

private:
    QStringList m_sql;
    QHash<QString, QVariant> m_bindings; // key: upper-cased name
    Connection *m_connection;
    std::source_location m_origin;
};

} // namespace db
