/*
 * Declares the category that lookup sources share for their log messages.
 */
#pragma once

#include <QLoggingCategory>

namespace lookup {
Q_DECLARE_LOGGING_CATEGORY(lcLookup)
}
