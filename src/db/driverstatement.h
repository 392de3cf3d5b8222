#pragma once

#include "backend.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace db {

// One statement as the driver gets it: positional text ('?' for each parameter, in the backend's
// placeholder) and the values to bind, in the order of the '?'s, as the backend hands them over.
struct DriverStatement
{
    QString text;
    QVariantList values;
};

// Builds the driver's statement from one statement with named parameters; bindings are keyed by
// upper-cased name. A parameter without a value throws db::Error naming it.
DriverStatement driverStatement(const Backend &backend, const QString &statement,
                                const QHash<QString, QVariant> &bindings);

} // namespace db
