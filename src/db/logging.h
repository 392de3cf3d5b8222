#pragma once

#include <QLoggingCategory>

namespace db {
Q_DECLARE_LOGGING_CATEGORY(lcDb)
} // namespace db
