/*
 * Defines the category for the forms' log; debug messages stay off by default.
 */
#include "formslogging.h"

Q_LOGGING_CATEGORY(lcForms, "orven.forms", QtWarningMsg)
