#include "plantdblogging.h"

namespace plantdb {
// Quiet unless asked for (QT_LOGGING_RULES="orven.plantdb.debug=true"): the command line writes to the same
// stream.
Q_LOGGING_CATEGORY(lcPlantDb, "orven.plantdb", QtWarningMsg)
} // namespace plantdb
