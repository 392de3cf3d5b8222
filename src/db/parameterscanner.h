#pragma once

#include <QList>
#include <QString>
#include <functional>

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

    // The text that stands for a parameter in the statement the driver gets, given its name.
    using Replacement = std::function<QString(const QString &name)>;

    static QList<Placeholder> scan(const QString &sql);
    // The statement with every placeholder replaced by '?' (or by what placeholder returns for its
    // name, e.g. "TO_DATE(?, ...)"), and the names in order of appearance. Characters of comments
    // that Qt's drivers would take for placeholders or quotes are blanked.
    static QString toPositional(const QString &sql, QStringList *names, const Replacement &placeholder = {});
    // The statement with every placeholder replaced by what replacement returns for its name;
    // everything else, comments included, stays as written.
    static QString replacePlaceholders(const QString &sql, const Replacement &replacement);
};

} // namespace db
