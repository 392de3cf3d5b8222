#pragma once

#include "db/error.h"

namespace plantdb {

// A statement the embedded database cannot take, or text that is not valid SQL. The message says so in
// Portuguese with the position, then names the construct in parentheses, ending with its position as
// "line:column" (both 1-based).
class DialectError : public db::Error
{
public:
    DialectError(const QString &what, int line, int column);

    int line() const noexcept { return m_line; }
    int column() const noexcept { return m_column; }

private:
    int m_line;
    int m_column;
};

} // namespace plantdb
