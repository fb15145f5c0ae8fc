/*
 * Defines both logging categories, with warnings as their default lowest level.
 */
#include "net/NetLogging.h"

Q_LOGGING_CATEGORY(lcNet, "kestrel.net", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTraffic, "kestrel.traffic", QtWarningMsg)
