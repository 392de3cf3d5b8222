#pragma once

#include <QString>

struct sqlite3;

namespace plantdb {

class OracleSession;

// Registers on db the Oracle built-ins the translated statements call (TO_CHAR, TO_DATE, TO_NUMBER,
// NVL, NVL2, TRUNC, ROUND, LPAD, RPAD, INSTR, SUBSTR, Unicode UPPER/LOWER, ...) and the helpers the
// translator emits (ORA_SYSDATE, ORA_USER, ORA_CONCAT, ORA_DIV, ORA_ADD, ORA_SUB, ORA_MUL, ORA_SHUFFLE).
// Dates are text "YYYY-MM-DD HH:MM:SS". session is not owned and must outlive db. Throws db::Error when
// SQLite refuses a registration.
void registerOracleBuiltins(sqlite3 *db, OracleSession *session);

// The plant session's order of text (NLS_SORT WEST_EUROPEAN): letters compared without accents and
// case first, then accents (a letter without before the same with), then case (lower before upper),
// then the code points. Registered on db as the collation OracleTranslator::TextOrderCollation.
// Returns <0, 0 or >0.
int compareLinguistically(const QString &a, const QString &b);

// Whether name (any case) is one of the built-ins registerOracleBuiltins() registers.
bool isOracleBuiltin(const QString &name);

} // namespace plantdb
