/*
 * Defines the kestrel.bnet logging category, with warnings as its default threshold.
 */
#include "bnet/BnetLogging.h"

Q_LOGGING_CATEGORY(lcBnet, "kestrel.bnet", QtWarningMsg)
