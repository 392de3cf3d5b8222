/*
 * Declares the category that the library's sources share for their log output.
 */
#pragma once

#include <QLoggingCategory>

namespace library {
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
} // namespace library
