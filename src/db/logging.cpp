#include "logging.h"

namespace db {
Q_LOGGING_CATEGORY(lcDb, "orven.db", QtWarningMsg)
} // namespace db
