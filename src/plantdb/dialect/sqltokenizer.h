#pragma once

#include "sqltoken.h"

#include <QList>

namespace plantdb {

// Splits a statement into tokens, whitespace and comments included. Never loops or crashes on any
// input; an unterminated string, quoted identifier or comment throws DialectError with its start.
class SqlTokenizer
{
public:
    static QList<SqlToken> tokenize(const QString &sql);
};

} // namespace plantdb
