#pragma once

#include <QList>
#include <QString>

namespace db {

// Finds the ":name" parameters of a statement, skipping string literals (also q'[...]'), quoted
// identifiers and comments. Names are ASCII letters, digits, '_', '$' and '#'.
class ParameterScanner
{
public:
    struct Placeholder
    {
        qsizetype offset; // of the ':'
        qsizetype length; // ':' included
        QString name;     // as written
    };

    static QList<Placeholder> scan(const QString &sql);
    // The statement with every placeholder replaced by '?', and the names in order of appearance.
    static QString toPositional(const QString &sql, QStringList *names);
};

} // namespace db
