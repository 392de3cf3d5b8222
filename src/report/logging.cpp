/*
 * Defines the report logging category; by default only warnings and worse appear.
 */
#include "logging.h"

namespace report {
Q_LOGGING_CATEGORY(lcReport, "orven.report", QtWarningMsg)
} // namespace report
