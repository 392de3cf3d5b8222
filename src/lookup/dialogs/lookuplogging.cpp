/*
 * Defines the lookup code's log category; warnings and worse pass by default.
 */
#include "lookuplogging.h"

namespace lookup {
Q_LOGGING_CATEGORY(lcLookup, "orven.lookup", QtWarningMsg)
}
