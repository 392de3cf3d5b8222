/*
 * Declares the logging category shared by the plant database code.
 */
#pragma once

#include <QLoggingCategory>

namespace plantdb {
Q_DECLARE_LOGGING_CATEGORY(lcPlantDb)
} // namespace plantdb
