#pragma once

#include <memory>

struct sqlite3;

namespace plantdb {

class PlantSession;

// Registers on db the routines of the plant's packages as SQL functions named the way translated
// statements call them (ORVEN__PKG_ORVEN__GET_EMPRESA, ORVEN_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO,
// ...). What each returns, from which tables, is documented in docs/plantdb.md. The functions share
// session and release it when db closes. Throws db::Error when SQLite refuses a registration.
void registerPlantRoutines(sqlite3 *db, const std::shared_ptr<PlantSession> &session);

} // namespace plantdb
