#include "oraclebuiltins.h"

#include "oraclesession.h"

#include <sqlite3.h>

namespace plantdb {

void registerOracleBuiltins(sqlite3 *db, OracleSession *session)
{
    Q_UNUSED(db);
    Q_UNUSED(session);
}

} // namespace plantdb
