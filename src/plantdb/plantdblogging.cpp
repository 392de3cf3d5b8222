#include "plantdblogging.h"

namespace plantdb {
Q_LOGGING_CATEGORY(lcPlantDb, "orven.plantdb")
} // namespace plantdb
