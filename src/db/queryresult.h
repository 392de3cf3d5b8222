#pragma once

#include "fielddef.h"

#include <QList>
#include <QVariant>

namespace db {

// The rows a SELECT returned, read to the end. Every value is null or of its column's type.
struct QueryResult
{
    QList<FieldDef> fields;
    QList<QVariantList> rows;
};

} // namespace db
