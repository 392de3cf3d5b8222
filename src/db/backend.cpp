/*
 * Maps server-name prefixes to the factories that make their backends, and words the message of a
 * failed open. Registration and lookup share one process-wide list that has no lock, so
 * registrations have to be over before another thread looks a name up.
 */
#include "backend.h"

#include "oraclebackend.h"

#include <QList>
#include <QPair>

namespace db {

namespace {

QList<QPair<QString, BackendFactory>> &registry()
{
    // Function-local so that backends registering from static initialisers find it constructed.
    static QList<QPair<QString, BackendFactory>> factories;
    return factories;
}

} // namespace

QString Backend::openFailure(const QSqlDatabase &database, const QSqlError &error, const QString &userName,
                             const QString &password) const
{
    Q_UNUSED(userName);
    QString text = describeFailure(database, error).text;
    // The virtual describeFailure() comes first, so a backend's own wording wins; the raw driver
    // text only fills in for an empty one.
    if (text.isEmpty())
        text = error.text();
    // An empty search text matches at every position, so without this test the mask would be woven
    // in between all the characters.
    if (!password.isEmpty())
        text.replace(password, QLatin1String("****"));
    return text;
}

void registerBackend(const QString &prefix, BackendFactory factory)
{
    auto &factories = registry();
    for (auto &entry : factories) {
        if (entry.first == prefix) {
            // Replacing the factory in place keeps each prefix in the list once.
            entry.second = std::move(factory);
            return;
        }
    }
    factories.append({prefix, std::move(factory)});
}

std::unique_ptr<Backend> backendFor(const QString &serverName, QString *strippedName)
{
    // The longest matching prefix wins, so "sqlite:" and a longer private prefix can coexist.
    const QPair<QString, BackendFactory> *best = nullptr;
    for (const auto &entry : registry()) {
        if (serverName.startsWith(entry.first) && (!best || entry.first.size() > best->first.size()))
            best = &entry;
    }
    if (best) {
        if (strippedName)
            *strippedName = serverName.mid(best->first.size());
        return best->second();
    }
    if (strippedName)
        *strippedName = serverName;
    return std::make_unique<OracleBackend>(serverName);
}

} // namespace db
