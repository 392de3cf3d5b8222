#pragma once

#include <QString>
#include <QStringList>

namespace plantdb {

// Turns one statement written for the plant's Oracle into the SQLite statements the embedded database
// runs, in order (an anonymous block gives one statement per call inside). Strict: what Oracle would
// reject, and what the embedded database does not emulate, throws DialectError naming the construct
// and its line:column. Bind parameters (:name) come out unchanged.
class OracleTranslator
{
public:
    QStringList translate(const QString &oracleSql) const;
};

} // namespace plantdb
