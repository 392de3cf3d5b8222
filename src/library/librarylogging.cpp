/*
 * Defines the library's logging category, whose default threshold drops debug and info messages.
 */
#include "librarylogging.h"

namespace library {
Q_LOGGING_CATEGORY(lcLibrary, "orven.library", QtWarningMsg)
} // namespace library
