/*
 * Rewrites named parameters as positional ones; placeholder and value come from the same callback
 * call, which keeps them paired.
 */
#include "driverstatement.h"

#include "error.h"
#include "parameterscanner.h"

namespace db {

DriverStatement driverStatement(const Backend &backend, const QString &statement,
                                const QHash<QString, QVariant> &bindings)
{
    DriverStatement out;
    out.text = ParameterScanner::toPositional(statement, nullptr, [&](const QString &name) {
        // Keys are upper case, so "id" finds "ID"; an entry holding a null still counts as a
        // value.
        const auto it = bindings.constFind(name.toUpper());
        if (it == bindings.constEnd())
            throw Error(QStringLiteral("O parâmetro %1 não tem valor.").arg(name));
        out.values.append(backend.toDriver(*it));
        return backend.placeholder(*it);
    });
    return out;
}

} // namespace db
