#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace db {

// One column of a result or of a data set. An in-memory field (a tick column such as SEL added by
// the window) is never read from the database; its rows start with initialValue.
struct FieldDef
{
    QString name;
    QMetaType type;
    bool inMemory = false;
    QVariant initialValue;
};

} // namespace db
