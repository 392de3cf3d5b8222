/*
 * Declares the logging category to which the report code sends its warnings.
 */
#pragma once

#include <QLoggingCategory>

namespace report {
Q_DECLARE_LOGGING_CATEGORY(lcReport)
} // namespace report
